/*
 * Sends a report document to a file, a printer or the preview window. Each ReportOutput function
 * builds the sink for its format and lets ReportEngine::run fill it, so all of them share one
 * layout. ReportPresenter::current gives the presenter that talks to the user: the installed one,
 * or else the Qt one, whose preview and print both end in ReportOutput::print. The preview's
 * toolbar also offers the file formats through exportFrom.
 */
#include "platform/report/ReportOutput.h"
#include "platform/core/AppError.h"
#include "platform/core/Dialogs.h"
#include "platform/report/HtmlExport.h"
#include "platform/report/PagePainter.h"
#include "platform/report/TextExport.h"
#include "platform/report/XlsxExport.h"

#include <QAction>
#include <QFileDialog>
#include <QGuiApplication>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>
#include <QToolBar>

namespace qv {

void ReportOutput::toPdf(const ReportDocument& document, const QString& path) {
    PdfInfo info;
    info.title = document.caption();
    toPdf(document, path, info);
}

namespace {

// Titles and names may hold characters such as & or <, which would break the XML of the packet.
QString xmlEscaped(const QString& text) {
    return text.toHtmlEscaped();
}

// The XMP packet of a PDF: the title, the author, the keywords and the
// creating program, in the Dublin Core, PDF and XMP basic schemas.
QByteArray xmpPacket(const PdfInfo& info) {
    // Each fragment fills its own %1 before it is appended, so a %1 inside a title is not taken
    // for a placeholder.
    QString x = QStringLiteral(
        "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>\n"
        "<x:xmpmeta xmlns:x='adobe:ns:meta/'>\n"
        "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>\n"
        "<rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/' "
        "xmlns:pdf='http://ns.adobe.com/pdf/1.3/' xmlns:xmp='http://ns.adobe.com/xap/1.0/'>\n");
    x += QStringLiteral("<dc:title><rdf:Alt><rdf:li xml:lang='x-default'>%1</rdf:li></rdf:Alt>"
                        "</dc:title>\n")
             .arg(xmlEscaped(info.title));
    if (!info.author.isEmpty())
        x += QStringLiteral("<dc:creator><rdf:Seq><rdf:li>%1</rdf:li></rdf:Seq></dc:creator>\n")
                 .arg(xmlEscaped(info.author));
    if (!info.keywords.isEmpty())
        x += QStringLiteral("<pdf:Keywords>%1</pdf:Keywords>\n").arg(xmlEscaped(info.keywords));
    x += QStringLiteral("<pdf:Producer>Qt</pdf:Producer>\n<xmp:CreatorTool>%1</xmp:CreatorTool>\n")
             .arg(xmlEscaped(info.creator));
    x += QStringLiteral("</rdf:Description>\n</rdf:RDF>\n</x:xmpmeta>\n<?xpacket end='w'?>");
    return x.toUtf8();
}

} // namespace

void ReportOutput::toPdf(const ReportDocument& document, const QString& path, const PdfInfo& info) {
    QPdfWriter writer(path);
    // One device unit is about 0.02 mm (25.4 / 1200), so rounding millimetre positions to the
    // device hardly shifts them.
    writer.setResolution(1200);
    writer.setCreator(info.creator);
    writer.setTitle(info.title);
    // Qt does not merge a packet set here with the title and creator set above, which is why
    // xmpPacket repeats both. Without author and keywords Qt writes its own metadata.
    if (!info.keywords.isEmpty() || !info.author.isEmpty())
        writer.setDocumentXmpMetadata(xmpPacket(info));
    PaintDeviceSink sink(writer);
    ReportEngine::run(document, sink);
    // Checked after the run, when the sink has received all pages and its finish call.
    if (!sink.ok())
        throw AppError(QStringLiteral("Não foi possível gravar %1.").arg(path));
}

void ReportOutput::toXlsx(const ReportDocument& document, const QString& path) {
    XlsxExport sink(path);
    ReportEngine::run(document, sink);
}

void ReportOutput::toHtml(const ReportDocument& document, const QString& path) {
    HtmlExport sink(path);
    ReportEngine::run(document, sink);
}

void ReportOutput::toText(const ReportDocument& document, const QString& path) {
    TextExport sink(path);
    ReportEngine::run(document, sink);
}

void ReportOutput::print(const ReportDocument& document, QPrinter& printer) {
    // Puts the origin at the corner of the paper instead of the printable area; the layout has
    // already added the report's margins.
    printer.setFullPage(true);
    printer.setDocName(document.caption());
    PaintDeviceSink sink(printer);
    ReportEngine::run(document, sink);
}

ReportPresenter::~ReportPresenter() = default;

namespace {

// Runs one of the file outputs from the preview's toolbar.
void exportFrom(QWidget* parent, const ReportDocument& document, const QString& filter,
                void (*write)(const ReportDocument&, const QString&)) {
    const QString path =
        QFileDialog::getSaveFileName(parent, QStringLiteral("Exportar"), QString(), filter);
    // The user cancelled the file dialog.
    if (path.isEmpty())
        return;
    // The export runs inside a Qt signal handler, and exceptions must not pass through Qt's event
    // loop; the error is shown here instead.
    try {
        write(document, path);
    } catch (const AppError& e) {
        dialogs::error(e.message());
    }
}

class QtPresenter : public ReportPresenter {
public:
    void preview(const ReportDocument& document, QWidget* parent) override {
        QPrinter printer(QPrinter::HighResolution);
        QPrintPreviewDialog dialog(&printer, parent);
        dialog.setWindowTitle(document.caption());
        // The whole screen, also where no window manager maximises it.
        if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
            dialog.setGeometry(screen->availableGeometry());
        dialog.setWindowState(Qt::WindowMaximized);
        // The document is laid out again whenever the preview asks for its pages, so the rows are
        // read anew each time. Holding it by reference works because exec below blocks until the
        // window closes.
        QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                         [&document](QPrinter* p) { ReportOutput::print(document, *p); });
        // The toolbar belongs to Qt's dialog and is looked up by type; if there is none, the
        // preview opens without the export buttons.
        if (QToolBar* bar = dialog.findChild<QToolBar*>()) {
            bar->addSeparator();
            const struct {
                const char* text;
                const char* filter;
                // The pointer type picks the toPdf overload that takes no PdfInfo.
                void (*write)(const ReportDocument&, const QString&);
            } exports[] = {
                {"PDF", "PDF (*.pdf)", &ReportOutput::toPdf},
                {"Planilha", "Planilha (*.xlsx)", &ReportOutput::toXlsx},
                {"HTML", "HTML (*.html)", &ReportOutput::toHtml},
                {"Texto", "Texto (*.txt)", &ReportOutput::toText},
            };
            for (const auto& x : exports) {
                QAction* a = bar->addAction(QString::fromUtf8(x.text));
                const QString filter = QString::fromUtf8(x.filter);
                // Copied, like the filter, because the lambda runs long after this turn of the
                // loop.
                auto write = x.write;
                QObject::connect(a, &QAction::triggered, &dialog,
                                 [&dialog, &document, filter, write] {
                                     exportFrom(&dialog, document, filter, write);
                                 });
            }
        }
        dialog.exec();
    }

    void print(const ReportDocument& document, QWidget* parent,
               const PrintSettings& settings) override {
        // Checked first, so that neither a dialog nor a print job starts without a printer.
        if (QPrinterInfo::availablePrinters().isEmpty()) {
            dialogs::warn(QStringLiteral("Nenhuma impressora instalada."));
            return;
        }
        QPrinter printer(QPrinter::HighResolution);
        // An empty name keeps the system's default printer.
        if (!settings.printer.isEmpty() && settings.printer != printer.printerName())
            printer.setPrinterName(settings.printer);
        if (settings.oneSided)
            printer.setDuplex(QPrinter::DuplexNone);
        // These copies come on top of the document's own: a part added with 2 copies and a setting
        // of 3 asks for six. Zero keeps the printer's setting.
        if (settings.copies > 0)
            printer.setCopyCount(settings.copies);
        // Comes after the settings, so that the dialog opens with them and the user's choices
        // prevail. Cancelling prints nothing.
        if (settings.showDialog) {
            QPrintDialog dialog(&printer, parent);
            if (dialog.exec() != QDialog::Accepted)
                return;
        }
        ReportOutput::print(document, printer);
    }
};

// Not owned: whoever installs a presenter keeps it alive until another one, or null, takes its
// place.
ReportPresenter* installed = nullptr;

} // namespace

ReportPresenter& ReportPresenter::current() {
    static QtPresenter qt;
    return installed ? *installed : qt;
}

// Null brings the Qt presenter back.
void ReportPresenter::install(ReportPresenter* p) {
    installed = p;
}

} // namespace qv
