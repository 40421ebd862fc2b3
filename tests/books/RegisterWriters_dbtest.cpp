// The one writers of the fiscal-note register and of new suppliers and
// goods.
#include "books/FiscalNotes.h"
#include "books/ProductRows.h"
#include "books/SupplierRows.h"
#include "data/Tdm.h"
#include "platform/core/AppError.h"
#include "tests/support/TestDatabase.h"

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
    EXPECT_TRUE(FiscalNotes::registerIssuedExit(c, exitNote(QStringLiteral("7"), 12)));
    EXPECT_FALSE(FiscalNotes::registerIssuedExit(c, exitNote(QStringLiteral("7"), 13)))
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

// The register names an issued note by its model, series and number: a
// note of another series or one typed by hand with the same number does not
// keep it out, and one it cannot take is an error that names it.
TEST_F(RegisterWritersTest, AnIssuedNoteIsKeyedByModelSeriesAndNumber) {
    Connection& c = db->ZConnection1;
    c.run(QStringLiteral("INSERT INTO nf (documento, favorecido, tipo, serie) VALUES "
                         "('7', 12, 'S', '')"));
    c.run(QStringLiteral("INSERT INTO nf (documento, favorecido, tipo, serie, chaveNfe) VALUES "
                         "('7', 30, 'S', '2', '35240311222333000181550020000000071000000075')"));
    FiscalNote issued = exitNote(QStringLiteral("7"), 13);
    EXPECT_TRUE(FiscalNotes::registerIssuedExit(c, issued));
    EXPECT_FALSE(FiscalNotes::registerIssuedExit(c, issued)) << "registered once";

    FiscalNote twin = exitNote(QStringLiteral("7"), 14);
    twin.chaveNfe = QStringLiteral("35240311222333000181550010000000071999999999");
    FiscalNote typedForTheClient = exitNote(QStringLiteral("7"), 12);
    typedForTheClient.serie = QStringLiteral("3");
    typedForTheClient.chaveNfe = QStringLiteral("35240311222333000181550030000000071000000070");
    for (const FiscalNote& refused : {twin, typedForTheClient}) {
        try {
            FiscalNotes::registerIssuedExit(c, refused);
            ADD_FAILURE() << "registered";
        } catch (const AppError& e) {
            EXPECT_TRUE(e.message().startsWith(
                QStringLiteral("A nota 7 (série ") + refused.serie.toString() +
                QStringLiteral(", chave ") + refused.chaveNfe.toString()))
                << e.message().toStdString();
        }
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM nf")).toInt(), 3);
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
