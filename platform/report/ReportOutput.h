#pragma once
#include "platform/report/ReportEngine.h"

class QPrinter;
class QWidget;

namespace qv {

// Document information of a PDF file. Qt's PDF writer keeps the title and
// the creator in the file's information; the keywords and the author go into
// its XMP metadata.
struct PdfInfo {
    QString title;
    QString keywords;
    QString creator = QStringLiteral("Quorvin");
    QString author;
};

// How a report goes to the printer: the printer by name (empty: the
// default one), the copies, one-sided printing, and whether the printer
// dialog and the progress are shown.
struct PrintSettings {
    QString printer;
    int copies = 1;
    bool oneSided = false;
    bool showDialog = false;
    bool showProgress = false;
};

// Where a finished report goes. Files are written page by page as the
// engine lays them out; nothing holds the whole document as pictures.
class ReportOutput {
public:
    // Throws AppError when the file cannot be written.
    static void toPdf(const ReportDocument& document, const QString& path);
    static void toPdf(const ReportDocument& document, const QString& path, const PdfInfo& info);
    static void toXlsx(const ReportDocument& document, const QString& path);
    static void toHtml(const ReportDocument& document, const QString& path);
    static void toText(const ReportDocument& document, const QString& path);
    // Paints onto a printer set up by the caller (or by a preview).
    static void print(const ReportDocument& document, QPrinter& printer);
};

// Shows or prints a report for a window. The program uses the Qt preview
// window and the default printer; tests install a presenter that records
// what would have been shown, so no window blocks a test.
class ReportPresenter {
public:
    virtual ~ReportPresenter();
    // The modal screen preview, titled with the document's caption.
    virtual void preview(const ReportDocument& document, QWidget* parent) = 0;
    // Straight to the printer, without a preview.
    virtual void print(const ReportDocument& document, QWidget* parent,
                       const PrintSettings& settings = {}) = 0;

    // The presenter in force (installed, else the Qt one).
    static ReportPresenter& current();
    // Installs `p` (not owned); nullptr goes back to the Qt one.
    static void install(ReportPresenter* p);
};

namespace reports {
inline void preview(const ReportDocument& d, QWidget* parent = nullptr) {
    ReportPresenter::current().preview(d, parent);
}
inline void print(const ReportDocument& d, QWidget* parent = nullptr,
                  const PrintSettings& settings = {}) {
    ReportPresenter::current().print(d, parent, settings);
}
} // namespace reports

} // namespace qv
