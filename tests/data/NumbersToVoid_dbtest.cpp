// The numbers no note will carry, read from the notes' register beside the
// documents that held them: a stock document is its number, type and party.
#include "data/NumbersToVoid.h"
#include "data/Tdm.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>
#include <memory>

using namespace qv;
using qv::test::TestDatabase;

namespace {

class NumbersToVoidTest : public ::testing::Test {
protected:
    void SetUp() override {
        db = std::make_unique<Tdm>(TestDatabase::shared().settings());
        for (const char* t : {"venda", "movestoque", "nfe_emissao", "vendadevolucao"})
            run(QStringLiteral("DELETE FROM ") + QLatin1String(t));
    }
    void run(const QString& sql, const QVariantList& values = {}) {
        db->ZConnection1.run(sql, values);
    }
    void note(int modelo, int serie, int numero, const QString& documento, const QString& tipomov,
              const QString& situacao, const QVariant& cliente = QVariant()) {
        run(QStringLiteral("INSERT INTO nfe_emissao (modelo, serie, numero, documento, tipomov, "
                           "chave, situacao, cstat, xmotivo, cliente) VALUES (?, ?, ?, ?, ?, ?, "
                           "?, ?, ?, ?)"),
            {modelo, serie, numero, documento, tipomov,
             QStringLiteral("3526011122233300018155%1%2")
                     .arg(serie, 3, 10, QLatin1Char('0'))
                     .arg(numero, 9, 10, QLatin1Char('0')) +
                 QStringLiteral("1000000010"),
             situacao, situacao == QLatin1String("rejeitada") ? QVariant(805) : QVariant(),
             situacao == QLatin1String("rejeitada") ? QVariant(QStringLiteral("Rejeição"))
                                                    : QVariant(),
             cliente});
    }
    void rowOf(const QString& documento, const QString& tipoMov, int favorecido) {
        run(QStringLiteral("INSERT INTO movestoque (documento, favorecido, produto, `data`, "
                           "TipoMov, qtd, VlrUnit, VlrTotal) VALUES (?, ?, 101, '2026-01-15', "
                           "?, 1, 10, 10)"),
            {documento, favorecido, tipoMov});
    }
    void sale(const QString& vendaI, const QString& fechada) {
        run(QStringLiteral("INSERT INTO venda (vendaI, formapagto, cliente, total, fechada, "
                           "`data`) VALUES (?, 'AV', 40, 10, ?, '2026-01-15')"),
            {vendaI, fechada});
    }
    QStringList named(int modelo) {
        QStringList out;
        for (const NumberToVoid& n : NumbersToVoid::of(db->ZConnection1, modelo))
            out << n.description();
        return out;
    }

    std::unique_ptr<Tdm> db;
};

// One number of two parties is two documents: a party's refused note is
// named once that party's rows are gone whatever the other's hold, and is
// not while they stand, whatever note the other party's document has.
TEST_F(NumbersToVoidTest, AStockDocumentIsItsNumberAndItsParty) {
    const QString so = QStringLiteral("SA");
    rowOf(QStringLiteral("700"), so, 41);
    note(55, 1, 181, QStringLiteral("700"), so, QStringLiteral("rejeitada"), 40);
    rowOf(QStringLiteral("701"), so, 40);
    rowOf(QStringLiteral("701"), so, 41);
    note(55, 1, 140, QStringLiteral("701"), so, QStringLiteral("rejeitada"), 40);
    note(55, 1, 141, QStringLiteral("701"), so, QStringLiteral("autorizada"), 41);
    // A note held before the party was kept is the document's whatever its
    // party: its rows of any party keep it.
    rowOf(QStringLiteral("702"), so, 41);
    note(55, 1, 150, QStringLiteral("702"), so, QStringLiteral("rejeitada"));
    // The same party's note authorised lets the refused one's number go.
    rowOf(QStringLiteral("703"), so, 40);
    note(55, 1, 160, QStringLiteral("703"), so, QStringLiteral("rejeitada"), 40);
    note(55, 1, 161, QStringLiteral("703"), so, QStringLiteral("autorizada"), 40);
    EXPECT_EQ(named(55),
              (QStringList{QStringLiteral("NF-e 160 (série 1) do documento de estoque 703, "
                                          "recusada pela SEFAZ (805 - Rejeição)"),
                           QStringLiteral("NF-e 181 (série 1) do documento de estoque 700, "
                                          "recusada pela SEFAZ (805 - Rejeição)")}));
}

// A sale's numbers: a note that never left the program holds its number
// only while the sale stands; a refused note of a sale whose note was then
// authorised, in another series or model, holds it for nothing.
TEST_F(NumbersToVoidTest, ASalesNumbersNoNoteWillCarryAreNamed) {
    const QString sv = QStringLiteral("SV");
    sale(QStringLiteral("V1"), QStringLiteral("C"));
    note(65, 1, 42, QStringLiteral("V1"), sv, QStringLiteral("não enviada"));
    sale(QStringLiteral("V2"), QStringLiteral("S"));
    note(55, 1, 7, QStringLiteral("V2"), sv, QStringLiteral("rejeitada"));
    note(55, 2, 1, QStringLiteral("V2"), sv, QStringLiteral("autorizada"));
    sale(QStringLiteral("V3"), QStringLiteral("S"));
    note(55, 1, 8, QStringLiteral("V3"), sv, QStringLiteral("rejeitada"));
    note(65, 1, 43, QStringLiteral("V3"), sv, QStringLiteral("autorizada"));
    // Held by a standing sale that may send it again: not named.
    sale(QStringLiteral("V4"), QStringLiteral("S"));
    note(65, 1, 44, QStringLiteral("V4"), sv, QStringLiteral("não enviada"));
    note(55, 1, 9, QStringLiteral("V4"), sv, QStringLiteral("rejeitada"));
    EXPECT_EQ(named(65), QStringList{QStringLiteral("NFC-e 42 (série 1) da venda V1, que não "
                                                    "chegou a ser enviada à SEFAZ")});
    EXPECT_EQ(named(55), (QStringList{QStringLiteral("NF-e 7 (série 1) da venda V2, recusada pela "
                                                     "SEFAZ (805 - Rejeição)"),
                                      QStringLiteral("NF-e 8 (série 1) da venda V3, recusada pela "
                                                     "SEFAZ (805 - Rejeição)")}));
    const QList<NumberToVoid> ofV1 =
        NumbersToVoid::ofDocument(db->ZConnection1, QStringLiteral("V1"), sv);
    ASSERT_EQ(ofV1.size(), 1);
    EXPECT_EQ(ofV1.first().numero, 42);
}

} // namespace
