/*
 * Copies each page it is handed into plain values and answers searches over them in printing
 * order. addPage takes text and position from the placed item and the style from its element, so
 * the lookups never go back to the report.
 */
#include "platform/report/LayoutRecord.h"
#include "platform/report/ReportBand.h"

namespace qv {
namespace {

// LayoutRecord::Page::texts() compares with "text" and "memo", so those two names must change in
// both places together.
QString kindName(ReportElement::Kind kind) {
    switch (kind) {
    case ReportElement::Kind::Text:
        return QStringLiteral("text");
    case ReportElement::Kind::Memo:
        return QStringLiteral("memo");
    case ReportElement::Kind::Line:
        return QStringLiteral("line");
    case ReportElement::Kind::Box:
        return QStringLiteral("box");
    case ReportElement::Kind::Image:
        return QStringLiteral("image");
    case ReportElement::Kind::Barcode:
        return QStringLiteral("barcode");
    case ReportElement::Kind::QrCode:
        return QStringLiteral("qrcode");
    }
    return {};
}

} // namespace

void LayoutRecord::addPage(const LaidOutPage& page) {
    Page p{page.number, page.copy, page.size, {}};
    p.entries.reserve(page.items.size());
    // Band and element are both dereferenced, so every item needs them set. The values follow the
    // order of Entry's fields.
    for (const PlacedItem& item : page.items)
        p.entries.push_back({item.band->name(), item.bandInstance, item.element->elementName(),
                             kindName(item.element->kind()), item.text, item.rect,
                             item.element->rotation(), item.element->reportFont(),
                             item.element->textColour()});
    pages_.push_back(std::move(p));
}

QStringList LayoutRecord::Page::texts(const QString& band) const {
    QStringList out;
    // The texts of barcodes and other kinds are left out here, though find() and contains() do
    // search them.
    for (const Entry& e : entries)
        if ((band.isEmpty() || e.band == band) &&
            (e.kind == QLatin1String("text") || e.kind == QLatin1String("memo")))
            out << e.text;
    return out;
}

// The result points into this page's entries and is valid only as long as they are.
const LayoutRecord::Entry* LayoutRecord::Page::find(const QString& text) const {
    for (const Entry& e : entries)
        if (e.text == text)
            return &e;
    return nullptr;
}

bool LayoutRecord::Page::contains(const QString& part) const {
    for (const Entry& e : entries)
        if (e.text.contains(part))
            return true;
    return false;
}

QStringList LayoutRecord::texts(const QString& band) const {
    QStringList out;
    for (const Page& p : pages_)
        out << p.texts(band);
    return out;
}

} // namespace qv
