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
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>
#include <QToolBar>

namespace qv {

void ReportOutput::toPdf(const ReportDocument& document, const QString& path) {
    QPdfWriter writer(path);
    writer.setResolution(1200);
    writer.setCreator(QStringLiteral("Quorvin"));
    writer.setTitle(document.caption());
    PaintDeviceSink sink(writer);
    ReportEngine::run(document, sink);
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
    if (path.isEmpty())
        return;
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
        QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                         [&document](QPrinter* p) { ReportOutput::print(document, *p); });
        if (QToolBar* bar = dialog.findChild<QToolBar*>()) {
            bar->addSeparator();
            const struct {
                const char* text;
                const char* filter;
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
                auto write = x.write;
                QObject::connect(a, &QAction::triggered, &dialog,
                                 [&dialog, &document, filter, write] {
                                     exportFrom(&dialog, document, filter, write);
                                 });
            }
        }
        dialog.exec();
    }

    void print(const ReportDocument& document, QWidget*) override {
        if (QPrinterInfo::availablePrinters().isEmpty()) {
            dialogs::warn(QStringLiteral("Nenhuma impressora instalada."));
            return;
        }
        QPrinter printer(QPrinter::HighResolution);
        ReportOutput::print(document, printer);
    }
};

ReportPresenter* installed = nullptr;

} // namespace

ReportPresenter& ReportPresenter::current() {
    static QtPresenter qt;
    return installed ? *installed : qt;
}

void ReportPresenter::install(ReportPresenter* p) {
    installed = p;
}

} // namespace qv
