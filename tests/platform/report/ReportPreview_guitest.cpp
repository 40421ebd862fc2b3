// The real preview window: titled with the report's caption, showing the
// rendered pages, with the export filters on its toolbar. With
// QV_PREVIEW_SHOT set to a file name, the screen is saved there while the
// preview is up (to look at it under Xvfb).
#include "platform/report/Report.h"
#include "platform/report/ReportOutput.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QScreen>
#include <QTimer>
#include <QToolBar>
#include <gtest/gtest.h>

using namespace qv;

namespace {

// A one-page-and-a-bit report laid out in code: a page header, column titles, one detail band for
// each row, a closing summary and a page footer. The columns share their x positions between
// titles and details, and the right edge at 190 is the A4 width of 210 less a margin of 10 on each
// side.
class Sample : public Report {
public:
    explicit Sample(RowSource& rows)
        : Report(QStringLiteral("Relatório Sintético dos Fornecedores")) {
        page() = PageSetup::a4().margins(10);
        // The report is handed the address of the caller's rows, so the row source has to outlive
        // the report.
        setRows(&rows);
        auto& head = pageHeader(16);
        head.label(QStringLiteral("Relatório de Fornecedores - Sintético"), {0, 0, 140, 7})
            .fontSize(13)
            .bold();
        head.label(QStringLiteral("OTICA MODELO LTDA - CNPJ: 11.222.333/0001-81"), {0, 8, 140, 5});
        head.pageOfPages({140, 8, 50, 5}).align(Qt::AlignRight);
        auto& cols = columnHeader(7);
        cols.label(QStringLiteral("Nome"), {0, 1, 85, 5}).bold();
        cols.label(QStringLiteral("Tipo"), {87, 1, 10, 5}).bold().align(Qt::AlignHCenter);
        cols.label(QStringLiteral("Telefone"), {99, 1, 30, 5}).bold();
        cols.label(QStringLiteral("Valor"), {150, 1, 40, 5}).bold().align(Qt::AlignRight);
        cols.line({0, 6.5}, {190, 6.5});
        auto& row = detail(5);
        row.field("nome", {0, 0, 85, 5});
        row.field("tipo", {87, 0, 10, 5}).align(Qt::AlignHCenter);
        row.field("fone", {99, 0, 30, 5}).mask(DisplayMask::phone());
        row.field("valor", {150, 0, 40, 5}).mask(DisplayMask::money()).align(Qt::AlignRight);
        auto& end = summary(20);
        end.label(QStringLiteral("Total"), {0, 2, 40, 5}).bold();
        end.sum("valor", {150, 2, 40, 5}).mask(DisplayMask::money()).align(Qt::AlignRight).bold();
        end.qrCode([](const ReportContext&) { return QVariant(QStringLiteral("QUORVIN")); },
                   {0, 8, 12, 12});
        end.barcode(BarcodeType::Code128,
                    [](const ReportContext&) { return QVariant(QStringLiteral("0012345")); },
                    {20, 10, 50, 8});
        auto& foot = pageFooter(6);
        foot.label(QStringLiteral("QUORVIN"), {0, 1, 40, 4}).fontSize(7);
        foot.label(QStringLiteral("Tessaly Sistemas"), {150, 1, 40, 4})
            .fontSize(7)
            .align(Qt::AlignRight);
    }
};

TEST(ReportPreview, ShowsTheRenderedPagesUnderTheReportCaption) {
    TableRows rows({"nome", "tipo", "fone", "valor"});
    // The length is chosen to need a second page. On 277 mm of usable height, the page header,
    // column titles and footer take 29, which leaves 248, or 49 rows of 5. The other 21 rows and
    // the summary of 20 fit on page two.
    for (int i = 1; i <= 70; ++i)
        rows.append({QStringLiteral("FORNECEDOR DE ARMAÇÕES %1").arg(i), i % 3 ? "J" : "F",
                     QStringLiteral("31%1").arg(32220000 + i), i * 12.5});
    Sample report(rows);

    QString title;
    int pages = 0;
    QStringList actions;
    int settled = 0;
    QElapsedTimer clock;
    clock.start();
    QTimer poll;
    // The preview is modal and blocks the test body, so the test reads and closes it from this
    // timer, which fires in the dialog's own event loop. The captured locals carry the findings
    // back to the checks below.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
        // The first ticks may come before the dialog is up. After 20 seconds without one the
        // polling ends, and the empty title fails the checks.
        if (!dialog) {
            if (clock.elapsed() > 20000)
                poll.stop();
            return;
        }
        auto* view = dialog->findChild<QPrintPreviewWidget*>();
        // Once 20 seconds have passed this no longer waits, so a preview that stays short of two
        // pages is still closed and fails on its page count instead of hanging.
        if (view && view->pageCount() < 2 && clock.elapsed() < 20000)
            return; // not painted yet
        // For the picture, let the window paint the pages it shows first.
        const QString shot = qEnvironmentVariable("QV_PREVIEW_SHOT");
        // Counts only when a picture is wanted: 19 ticks of 50 ms are let by, about a second, and
        // the twentieth goes on.
        if (!shot.isEmpty() && ++settled < 20)
            return;
        title = dialog->windowTitle();
        pages = view ? view->pageCount() : 0;
        for (QAction* a : dialog->findChild<QToolBar*>()->actions())
            actions << a->text();
        if (!shot.isEmpty())
            QGuiApplication::primaryScreen()->grabWindow(0).save(shot);
        // Stopped before the dialog closes, so that no later tick reads it again.
        poll.stop();
        dialog->reject();
    });
    // Has to start before the preview opens, because the next call returns only after the dialog
    // is closed.
    poll.start(50);
    reports::preview(ReportDocument(report));
    EXPECT_EQ(title, "Relatório Sintético dos Fornecedores");
    EXPECT_EQ(pages, 2);
    for (const char* name : {"PDF", "Planilha", "HTML", "Texto"})
        EXPECT_TRUE(actions.contains(name)) << name;
}

} // namespace
