// What the set-up tells the shop (data/sql/schema.sql) is kept with the
// change it tells of and shown once: a set-up stopped between a step's
// change and the line that tells of it, at each line the steps and the
// start write, tells it once when it runs again, and changes the rows as
// the run that was not stopped.
#include "tests/data/LastVersionShop.h"
#include "tests/support/ServerState.h"

#include <atomic>
#include <thread>

using namespace qv;
using namespace qv::test;

namespace {

const QString kReceivables =
    QStringLiteral("Contas a receber ligadas de novo às notas fiscais de saída");
const QString kPayables =
    QStringLiteral("Contas a pagar ligadas de novo às notas fiscais de entrada");
const QString kTied = QStringLiteral("Itens e títulos ligados às suas notas");

// The lines of each heading the steps write, in the order shown.
QStringList Told(const QString& printed) {
    QStringList out;
    for (const QString& h :
         {kTied, kNaming, kReceivables, kOddNumbers, kPayables, kUnclaimedReturns})
        out += PrintedUnder(printed, h, kHeaders);
    return out;
}

// A shop this version set up, where the steps that tell of titles run
// again over titles of every kind they tell of: client 20 holds exit note
// 50 in séries 1 and 2 and receivable 1 is tied to its série 3; receivable
// 2 is a sale's, tied to a note; receivable 3 names note 60 and is on a
// série the client does not hold; payables 5, 6 and 7 alike (supplier 12's
// note 810 in two séries, none of 777, note 555 of série 1); note 810's
// item on série 1, note "9-A", and a return of the window that no printed
// note tied to its sale. Since the last start a terminal wrote note 555's
// purchase untied, which the next start ties.
void ShopWithEverythingToTell(Connection& c) {
    c.run(QStringLiteral("DELETE FROM atualizacao_passo WHERE passo IN (10, 12, 17, 19, 21)"));
    c.run(QStringLiteral("INSERT INTO clientes (codigo, tipo, nome) VALUES (20, 'F', 'JOAO')"));
    c.run(QStringLiteral("INSERT INTO fornecedores (codigo, nome) VALUES (12, 'LENTES SA')"));
    c.run(QStringLiteral("INSERT INTO produtos (codigo, nome) VALUES (101, 'ARMACAO A')"));
    c.run(QStringLiteral(
        "INSERT INTO nf (documento, tipo, favorecido, serie) VALUES ('50', 'S', 20, '1'), "
        "('50', 'S', 20, '2'), ('60', 'S', 20, '1'), ('810', 'E', 12, '1'), ('810', 'E', 12, "
        "'2'), ('555', 'E', 12, '1'), ('9-A', 'E', 12, '1')"));
    c.run(QStringLiteral("INSERT INTO docreceber (cod, cliente, doc, nf, nfserie, valor) VALUES "
                         "(1, 20, 'A', '50-1', '3', 1), (2, 20, 'B', '123-000002', '1', 2), "
                         "(3, 20, 'C', '60-1', '2', 3)"));
    c.run(QStringLiteral("INSERT INTO docpagar (cod, fornecedor, doc, valor, nfserie) VALUES "
                         "(5, 12, '810-1', 5, '3'), (6, 12, '777-1', 6, '1'), (7, 12, '555-1', 7, "
                         "'2')"));
    c.run(QStringLiteral(
        "INSERT INTO movestoque (documento, favorecido, produto, `data`, TipoMov, qtd, nftipo, "
        "nfserie) VALUES ('810', 12, 101, '2025-03-01', 'EC', 1, 'E', '1'), ('010325 100000', 3, "
        "101, '2025-03-01', 'ED', 1.5, NULL, NULL), ('555', 12, 101, '2025-03-01', 'EC', 2, NULL, "
        "NULL)"));
    // Rows an earlier version left, not rows written since the last start,
    // but the purchase.
    c.run(QStringLiteral("DELETE FROM atualizacao_novo"));
    c.run(QStringLiteral("INSERT INTO atualizacao_novo (tabela, documento, favorecido) VALUES "
                         "('movestoque', '555', 12)"));
}

QString Titles(Connection& c) {
    return c
        .scalar(QStringLiteral(
            "SELECT CONCAT_WS(' ', (SELECT GROUP_CONCAT(CONCAT(cod, ':', IFNULL(nfserie, '-')) "
            "ORDER BY cod) FROM docreceber), (SELECT GROUP_CONCAT(CONCAT(cod, ':', "
            "IFNULL(nfserie, '-')) ORDER BY cod) FROM docpagar))"))
        .toString();
}

// The set-up run over `db` while `holder` holds, in its transaction, a row
// the set-up writes: once the set-up's session waits on it, that session is
// ended, as a stop there leaves the database; then the holder lets go.
// Whether the set-up waited there, and what it printed until it was ended.
struct HeldStop {
    bool waited = false;
    TestDatabase::Loaded printed;
};
HeldStop StoppedWhereHeld(const TestDatabase& db, Connection& c, Connection& holder) {
    const QVariantList known{holder.scalar(QStringLiteral("SELECT CONNECTION_ID()")),
                             c.scalar(QStringLiteral("SELECT CONNECTION_ID()"))};
    HeldStop out;
    std::atomic<bool> finished{false};
    std::thread setUp([&] {
        out.printed = db.loadUntilEnded(SchemaFile());
        finished = true;
    });
    Connection watcher;
    watcher.setSettings(db.settings());
    const qlonglong setUpSession = waitForALockWaitOn(watcher, db.name(), known, &finished);
    out.waited = setUpSession != 0;
    if (out.waited)
        watcher.run(QStringLiteral("KILL ") + QString::number(setUpSession));
    setUp.join();
    holder.rollback();
    return out;
}

TEST(SetUpNotices, EachTitleTheSetUpCouldNotJudgeIsNamedOnceWithWhatItDid) {
    TestDatabase db{TestDatabase::SchemaOnly{}};
    Connection c;
    c.setSettings(db.settings());
    ShopWithEverythingToTell(c);
    const QString said = db.load(SchemaFile());
    c.close();
    EXPECT_EQ(Titles(c), QStringLiteral("1:-,2:-,3:1 5:1,6:-,7:1"));
    EXPECT_EQ(
        Told(said),
        (QStringList{
            QStringLiteral("1 item de estoque"),
            QStringLiteral("Nº 810 de fornecedor 12 (entrada série 1, entrada série 2): itens de "
                           "estoque na entrada série 1."),
            QStringLiteral("1 conta a receber de venda desligada da nota fiscal de saída de "
                           "número igual ao código do vendedor."),
            QStringLiteral("1 conta a receber ligada de novo à nota fiscal de saída do número do "
                           "seu campo Nota Fiscal."),
            QStringLiteral("Conta a receber 1 do cliente 20 (JOAO), Documento A, Nota Fiscal "
                           "50-1: desligada da nota nº 50 série 3, que o cliente não tem; ele a "
                           "tem nas séries 1, 2: escolha a série em Contas a Receber."),
            QStringLiteral("Nº 9-A de fornecedor 12 (entrada série 1)."),
            QStringLiteral("1 conta a pagar ligada de novo à nota fiscal de entrada do número do "
                           "seu Documento."),
            QStringLiteral("1 conta a pagar desligada: o fornecedor não tem nota fiscal de "
                           "entrada do número do seu Documento."),
            QStringLiteral("Conta a pagar 5 do fornecedor 12 (LENTES SA), Documento 810-1: "
                           "ligada à nota nº 810 série 1; o fornecedor a tem nas séries 1, 2: "
                           "confira a série em Contas a Pagar."),
            QStringLiteral("Documento 010325 100000 de 01/03/2025: produto 101 (ARMACAO A), "
                           "quantidade 1,5.")}));
    EXPECT_EQ(db.load(SchemaFile()), QString()) << "told once";
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT COUNT(*) FROM atualizacao_aviso")).toInt(), 0);
}

// The set-up stopped while it writes each line, after the change the line
// tells of (a session holds the line's place, the set-up waits on it and is
// ended there): the change goes with the line, and the next run makes both
// and tells it once.
TEST(SetUpNotices, AStopBetweenAChangeAndItsLineLosesNeitherAndTellsItOnce) {
    QString wholeTitles;
    QStringList wholeTold;
    {
        TestDatabase db{TestDatabase::SchemaOnly{}};
        Connection c;
        c.setSettings(db.settings());
        ShopWithEverythingToTell(c);
        wholeTold = Told(db.load(SchemaFile()));
        c.close();
        wholeTitles = Titles(c);
    }
    struct Place {
        int passo;
        const char* chave;
    };
    const Place places[] = {{10, "12/810"},  {12, "desligadas"}, {12, "conta 1"},
                            {12, "ligadas"}, {17, "12/E/1/9-A"}, {19, "desligadas"},
                            {19, "conta 5"}, {19, "ligadas"},    {21, "010325 100000/101"},
                            {0, "ligados"}};
    for (const Place& place : places) {
        SCOPED_TRACE(std::to_string(place.passo) + " " + place.chave);
        TestDatabase db{TestDatabase::SchemaOnly{}};
        Connection c;
        c.setSettings(db.settings());
        ShopWithEverythingToTell(c);
        // A line of no text just before the held one, kept from the start:
        // the statements that show and delete the lines of the steps before
        // stop their reading there, and the set-up comes to the held line
        // itself rather than waiting where it reads past it.
        c.run(QStringLiteral("INSERT INTO atualizacao_aviso (passo, chave, texto) VALUES (?, '', "
                             "'')"),
              {place.passo});
        Connection holder;
        holder.setSettings(db.settings());
        holder.beginTransaction();
        holder.run(QStringLiteral("INSERT INTO atualizacao_aviso (passo, chave, texto) VALUES (?, "
                                  "?, '')"),
                   {place.passo, QString::fromLatin1(place.chave)});
        const HeldStop stop = StoppedWhereHeld(db, c, holder);
        ASSERT_TRUE(stop.waited) << "the set-up reached the line: "
                                 << stop.printed.said.toStdString();
        ASSERT_TRUE(stop.printed.ended);
        // The start shows lines of the kind step 17 writes before any step
        // runs: a line held under 17 stops it there.
        if (place.passo != 17) {
            EXPECT_FALSE(
                stop.printed.said.contains(QStringLiteral("DELETE FROM `atualizacao_aviso`")))
                << "stopped where it shows lines, not where it writes the held one: "
                << stop.printed.said.toStdString();
        }
        const TestDatabase::Loaded& stopped = stop.printed;

        const QString again = db.load(SchemaFile());
        EXPECT_EQ(db.load(SchemaFile()), QString());
        c.close();
        EXPECT_EQ(Titles(c), wholeTitles);
        EXPECT_EQ(Told(stopped.printed) + Told(again), wholeTold)
            << stopped.printed.toStdString() << "\n--\n"
            << again.toStdString();
    }
}

} // namespace
