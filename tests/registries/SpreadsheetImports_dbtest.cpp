// The client and services imports from workbooks written for each test.
#include "platform/core/AppError.h"
#include "platform/files/XlsxWriter.h"
#include "platform/locale/Clock.h"
#include "registries/SpreadsheetImports.h"
#include "tests/registries/RegistryFixture.h"

#include <QMap>
#include <QTemporaryDir>

using namespace qv;

namespace {

// Writes small workbooks into a temporary directory, runs ImportClients or ImportServices on them
// and compares the resulting tables with expected text. Each workbook has to be closed before the
// import opens it. The clock is fixed because the client import stores the current date in
// cadastro. The two imports differ in auditing: services leave one audit row per insert, clients
// leave none.
class SpreadsheetImportsTest : public qv::test::RegistryFixture {
protected:
    void SetUp() override {
        RegistryFixture::SetUp();
        run(QStringLiteral("DELETE FROM produtos"));
        Clock::setFixed(QDateTime(QDate(2026, 5, 20), QTime(10, 30)));
        // A fatal failure in SetUp keeps googletest from running the test body, so no workbook is
        // written to a directory that does not exist.
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override {
        // setFixed is static state; without the reset the fixed time would carry over into later
        // tests of the same process.
        Clock::reset();
        RegistryFixture::TearDown();
    }
    QString path(const char* name) const { return dir.filePath(QLatin1String(name)); }
    // Gives one line per client with the columns joined by a bar. NULL is spelled out as <null> so
    // that it cannot be mistaken for an empty text. Ordering by codigo follows the order of
    // insertion.
    QStringList clients() {
        QStringList out;
        QSqlQuery q = run(QStringLiteral(
            "SELECT nome, fone1, endereco, cpf, tipo, dtnasc, rg, cadastro FROM clientes "
            "ORDER BY codigo"));
        while (q.next()) {
            QStringList row;
            // The limit has to match the number of columns in the SELECT above.
            for (int i = 0; i < 8; ++i)
                row << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
            out << row.join(QLatin1Char('|'));
        }
        return out;
    }
    // googletest builds a new fixture object for each test, so each one starts with an empty
    // directory that is removed with the object.
    QTemporaryDir dir;
};

// Rows and columns count from 1, so heading index c lands in column c + 1. The tests rely on this
// order when they write cells alone: CPF is column 4 and NASCIMENTO column 5.
void writeClientHeadings(XlsxWriter& w) {
    const QStringList headings{"NOME", "FONE", "ENDERECO", "CPF", "NASCIMENTO", "RG"};
    for (int c = 0; c < headings.size(); ++c)
        w.writeText(1, c + 1, headings.at(c));
}

TEST_F(SpreadsheetImportsTest, ClientRowsBecomeClientsUntilTheFirstEmptyName) {
    {
        XlsxWriter w(path("clientes.xlsx"));
        writeClientHeadings(w);
        // Expected from this row: the phone loses its outer spaces, the 14 digits make the client
        // type J, and the text date becomes 1980-03-15.
        const QStringList row2{"MARIA SILVA",    " 98988887777 ", "RUA A, 10",
                               "11222333000181", "15/03/1980",    "123456"};
        for (int c = 0; c < row2.size(); ++c)
            w.writeText(2, c + 1, row2.at(c));
        // A CPF with its dots and hyphen has 14 characters but is a person;
        // a bound name with an apostrophe goes in as it stands.
        w.writeText(3, 1, QStringLiteral("JOANA D'ÁGUA "));
        w.writeText(3, 4, QStringLiteral("123.456.789-09"));
        // A real date cell, where row 2 holds its date as text; both forms must end as the same
        // kind of date.
        w.writeDate(3, 5, QDate(1975, 12, 1));
        // Nothing else filled, and a birth date that is no date.
        w.writeText(4, 1, QStringLiteral("PEDRO"));
        // 31 February does not exist. The date is stored as NULL and the client is imported all
        // the same.
        w.writeText(4, 5, QStringLiteral("31/02/1980"));
        // An empty name ends the import even with later rows filled.
        w.writeText(5, 2, QStringLiteral("98911112222"));
        w.writeText(6, 1, QStringLiteral("NAO IMPORTADO"));
        w.close();
    }
    QStringList shown;
    // The callback receives the name of each imported row in sheet order, and the return value
    // counts those rows: 2, 3 and 4 here.
    const int n =
        ImportClients(*db, path("clientes.xlsx"), [&](const QString& name) { shown << name; });

    EXPECT_EQ(n, 3);
    // The trailing space of the second name survives here and in the table, unlike the spaces
    // around the phone.
    EXPECT_EQ(shown, (QStringList{"MARIA SILVA", "JOANA D'ÁGUA ", "PEDRO"}));
    EXPECT_EQ(clients(),
              (QStringList{
                  "MARIA SILVA|98988887777|RUA A, 10|11222333000181|J|1980-03-15|123456|2026-05-20",
                  "JOANA D'ÁGUA |<null>|<null>|123.456.789-09|F|1975-12-01|<null>|2026-05-20",
                  "PEDRO|<null>|<null>|<null>|F|<null>|<null>|2026-05-20"}));
    EXPECT_TRUE(auditRows().isEmpty());
}

// A workbook without data rows is a normal result of 0, while a file that cannot be found is an
// AppError.
TEST_F(SpreadsheetImportsTest, ClientImportOfHeadingsOnlyAddsNothingAndAMissingFileIsReported) {
    {
        XlsxWriter w(path("clientes.xlsx"));
        writeClientHeadings(w);
        w.close();
    }
    EXPECT_EQ(ImportClients(*db, path("clientes.xlsx")), 0);
    EXPECT_THROW(ImportClients(*db, path("nenhum.xlsx")), AppError);
    EXPECT_TRUE(clients().isEmpty());
}

// 1203 rows are two full blocks of 500 and a rest of 203, so the incomplete last block is covered
// too.
TEST_F(SpreadsheetImportsTest, ClientImportOverSeveralBatchesStoresEveryRowOnce) {
    constexpr int rows = 1203;
    {
        XlsxWriter w(path("clientes.xlsx"), XlsxWriter::Mode::RowByRow);
        writeClientHeadings(w);
        // Sheet row r carries the name CLIENTE r, from CLIENTE 2 to CLIENTE 1204. Distinct names
        // let the checks below tell a lost row from a repeated one.
        for (int r = 2; r < rows + 2; ++r) {
            w.writeText(r, 1, QStringLiteral("CLIENTE %1").arg(r));
            // Pads the row number to 11 digits, so row 2 gets 00000000002.
            w.writeText(r, 4, QStringLiteral("%1").arg(r, 11, 10, QLatin1Char('0')));
        }
        w.close();
    }
    // Another terminal sees the rows 500 at a time: none while the first
    // block is being stored, the whole first block once the second starts.
    Connection watcher;
    // The watcher has its own connection and therefore counts only what the import has committed.
    watcher.setSettings(test::TestDatabase::shared().settings());
    QMap<QString, int> seen;
    const auto progress = [&](const QString& name) {
        // Names run one ahead of the data rows: CLIENTE 252 is the 251st, in the middle of the
        // first block, and CLIENTE 502 is the 501st, which opens the second.
        if (name == QLatin1String("CLIENTE 252") || name == QLatin1String("CLIENTE 502"))
            seen[name] = watcher.scalar(QStringLiteral("SELECT COUNT(*) FROM clientes")).toInt();
    };
    EXPECT_EQ(ImportClients(*db, path("clientes.xlsx"), progress), rows);
    EXPECT_EQ(seen.value(QStringLiteral("CLIENTE 252")), 0);
    EXPECT_EQ(seen.value(QStringLiteral("CLIENTE 502")), 500);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM clientes")).toInt(), rows);
    // Together with the total above, this rules out a repeated row making up for a lost one.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(DISTINCT nome) FROM clientes")).toInt(), rows);
    // The last, shorter block must be committed as well, leaving no transaction open on the shared
    // connection.
    EXPECT_FALSE(db->ZConnection1.inTransaction());
}

// Builds the services sheet: name in column 1, unit in 3, shop price in 4, delivery in 7 and
// optics in 10. The blank headings stand for the columns in between, which stay unwritten.
void writeServices(const QString& file) {
    XlsxWriter w(file);
    const QStringList headings{"SERVICO", "",         "UNIDADE", "LOJA", "",
                               "",        "DELIVERY", "",        "",     "OTICAS"};
    for (int c = 0; c < headings.size(); ++c)
        if (!headings.at(c).isEmpty())
            w.writeText(1, c + 1, headings.at(c));
    w.writeText(2, 1, QStringLiteral("LIMPEZA ULTRASSOM"));
    // Longer than the stored unit: only the first three letters, UNI, are expected in the table,
    // while PC below stays whole.
    w.writeText(2, 3, QStringLiteral("UNIDADE"));
    w.writeNumber(2, 4, 30);
    w.writeNumber(2, 7, 40);
    w.writeNumber(2, 10, 25);
    // Empty prices count as 0; a price typed as text is read the shop's way.
    w.writeText(3, 1, QStringLiteral("SOLDA D'ARO"));
    w.writeText(3, 3, QStringLiteral("PC"));
    w.writeText(3, 4, QStringLiteral("1.234,50"));
    // Already registered: keeps its prices.
    w.writeText(4, 1, QStringLiteral("AJUSTE"));
    w.writeNumber(4, 4, 99);
    // Row 5 is left blank, which ends the import, so this row must not arrive.
    w.writeText(6, 1, QStringLiteral("DEPOIS DA LINHA VAZIA"));
    w.close();
}

TEST_F(SpreadsheetImportsTest, ServicesAreAddedOnceWithTheirAuditRows) {
    run(QStringLiteral("INSERT INTO produtos (nome, venda, servico) VALUES ('AJUSTE', 10, 'S')"));
    writeServices(path("servicos.xlsx"));

    // The result counts inserted services, not rows read: AJUSTE is in the sheet but already
    // registered.
    EXPECT_EQ(ImportServices(*db, path("servicos.xlsx")), 2);

    QSqlQuery q = run(QStringLiteral(
        "SELECT nome, undint, undext, venda, vlrdelivery, vlroticas, qtdemb, compra, servico "
        "FROM produtos ORDER BY codigo"));
    QStringList rows;
    while (q.next()) {
        QStringList row;
        for (int i = 0; i < 9; ++i)
            row << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
        rows << row.join(QLatin1Char('|'));
    }
    // The NULLs of AJUSTE show that its row was not touched. In the new rows the missing prices
    // are 0 instead of NULL, the text 1.234,50 has become 1234.5, and qtdemb 1 and compra 0 come
    // from the import itself.
    EXPECT_EQ(rows, (QStringList{"AJUSTE|<null>|<null>|10|<null>|<null>|<null>|<null>|S",
                                 "LIMPEZA ULTRASSOM|UNI|UNI|30|40|25|1|0|S",
                                 "SOLDA D'ARO|PC|PC|1234.5|0|0|1|0|S"}));
    // These audit rows end in 0, where those of the services window carry the product's code.
    EXPECT_EQ(auditRows(),
              (QStringList{"SERVIÇOS/I/LIMPEZA ULTRASSOM/0", "SERVIÇOS/I/SOLDA D'ARO/0"}));

    // Importing again adds no row.
    EXPECT_EQ(ImportServices(*db, path("servicos.xlsx")), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM produtos")).toInt(), 3);
    EXPECT_EQ(auditRows().size(), 2);
}

// The first row under the headings is the blank one: reading stops at row 2 and row 3 is not
// reached.
TEST_F(SpreadsheetImportsTest, ServicesImportOfAnEmptyFirstRowAddsNothing) {
    {
        XlsxWriter w(path("servicos.xlsx"));
        w.writeText(1, 1, QStringLiteral("SERVICO"));
        w.writeText(3, 1, QStringLiteral("DEPOIS DA LINHA VAZIA"));
        w.close();
    }
    EXPECT_EQ(ImportServices(*db, path("servicos.xlsx")), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM produtos")).toInt(), 0);
}

} // namespace
