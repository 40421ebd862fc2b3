#pragma once
#include "platform/report/LayoutRecord.h"
#include "platform/report/ReportEngine.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>
#include <vector>

namespace qv::test {

// A shop's logo picture in a folder of its own, twice as wide as high.
class LogoFile {
public:
    LogoFile() {
        QImage image(200, 100, QImage::Format_RGB32);
        image.fill(Qt::darkBlue);
        image.save(path());
    }
    QString path() const { return dir_.filePath(QStringLiteral("logo.png")); }
    QString folder() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
};

// Where the layout printed the shop's logo.
inline std::vector<QRectF> logosOf(const LayoutRecord::Page& page) {
    std::vector<QRectF> out;
    for (const LayoutRecord::Entry& e : page.entries)
        if (e.element == QLatin1String("logo") && e.kind == QLatin1String("image"))
            out.push_back(e.rect);
    return out;
}

// The texts printed under the element's name, page after page.
inline QStringList textsOf(const LayoutRecord& layout, const QString& element) {
    QStringList out;
    for (const LayoutRecord::Page& page : layout.pages())
        for (const LayoutRecord::Entry& e : page.entries)
            if (e.element == element)
                out << e.text;
    return out;
}

// The first page of a report as the engine lays it out.
inline LayoutRecord::Page firstPage(Report& report) {
    LayoutRecord layout;
    ReportEngine::run(report, layout);
    EXPECT_GE(layout.pageCount(), 1);
    return layout.pageCount() ? layout.pages().front() : LayoutRecord::Page{};
}

} // namespace qv::test
