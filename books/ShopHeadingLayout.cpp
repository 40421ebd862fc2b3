/*
 * Draws the shop's name or logo, address and CNPJ at the head of page and 80 mm roll reports. On
 * the roll the height depends on the shop's data, so the same line builder and the same sum serve
 * both measuring and drawing. A band that needs its height before anything is drawn gets it from
 * rollSellerHeight or rollHeight. Both ways must agree on whether the logo prints, or the band
 * would not fit its content.
 */
#include "books/ShopHeadingLayout.h"
#include "books/RollLayout.h"
#include "platform/report/Report.h"
#include "platform/report/TextMetrics.h"
#include "routines/DocumentNumbers.h"

#include <QImage>

namespace qv {

ReportElement& ShopHeadingLayout::page(ReportBand& band, const CompanyHeading& shop,
                                       const QString& title, const QString& op, double width) {
    // The last 45 mm belong to the date block: at a width of 190 the name and address stop at 145,
    // where that block starts.
    const double right = width - 45;
    band.label(shop.fantasia, {0, 0, right, 6}).fontSize(12).bold();
    band.label(shop.endereco, {0, 6, right, 5});
    band.label(QStringLiteral("CNPJ:"), {0, 11, 12, 5});
    band.label(RollLayout::shownDocument(shop.cnpj), {12, 11, 60, 5});
    dateTimePage(band, right, 0);
    // With no operator line a long title takes the whole width.
    const double titleWidth = op.isEmpty() ? width : width - 70;
    band.label(title, {0, 18, titleWidth, 6}).fontSize(10).bold().name(QStringLiteral("title"));
    // The label is added even when `op` is empty, since the method has to return an element.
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
    // The seller starts at 0, so the height returned is also the position where it ends.
    const double y = rollSeller(band, 0, shop) + 0.5;
    band.label(title, {0, y, width, 5}).bold().align(centre).name(QStringLiteral("title"));
    band.label(op, {0, y + 5, width, 5}).align(centre).name(QStringLiteral("operator"));
}

double ShopHeadingLayout::rollHeight(const CompanyHeading& shop) {
    // The 11 mm are the 0.5 gap, 5 for the title, 5 for the operator and 0.5 left below.
    return rollSellerHeight(shop) + 11;
}

void ShopHeadingLayout::rollShopLines(ReportBand& band, double y, const CompanyHeading& shop) {
    const double w = RollLayout::width();
    band.label(shop.endereco, {0, y, w, 3.5}).align(Qt::AlignHCenter | Qt::AlignTop);
    band.label(QStringLiteral("CNPJ:"), {0, y + 4, 10, 3.5});
    band.label(RollLayout::shownDocument(shop.cnpj), {10, y + 4, w - 10, 3.5});
}

namespace {

// A phone number with its dash: 3333-4444, 99999-8888; other texts as
// they stand.
QString shownPhone(const QString& number) {
    const QString d = DocumentDigits(number);
    // The dash goes before the last four digits. A number stored with its area code has 10 or 11
    // digits and so is shown as it stands.
    if (d.size() == 8 || d.size() == 9)
        return d.left(d.size() - 4) + QLatin1Char('-') + d.right(4);
    return number;
}

// "01001000" becomes "01001-000"; a code without exactly eight digits is shown as stored.
QString shownPostalCode(const QString& cep) {
    const QString d = DocumentDigits(cep);
    return d.size() == 8 ? d.left(5) + QLatin1Char('-') + d.right(3) : cep;
}

// One printed line of the seller: its text and whether it is the name.
struct SellerLine {
    QString text;
    bool name = false;
};

// Advance from one line to the next, in mm, for the name and for the other lines. heightOf adds up
// these steps and rollSeller moves by them, so the measured and the drawn height agree.
constexpr double kNameStep = 4.5;
constexpr double kLineStep = 3.5;

ReportFont sellerFont(bool name) {
    ReportFont f = ReportFont::arial(name ? 8 : 7);
    f.bold = name;
    return f;
}

std::vector<SellerLine> sellerLines(const CompanyHeading& shop, bool withLogo) {
    std::vector<SellerLine> out;
    // A text too wide for the roll becomes several entries, each marked as its text was, so every
    // printed line counts towards the height.
    const auto add = [&](const QString& text, bool name) {
        for (const QString& line :
             TextMetrics::wrap(sellerFont(name), text.trimmed(), RollLayout::width()))
            out.push_back({line, name});
    };
    // The logo stands for both names, so they are listed only without it.
    if (!withLogo) {
        const QString fantasia = shop.fantasia.trimmed();
        const QString razao = shop.razaosocial.trimmed();
        if (!fantasia.isEmpty())
            add(fantasia, true);
        // A company name equal to the trade name is printed once.
        if (!razao.isEmpty() && razao != fantasia)
            add(razao, false);
    }
    for (const QString& line : ShopHeadingLayout::addressLines(shop))
        add(line, false);
    add(QStringLiteral("CNPJ: ") + RollLayout::shownDocument(shop.cnpj), false);
    return out;
}

// This must give the same answer as logo(), hence the picture is really loaded: a path to a file
// that is no picture counts as no logo, and the names are printed.
bool hasLogo(const CompanyHeading& shop) {
    return !shop.logo.isEmpty() && !QImage(shop.logo).isNull();
}

double heightOf(const std::vector<SellerLine>& lines, bool withLogo) {
    double h = withLogo ? ShopHeadingLayout::rollLogoHeight : 0.0;
    for (const SellerLine& l : lines)
        h += l.name ? kNameStep : kLineStep;
    return h;
}

} // namespace

QStringList ShopHeadingLayout::addressLines(const CompanyHeading& shop) {
    QStringList lines;
    QString street = shop.endereco.trimmed();
    // A number of 0 or less counts as not recorded.
    if (shop.numero > 0)
        street +=
            (street.isEmpty() ? QString() : QStringLiteral(", ")) + QString::number(shop.numero);
    // Blank parts are dropped before joining, so a missing district or town leaves no stray " - ".
    const auto joined = [](const QStringList& parts) {
        QStringList kept;
        for (const QString& p : parts)
            if (!p.trimmed().isEmpty())
                kept << p.trimmed();
        return kept.join(QStringLiteral(" - "));
    };
    // The prefix is added only to a recorded code; otherwise "CEP " would pass as a part of its
    // own.
    const QString cep = shop.cep.trimmed().isEmpty()
                            ? QString()
                            : QStringLiteral("CEP ") + shownPostalCode(shop.cep.trimmed());
    for (const QString& line : {joined({street, shop.bairro}), joined({shop.cidade, shop.uf, cep})})
        if (!line.isEmpty())
            lines << line;
    if (!shop.fone1.trimmed().isEmpty()) {
        const QString ddd = DocumentDigits(shop.ddd);
        lines << QStringLiteral("Fone: ") +
                     (ddd.isEmpty() ? QString()
                                    : QStringLiteral("(") + ddd + QStringLiteral(") ")) +
                     shownPhone(shop.fone1.trimmed());
    }
    return lines;
}

double ShopHeadingLayout::rollSellerHeight(const CompanyHeading& shop) {
    const bool withLogo = hasLogo(shop);
    return heightOf(sellerLines(shop, withLogo), withLogo);
}

double ShopHeadingLayout::rollSeller(ReportBand& band, double y, const CompanyHeading& shop) {
    const double w = RollLayout::width();
    // The box is 0.5 mm lower than the place reserved, which leaves a gap above the first line.
    // Whether the logo printed decides if the names are listed.
    const bool withLogo = logo(band, shop, {0, y, w, rollLogoHeight - 0.5});
    const std::vector<SellerLine> lines = sellerLines(shop, withLogo);
    double at = y + (withLogo ? rollLogoHeight : 0.0);
    for (const SellerLine& l : lines) {
        const double h = l.name ? kNameStep : kLineStep;
        // Drawn in the font it was wrapped in.
        auto& e = band.label(l.text, {0, at, w, h - 0.3})
                      .align(Qt::AlignHCenter | Qt::AlignTop)
                      .font(sellerFont(l.name));
        if (l.name)
            e.name(QStringLiteral("loja"));
        at += h;
    }
    // This is the height taken and not the bottom edge; a caller that starts below 0 has to add
    // its own `y`.
    return heightOf(lines, withLogo);
}

bool ShopHeadingLayout::logo(ReportBand& band, const CompanyHeading& shop, const QRectF& box) {
    if (shop.logo.isEmpty())
        return false;
    const QImage picture(shop.logo);
    if (picture.isNull() || box.isEmpty())
        return false;
    // Only the picture's proportions count: 400 x 100 pixels in a box of 73 x 9.5 mm become 38 x
    // 9.5, set 17.5 mm from the left of the box.
    const QSizeF fitted = QSizeF(picture.size()).scaled(box.size(), Qt::KeepAspectRatio);
    const QRectF at(box.x() + (box.width() - fitted.width()) / 2,
                    box.y() + (box.height() - fitted.height()) / 2, fitted.width(),
                    fitted.height());
    band.image(picture, at).name(QStringLiteral("logo"));
    return true;
}

} // namespace qv
