/*
 * Writes workbooks with XlsxWriter and reads them back with XlsxReader, checking cell types,
 * displayed texts, sheet lookup and refusals. One fixture workbook is read in both of the writer's
 * modes, because they store texts differently and the reader must give the same answers. A writer
 * has to be closed before its file is opened for reading. Rows and columns count from 1
 * throughout.
 */
#include "platform/core/AppError.h"
#include "platform/files/XlsxReader.h"
#include "platform/files/XlsxWriter.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using qv::XlsxReader;
using qv::XlsxWriter;

namespace {

// A workbook as another program would hand one to the shop, written by
// libxlsxwriter: headings, a text, a number, a boolean, a date and a
// date-time, on the second of two sheets, which is the active one. Written
// row by row its texts are inline strings, otherwise shared strings.
QString writeFixture(const QTemporaryDir& dir, bool inlineStrings) {
    const QString path = dir.filePath(inlineStrings ? "inline.xlsx" : "shared.xlsx");
    XlsxWriter w(path, inlineStrings ? XlsxWriter::Mode::RowByRow : XlsxWriter::Mode::AnyOrder);
    w.addSheet(QStringLiteral("Capa"));
    // A different text in the same cell as the "Nome" heading, so reading the first sheet in place
    // of the active one would be noticed.
    w.writeText(1, 1, QString::fromUtf8("não é esta"));
    w.addSheet(QStringLiteral("Clientes"));
    // Cells are written in rising row order, which row-by-row mode needs: libxlsxwriter lets go of
    // a row once a later one begins.
    w.writeText(1, 1, QStringLiteral("Nome"));
    w.writeText(1, 2, QStringLiteral("Nascimento"));
    w.writeText(2, 1, QString::fromUtf8("JOSÉ D'ÁVILA"));
    w.writeDate(2, 2, QDate(1980, 2, 29));
    w.writeNumber(2, 3, 1234.5, {QStringLiteral("#,##0.00")});
    w.writeBoolean(2, 4, true);
    w.writeDateTime(2, 5, QDateTime(QDate(2023, 10, 15), QTime(14, 30)),
                    {QStringLiteral("dd/mm/yyyy hh:mm")});
    // Row 3 has this cell alone, which leaves (3, 1) empty although it lies within the sheet's
    // used area.
    w.writeNumber(3, 3, 7);
    w.activateSheet();
    w.close();
    return path;
}

// The parameter is writeFixture's inlineStrings: true for inline strings, false for shared ones.
class XlsxReaderFixture : public testing::TestWithParam<bool> {};

TEST_P(XlsxReaderFixture, ReadsEveryKindOfCellOfTheActiveSheet) {
    QTemporaryDir dir;
    const XlsxReader book(writeFixture(dir, GetParam()));
    ASSERT_EQ(book.sheetCount(), 2);
    const qv::XlsxSheet& sheet = book.activeSheet();
    EXPECT_EQ(sheet.name(), "Clientes");
    EXPECT_EQ(sheet.rowCount(), 3);
    // The width comes from the widest row: row 2 reaches column 5, while the headings stop at 2.
    EXPECT_EQ(sheet.columnCount(), 5);

    EXPECT_EQ(sheet.value(1, 1).toString(), "Nome");
    EXPECT_EQ(sheet.value(2, 1).toString(), QString::fromUtf8("JOSÉ D'ÁVILA"));
    // A workbook stores a date as a number and marks it by the cell's format, so the type is
    // checked as well as the value.
    EXPECT_EQ(sheet.value(2, 2).typeId(), QMetaType::QDate);
    EXPECT_EQ(sheet.value(2, 2).toDate(), QDate(1980, 2, 29));
    EXPECT_EQ(sheet.text(2, 2), "29/02/1980");
    EXPECT_EQ(sheet.value(2, 3).typeId(), QMetaType::Double);
    EXPECT_DOUBLE_EQ(sheet.value(2, 3).toDouble(), 1234.5);
    // The text has a decimal comma but does not follow the cell's own format, which would have
    // given "1.234,50".
    EXPECT_EQ(sheet.text(2, 3), "1234,5");
    EXPECT_EQ(sheet.value(2, 4), QVariant(true));
    EXPECT_EQ(sheet.value(2, 5).toDateTime(), QDateTime(QDate(2023, 10, 15), QTime(14, 30)));
    EXPECT_EQ(sheet.text(3, 3), "7");

    EXPECT_TRUE(sheet.isEmpty(3, 1));
    EXPECT_EQ(sheet.text(3, 1), "");
    // A cell far outside the used area counts as empty and is not an error.
    EXPECT_TRUE(sheet.isEmpty(99, 99));
    // Sheets are found without regard to case. The check must stop the test on null, since the
    // pointer is used next.
    ASSERT_NE(book.sheet("capa"), nullptr);
    EXPECT_EQ(book.sheet("capa")->text(1, 1), QString::fromUtf8("não é esta"));
}

INSTANTIATE_TEST_SUITE_P(SharedAndInlineStrings, XlsxReaderFixture, testing::Bool());

TEST(XlsxReader, OurWriterRoundTripsInBothModes) {
    QTemporaryDir dir;
    for (auto mode : {XlsxWriter::Mode::AnyOrder, XlsxWriter::Mode::RowByRow}) {
        // The mode's number in the name gives each round its own file.
        const QString path = dir.filePath(QStringLiteral("w%1.xlsx").arg(int(mode)));
        {
            XlsxWriter w(path, mode);
            w.addSheet(QStringLiteral("Lista"));
            w.writeText(1, 1, QStringLiteral("Descrição"), {QString(), true});
            w.writeNumber(2, 1, -0.5, {QStringLiteral("#,##0.00")});
            w.writeDate(2, 2, QDate(2024, 1, 31));
            // A lone false must come back as a boolean, not as a blank or a zero.
            w.writeBoolean(3, 3, false);
            w.close();
        }
        const XlsxReader book(path);
        // No sheet was activated here; the single one is the active one.
        const auto& s = book.activeSheet();
        EXPECT_EQ(s.text(1, 1), QString::fromUtf8("Descrição"));
        EXPECT_DOUBLE_EQ(s.value(2, 1).toDouble(), -0.5);
        EXPECT_EQ(s.value(2, 2).toDate(), QDate(2024, 1, 31));
        EXPECT_EQ(s.value(3, 3), QVariant(false));
    }
}

TEST(XlsxReader, MissingOrBrokenFileIsRefusedWithAMessage) {
    QTemporaryDir dir;
    EXPECT_THROW(XlsxReader(dir.filePath("nada.xlsx")), qv::AppError);
    QFile junk(dir.filePath("junk.xlsx"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a zip at all");
    // Closing flushes the text to disk, so the reader meets real content that is no workbook and
    // not an empty file.
    junk.close();
    try {
        XlsxReader r(junk.fileName());
        FAIL() << "a text file was read as a workbook";
    } catch (const qv::AppError& e) {
        EXPECT_TRUE(e.message().contains("não é uma planilha válida")) << e.message().toStdString();
    }
}

TEST(XlsxReader, CellReferences) {
    using R = std::pair<int, int>;
    // The pair is row first, then column, the reverse of how a reference is written. In "AB12" the
    // letters count in base 26, A being 1 and B 2: 1 * 26 + 2 = 28. A reference lacking its
    // letters or its digits gives (0, 0), which no real cell has.
    EXPECT_EQ(qv::XlsxSheet::parseReference("A1"), R(1, 1));
    EXPECT_EQ(qv::XlsxSheet::parseReference("AB12"), R(12, 28));
    EXPECT_EQ(qv::XlsxSheet::parseReference("12"), R(0, 0));
    EXPECT_EQ(qv::XlsxSheet::parseReference("A"), R(0, 0));
}

} // namespace
