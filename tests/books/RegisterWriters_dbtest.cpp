// The one writers of the fiscal-note register and of new suppliers and
// goods.
#include "books/FiscalNotes.h"
#include "books/ProductRows.h"
#include "books/SupplierRows.h"
#include "data/Tdm.h"
#include "platform/core/AppError.h"
#include "tests/support/SetUpScript.h"
#include "tests/support/TestDatabase.h"

#include "BuildSettings.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace qv;
using qv::test::TestDatabase;

namespace {

class RegisterWritersTest : public ::testing::Test {
protected:
    void SetUp() override {
        db = std::make_unique<Tdm>(TestDatabase::shared().settings());
        for (const char* t : {"nf", "fornecedores", "produtos"})
            db->ZConnection1.run(QStringLiteral("DELETE FROM ") + QLatin1String(t));
    }
    QVariant scalar(const QString& sql) { return db->ZConnection1.scalar(sql); }
    static FiscalNote exitNote(const QString& documento, int cliente) {
        FiscalNote n;
        n.documento = documento;
        n.favorecido = cliente;
        n.emissao = QDate(2024, 3, 5);
        n.recepcao = QDate(2024, 3, 5);
        n.serie = QStringLiteral("1");
        n.vlrcontabil = 100.0;
        n.chaveNfe = QStringLiteral("35240311222333000181550010000000071000000071");
        return n;
    }
    std::unique_ptr<Tdm> db;
};

TEST_F(RegisterWritersTest, AnIssuedExitNoteIsRegisteredOnceAndVoidedByItsKey) {
    Connection& c = db->ZConnection1;
    EXPECT_TRUE(FiscalNotes::registerIssued(c, exitNote(QStringLiteral("7"), 12)));
    EXPECT_FALSE(FiscalNotes::registerIssued(c, exitNote(QStringLiteral("7"), 13)))
        << "an exit note of that number exists";
    EXPECT_TRUE(FiscalNotes::exists(c, {QStringLiteral("7"), QStringLiteral("S"), 12}));
    EXPECT_FALSE(FiscalNotes::exists(c, {QStringLiteral("7"), QStringLiteral("E"), 12}));
    EXPECT_TRUE(scalar(QStringLiteral("SELECT vlripi FROM nf")).isNull());
    FiscalNotes::cancelIssued(c, QStringLiteral("35240311222333000181550010000000071000000071"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT cancelada FROM nf")).toString(), QStringLiteral("S"));
    EXPECT_ANY_THROW(FiscalNotes::insert(c,
                                         [] {
                                             FiscalNote n = exitNote(QStringLiteral("7"), 12);
                                             n.tipo = QStringLiteral("S");
                                             return n;
                                         }()))
        << "the key is registered";
}

// The shop's NF-e the authority denied is registered already cancelled,
// without fiscal value (as the issuing registers a denial): the client's
// title typed with its number stays tied to no note, as it would for a note
// cancelled later, while a note of the same client registered standing
// takes the title typed with its own number.
TEST_F(RegisterWritersTest, ADeniedNoteTakesNoTitleOfItsNumber) {
    Connection& c = db->ZConnection1;
    c.run(QStringLiteral("DELETE FROM docreceber"));
    c.run(QStringLiteral("INSERT INTO docreceber (cliente, tipo, doc, nf, emissao, vencto, valor) "
                         "VALUES (12, 'NP', 'A1', '7', '2024-03-05', '2024-04-05', 100), "
                         "(12, 'NP', 'A2', '8', '2024-03-05', '2024-04-05', 100)"));
    FiscalNote denied = exitNote(QStringLiteral("7"), 12);
    denied.cancelada = QStringLiteral("S");
    denied.motivo = QStringLiteral("USO DENEGADO 302");
    EXPECT_TRUE(FiscalNotes::registerIssued(c, denied));
    FiscalNote standing = exitNote(QStringLiteral("8"), 12);
    standing.chaveNfe = QStringLiteral("35240311222333000181550010000000081000000087");
    EXPECT_TRUE(FiscalNotes::registerIssued(c, standing));
    EXPECT_EQ(scalar(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(doc, ':', IFNULL(nfserie, '-')) "
                                    "ORDER BY doc) FROM docreceber"))
                  .toString(),
              QStringLiteral("A1:-,A2:1"));
}

// The register names an issued note by its model, series and number: a
// note of another series or one typed by hand with the same number does not
// keep it out, and one it cannot take is an error that names it.
TEST_F(RegisterWritersTest, AnIssuedNoteIsKeyedByModelSeriesAndNumber) {
    Connection& c = db->ZConnection1;
    c.run(QStringLiteral("INSERT INTO nf (documento, favorecido, tipo, serie) VALUES "
                         "('7', 12, 'S', ''), ('7', 12, 'S', '3')"));
    c.run(QStringLiteral("INSERT INTO nf (documento, favorecido, tipo, serie, chaveNfe) VALUES "
                         "('7', 30, 'S', '2', '35240311222333000181550020000000071000000075')"));
    FiscalNote issued = exitNote(QStringLiteral("7"), 13);
    EXPECT_TRUE(FiscalNotes::registerIssued(c, issued));
    EXPECT_FALSE(FiscalNotes::registerIssued(c, issued)) << "registered once";

    FiscalNote twin = exitNote(QStringLiteral("7"), 14);
    twin.chaveNfe = QStringLiteral("35240311222333000181550010000000071999999999");
    FiscalNote typedForTheClient = exitNote(QStringLiteral("7"), 12);
    typedForTheClient.serie = QStringLiteral("3");
    typedForTheClient.chaveNfe = QStringLiteral("35240311222333000181550030000000071000000070");
    for (const FiscalNote& refused : {twin, typedForTheClient}) {
        try {
            FiscalNotes::registerIssued(c, refused);
            ADD_FAILURE() << "registered";
        } catch (const AppError& e) {
            EXPECT_TRUE(e.message().startsWith(
                QStringLiteral("A nota 7 (série ") + refused.serie.toString() +
                QStringLiteral(", chave ") + refused.chaveNfe.toString()))
                << e.message().toStdString();
        }
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM nf")).toInt(), 4);
}

// An entry note the shop issued is registered as an entry of its supplier
// with its operation code, and takes its number from the series of the
// shop's exit notes: an exit note of that model, series and number under
// another key is refused, and so is an entry note after an exit note. A
// supplier's own note of that number (typed, with no key of the shop's) is
// of that supplier's numbering.
TEST_F(RegisterWritersTest, AnIssuedEntryNoteIsAnEntryThatHoldsItsNumberInTheShopsSeries) {
    Connection& c = db->ZConnection1;
    c.run(QStringLiteral("INSERT INTO nf (documento, favorecido, tipo, serie) VALUES "
                         "('7', 41, 'E', '1')"));
    FiscalNote entry = exitNote(QStringLiteral("7"), 40);
    entry.tipo = QStringLiteral("E");
    entry.cfop = QStringLiteral("1102");
    EXPECT_TRUE(FiscalNotes::registerIssued(c, entry)) << "not supplier 41's own note 7";
    EXPECT_EQ(scalar(QStringLiteral("SELECT CONCAT(tipo, favorecido, ':', cfop) FROM nf WHERE "
                                    "chaveNfe IS NOT NULL"))
                  .toString(),
              QStringLiteral("E40:1102"));
    FiscalNote exitOfTheNumber = exitNote(QStringLiteral("7"), 12);
    exitOfTheNumber.chaveNfe = QStringLiteral("35240311222333000181550010000000071999999999");
    EXPECT_THROW(FiscalNotes::registerIssued(c, exitOfTheNumber), AppError);

    FiscalNote exit = exitNote(QStringLiteral("8"), 12);
    exit.chaveNfe = QStringLiteral("35240311222333000181550010000000081000000087");
    EXPECT_TRUE(FiscalNotes::registerIssued(c, exit));
    FiscalNote entryOfTheNumber = exitNote(QStringLiteral("8"), 40);
    entryOfTheNumber.tipo = QStringLiteral("E");
    entryOfTheNumber.chaveNfe = QStringLiteral("35240311222333000181550010000000081999999990");
    EXPECT_THROW(FiscalNotes::registerIssued(c, entryOfTheNumber), AppError);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM nf")).toInt(), 3);
}

// NF-e 5 of series 2 and NF-e 5 of series 1 for one client are two notes:
// both are registered, each with its own key and protocol.
TEST_F(RegisterWritersTest, OneClientsNotesOfOneNumberInTwoSeriesAreBothRegistered) {
    Connection& c = db->ZConnection1;
    FiscalNote second = exitNote(QStringLiteral("5"), 20);
    second.serie = QStringLiteral("2");
    second.chaveNfe = QStringLiteral("35240311222333000181550020000000051000000058");
    second.protocoloNfe = QStringLiteral("135240000000002");
    FiscalNote first = exitNote(QStringLiteral("5"), 20);
    first.chaveNfe = QStringLiteral("35240311222333000181550010000000051000000052");
    first.protocoloNfe = QStringLiteral("135240000000001");
    EXPECT_TRUE(FiscalNotes::registerIssued(c, second));
    EXPECT_TRUE(FiscalNotes::registerIssued(c, first));
    EXPECT_EQ(scalar(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(serie, ':', protocoloNfe) ORDER "
                                    "BY serie) FROM nf WHERE documento = '5' AND favorecido = 20 "
                                    "AND tipo = 'S'"))
                  .toString(),
              QStringLiteral("1:135240000000001,2:135240000000002"));
    // Each is named by its series, the other left as it is.
    FiscalNotes::cancel(c, {QStringLiteral("5"), QStringLiteral("S"), 20, QStringLiteral("2")},
                        QStringLiteral("ERRO"), QString());
    EXPECT_EQ(scalar(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(serie, ':', IFNULL(cancelada, "
                                    "'-')) ORDER BY serie) FROM nf"))
                  .toString(),
              QStringLiteral("1:-,2:S"));
}

// A register made before the series was part of the key: the set-up, run
// again on it, widens the key and keeps every row (a note without series
// gets the empty one), and runs again without changing anything.
TEST(RegisterKey, TheSetUpWidensAnExistingRegistersKeyAndKeepsItsRows) {
    TestDatabase scratch;
    Connection c;
    c.setSettings(scratch.settings());
    test::AsAnEarlierVersionLeftIt(c, test::EarlierMarks::None);
    c.run(QStringLiteral("DROP TABLE nf"));
    c.run(QStringLiteral(
        "CREATE TABLE nf (documento VARCHAR(15) NOT NULL, favorecido INT NOT NULL, tipo "
        "VARCHAR(1) NOT NULL, emissao DATE NULL, recepcao DATE NULL, serie VARCHAR(3) NULL, "
        "cfop VARCHAR(6) NULL, vlrcontabil DOUBLE NULL, basecalculo DOUBLE NULL, icmsp DOUBLE "
        "NULL, vlricms DOUBLE NULL, vlripi DOUBLE NULL, vlrisentas DOUBLE NULL, vlroutras DOUBLE "
        "NULL, basesubst DOUBLE NULL, icmssubst DOUBLE NULL, vlrfrete DOUBLE NULL, cancelada "
        "VARCHAR(1) NULL, iss DOUBLE NULL, vlriss DOUBLE NULL, motivo VARCHAR(40) NULL, "
        "retencao1 VARCHAR(10) NULL, retencao2 VARCHAR(10) NULL, retencao3 VARCHAR(10) NULL, "
        "perc1 DOUBLE NULL, perc2 DOUBLE NULL, perc3 DOUBLE NULL, obsnf VARCHAR(50) NULL, "
        "chaveNfe VARCHAR(44) NULL, reciboNfe VARCHAR(40) NULL, protocoloNfe VARCHAR(40) NULL, "
        "xmlNfe LONGTEXT NULL, obs TEXT NULL, PRIMARY KEY (documento, favorecido, tipo)) "
        "ENGINE=InnoDB DEFAULT CHARSET=utf8mb4"));
    c.run(QStringLiteral("INSERT INTO nf (documento, favorecido, tipo, serie, vlrcontabil) VALUES "
                         "('5', 20, 'S', '2', 10), ('6', 20, 'S', NULL, 20), ('6', 20, 'E', '1', "
                         "30)"));
    const QString schema =
        QString::fromLatin1(qv::build::kSourceDir) + QStringLiteral("/data/sql/schema.sql");
    const QString rows = QStringLiteral(
        "SELECT GROUP_CONCAT(CONCAT(documento, tipo, ':', serie, ':', vlrcontabil) ORDER BY "
        "documento, tipo) FROM nf");
    for (int run = 0; run < 2; ++run) {
        scratch.load(schema);
        c.close();
        EXPECT_EQ(c.scalar(rows).toString(), QStringLiteral("5S:2:10,6E:1:30,6S::20"));
        EXPECT_EQ(c.scalar(QStringLiteral("SELECT GROUP_CONCAT(COLUMN_NAME ORDER BY SEQ_IN_INDEX) "
                                          "FROM information_schema.STATISTICS WHERE "
                                          "TABLE_SCHEMA = DATABASE() AND TABLE_NAME = 'nf' AND "
                                          "INDEX_NAME = 'PRIMARY'"))
                      .toString(),
                  QStringLiteral("documento,favorecido,tipo,serie,propria"));
    }
    FiscalNote first;
    first.documento = QStringLiteral("5");
    first.favorecido = 20;
    first.serie = QStringLiteral("1");
    first.chaveNfe = QStringLiteral("35240311222333000181550010000000051000000052");
    EXPECT_TRUE(FiscalNotes::registerIssued(c, first));
}

TEST_F(RegisterWritersTest, NewSuppliersAndGoodsAreCheckedAndCutByTheirColumns) {
    SupplierRow s;
    s.tipo = QStringLiteral("J");
    s.nome = QString(80, QLatin1Char('N'));
    s.cnpj = QStringLiteral("11222333000181");
    const int supplier = SupplierRows::post(*db, s);
    EXPECT_GT(supplier, 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT CHAR_LENGTH(nome) FROM fornecedores")).toInt(), 70);
    SupplierRow noType;
    noType.nome = QStringLiteral("SEM TIPO");
    EXPECT_ANY_THROW(SupplierRows::post(*db, noType)) << "the type is required";

    ProductRow p;
    p.servico = QStringLiteral("N");
    p.nome = QStringLiteral("LENTE");
    p.compra = 7.5;
    const int product = ProductRows::post(*db, p);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT CONCAT(codigo, servico, compra) FROM produtos")).toString(),
        QString::number(product) + QStringLiteral("N7.5"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM fornecedores")).toInt(), 1);
}

} // namespace
