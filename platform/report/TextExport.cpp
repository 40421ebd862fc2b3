/*
 * Turns laid-out pages into UTF-8 text by rounding millimetre positions to character cells.
 * addPage() gathers a page's texts in a map keyed by line number, which yields the lines from top
 * to bottom for writing. finish() flushes the stream before closing the file, since text may still
 * be buffered.
 */
#include "platform/report/TextExport.h"
#include "platform/core/AppError.h"
#include "platform/report/ReportElement.h"

#include <cmath>
#include <map>

namespace qv {

TextExport::TextExport(const QString& path, double charWidthMm, double lineHeightMm)
    : file_(path), charWidth_(charWidthMm), lineHeight_(lineHeightMm) {
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw AppError(QStringLiteral("Não foi possível gravar %1.").arg(path));
    out_.setDevice(&file_);
    out_.setEncoding(QStringConverter::Utf8);
}

void TextExport::addPage(const LaidOutPage& page) {
    std::map<int, QString> lines;
    for (const PlacedItem& item : page.items) {
        if (!item.element->isText() || item.text.isEmpty() || item.element->rotation() != 0)
            continue;
        const int line = static_cast<int>(std::lround(item.rect.top() / lineHeight_));
        const int width = static_cast<int>(std::lround(item.rect.width() / charWidth_));
        int column = static_cast<int>(std::lround(item.rect.left() / charWidth_));
        const Qt::Alignment a = item.element->alignment();
        // A right-aligned text of 8 characters in 20 cells moves 12 cells to the right.
        if (a & Qt::AlignRight)
            column += width - static_cast<int>(item.text.size());
        else if (a & Qt::AlignHCenter)
            column += (width - static_cast<int>(item.text.size())) / 2;
        column = std::max(column, 0);
        QString& text = lines[line];
        // Padding first gives replace() cells to overwrite; where two texts overlap on a line, the
        // later one wins.
        if (text.size() < column + item.text.size())
            text =
                text.leftJustified(column + static_cast<int>(item.text.size()), QLatin1Char(' '));
        text.replace(column, item.text.size(), item.text);
    }
    if (!first_)
        out_ << '\f';
    first_ = false;
    int current = 0;
    for (const auto& [line, text] : lines) {
        for (; current < line; ++current)
            out_ << '\n';
        out_ << text;
    }
    out_ << '\n';
}

void TextExport::finish() {
    if (!file_.isOpen())
        return;
    out_.flush();
    file_.close();
}

} // namespace qv
