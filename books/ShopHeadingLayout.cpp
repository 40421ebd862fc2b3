#include "books/ShopHeadingLayout.h"
#include "books/RollLayout.h"
#include "platform/report/Report.h"

#include <QImage>

namespace qv {

ReportElement& ShopHeadingLayout::page(ReportBand& band, const CompanyHeading& shop,
                                       const QString& title, const QString& op, double width) {
    const double right = width - 45;
    band.label(shop.fantasia, {0, 0, right, 6}).fontSize(12).bold();
    band.label(shop.endereco, {0, 6, right, 5});
    band.label(QStringLiteral("CNPJ:"), {0, 11, 12, 5});
    band.label(RollLayout::shownDocument(shop.cnpj), {12, 11, 60, 5});
    dateTimePage(band, right, 0);
    // With no operator line a long title takes the whole width.
    const double titleWidth = op.isEmpty() ? width : width - 70;
    band.label(title, {0, 18, titleWidth, 6}).fontSize(10).bold().name(QStringLiteral("title"));
    return band.label(op, {width - 70, 18, 70, 6})
        .bold()
        .align(Qt::AlignRight | Qt::AlignTop)
        .name(QStringLiteral("operator"));
}

void ShopHeadingLayout::dateTimePage(ReportBand& band, double x, double y) {
    band.label(QStringLiteral("Data       :"), {x, y, 20, 5});
    band.date({x + 20, y, 25, 5});
    band.label(QStringLiteral("Hora       :"), {x, y + 5, 20, 5});
    band.time({x + 20, y + 5, 25, 5});
    band.label(QStringLiteral("Página    :"), {x, y + 10, 20, 5});
    band.pageNumber({x + 20, y + 10, 25, 5});
}

void ShopHeadingLayout::roll(ReportBand& band, const CompanyHeading& shop, const QString& title,
                             const QString& op, double width) {
    const Qt::Alignment centre = Qt::AlignHCenter | Qt::AlignTop;
    logo(band, shop, {0, 0, width, rollLogoHeight - 0.5});
    const double y = rollLogoHeight;
    band.label(shop.endereco, {0, y, width, 4}).align(centre).clip();
    band.label(title, {0, y + 5, width, 5}).bold().align(centre).name(QStringLiteral("title"));
    band.label(op, {0, y + 10, width, 5}).align(centre).name(QStringLiteral("operator"));
}

void ShopHeadingLayout::rollShopLines(ReportBand& band, double y, const CompanyHeading& shop) {
    const double w = RollLayout::width();
    band.label(shop.endereco, {0, y, w, 3.5}).align(Qt::AlignHCenter | Qt::AlignTop);
    band.label(QStringLiteral("CNPJ:"), {0, y + 4, 10, 3.5});
    band.label(RollLayout::shownDocument(shop.cnpj), {10, y + 4, w - 10, 3.5});
}

bool ShopHeadingLayout::logo(ReportBand& band, const CompanyHeading& shop, const QRectF& box) {
    if (shop.logo.isEmpty())
        return false;
    const QImage picture(shop.logo);
    if (picture.isNull() || box.isEmpty())
        return false;
    const QSizeF fitted = QSizeF(picture.size()).scaled(box.size(), Qt::KeepAspectRatio);
    const QRectF at(box.x() + (box.width() - fitted.width()) / 2,
                    box.y() + (box.height() - fitted.height()) / 2, fitted.width(),
                    fitted.height());
    band.image(picture, at).name(QStringLiteral("logo"));
    return true;
}

} // namespace qv
