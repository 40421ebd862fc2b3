#pragma once
#include "platform/report/LaidOutPage.h"
#include "platform/report/ReportFont.h"

#include <QColor>
#include <QStringList>

namespace qv {

// What the engine laid out, page by page, in plain values that tests read:
// for each printed element its band, text and position in millimetres.
class LayoutRecord : public PageSink {
public:
    struct Entry {
        QString band;     // band name ("Detail", "GroupFooter1", "PageHeader")
        int bandInstance; // equal for the elements of one printing of a band
        QString element;  // the element's name, if it has one
        QString kind;     // "text", "memo", "line", "box", "image", "barcode", "qrcode"
        QString text;     // as printed (one line of a memo)
        QRectF rect;      // millimetres from the paper's top left corner
        double rotation;  // degrees counter-clockwise
        ReportFont font;  // what a text prints in
        QColor colour;    // of a text; invalid when black
    };
    struct Page {
        int number;
        int copy;
        QSizeF size;
        std::vector<Entry> entries;

        // Texts in printing order, optionally of one band only.
        QStringList texts(const QString& band = QString()) const;
        // The first entry with this text (or null).
        const Entry* find(const QString& text) const;
        // Whether an entry's text contains `part`.
        bool contains(const QString& part) const;
    };

    void addPage(const LaidOutPage& page) override;

    const std::vector<Page>& pages() const { return pages_; }
    int pageCount() const { return static_cast<int>(pages_.size()); }
    // All texts of all pages, in order (of one band when given).
    QStringList texts(const QString& band = QString()) const;

private:
    std::vector<Page> pages_;
};

} // namespace qv
