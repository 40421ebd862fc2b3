/*
 * Collects the bands of a report definition; nothing is laid out or printed here. Every band
 * method goes through make(), which stores the band in one deque, while groups_, a header's
 * footer_ and a parent's children_ hold plain pointers into that deque. A group header must
 * therefore exist before its footer, and a parent before its child.
 */
#include "platform/report/Report.h"
#include "platform/core/AppError.h"

namespace qv {

Report::Report(const QString& caption) : caption_(caption) {}

Report::~Report() = default;

ReportBand& Report::make(BandKind kind, double heightMm, const QString& name) {
    // Only group and child bands may occur more than once. band() returns the first band of a
    // kind, so a second Detail would never be found through it.
    if (kind != BandKind::GroupHeader && kind != BandKind::GroupFooter && kind != BandKind::Child &&
        band(kind))
        throw AppError(QStringLiteral("Relatório com duas faixas %1").arg(name));
    // A deque grows at its end without moving existing bands, so references and pointers handed
    // out earlier stay valid.
    return bands_.emplace_back(kind, heightMm, name, &font_);
}

ReportBand& Report::title(double h) {
    return make(BandKind::Title, h, QStringLiteral("Title"));
}

ReportBand& Report::pageHeader(double h) {
    return make(BandKind::PageHeader, h, QStringLiteral("PageHeader"));
}

ReportBand& Report::columnHeader(double h) {
    return make(BandKind::ColumnHeader, h, QStringLiteral("ColumnHeader"));
}

ReportBand& Report::groupHeader(double h, ValueFn key) {
    // The name is built before the push, so the first header becomes GroupHeader1 and the second
    // GroupHeader2.
    ReportBand& b =
        make(BandKind::GroupHeader, h, QStringLiteral("GroupHeader%1").arg(groups_.size() + 1));
    b.groupKey_ = std::move(key);
    groups_.push_back(&b);
    return b;
}

ReportBand& Report::groupHeader(double h, const QString& keyColumn) {
    return groupHeader(h, [keyColumn](const ReportContext& c) { return c.value(keyColumn); });
}

ReportBand& Report::groupFooter(ReportBand& header, double h) {
    // GroupHeader2 yields GroupFooter2; a header renamed to text without "Header" passes its name
    // on unchanged.
    QString name = header.name();
    name.replace(QStringLiteral("Header"), QStringLiteral("Footer"));
    ReportBand& b = make(BandKind::GroupFooter, h, name);
    header.footer_ = &b;
    return b;
}

ReportBand& Report::detail(double h) {
    return make(BandKind::Detail, h, QStringLiteral("Detail"));
}

ReportBand& Report::summary(double h) {
    return make(BandKind::Summary, h, QStringLiteral("Summary"));
}

ReportBand& Report::pageFooter(double h) {
    return make(BandKind::PageFooter, h, QStringLiteral("PageFooter"));
}

ReportBand& Report::child(ReportBand& parent, double h) {
    ReportBand& b =
        make(BandKind::Child, h,
             parent.name() + QStringLiteral("Child%1").arg(parent.children_.size() + 1));
    parent.children_.push_back(&b);
    return b;
}

void Report::setRows(Query& query) {
    ownRows_ = std::make_unique<QueryRows>(query);
    rows_ = ownRows_.get();
}

RowSource& Report::rows() const {
    // single_ is mutable, so this const method can still return a modifiable source.
    return rows_ ? *rows_ : static_cast<RowSource&>(single_);
}

ReportBand* Report::band(BandKind kind) const {
    for (const ReportBand& b : bands_)
        if (b.kind() == kind)
            return const_cast<ReportBand*>(&b);
    return nullptr;
}

ReportElement* Report::element(const QString& name) {
    for (ReportBand& b : bands_)
        if (ReportElement* e = b.find(name))
            return e;
    return nullptr;
}

bool Report::printsPageCount() const {
    for (const ReportBand& b : bands_)
        for (const ReportElement& e : b.elements())
            if (e.countsPages())
                return true;
    return false;
}

} // namespace qv
