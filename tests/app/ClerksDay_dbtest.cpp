// A clerk's day on a database fresh from the set-up (schema, procedures and
// first data, nothing else): sales in cash and by card, a cancellation, a
// withdrawal, settlements, the sales closing and the monthly processing. The
// drawer's money is then where a clerk looks for it: in the main till's
// account ("CX"), its year balances, its statement and the management
// summary; the location till CX01 keeps its withdrawal apart.
#include "data/Session.h"
#include "data/Tdm.h"
#include "platform/db/Query.h"
#include "platform/locale/Clock.h"
#include "receivables/DepositSettlement.h"
#include "receivables/ReceivableSettlement.h"
#include "sales/CashWithdrawal.h"
#include "sales/SaleCancellation.h"
#include "sales/SaleClosing.h"
#include "sales/SaleItems.h"
#include "sales/SaleOpening.h"
#include "sales/SalesClosing.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestDatabase.h"
#include "treasury/AccountStatement.h"
#include "treasury/CurrentAccounts.h"
#include "treasury/ManagementSummary.h"
#include "treasury/MonthlyProcessing.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>
#include <memory>

using namespace qv;

namespace {

class ClerksDayTest : public ::testing::Test {
protected:
    void SetUp() override {
        session().reset();
        session().logIn(QStringLiteral("ADMIN"));
        session().setTradeName(QStringLiteral("OTICA EXEMPLO"));
        session().setStockLocation(QStringLiteral("1"));
        fresh = std::make_unique<test::TestDatabase>();
        db = std::make_unique<Tdm>(fresh->settings());
        previous_ = dm;
        dm = db.get();
        // What the shop sets up before its first day: its name and bank, a
        // salesperson, goods, a client and the plan account of its sales.
        run(QStringLiteral("UPDATE parametros SET fantasia = 'OTICA EXEMPLO', contabanco = 'BB1'"));
        run(QStringLiteral("INSERT INTO contascorrente (conta, descricao) VALUES "
                           "('BB1', 'BANCO DO BRASIL')"));
        run(QStringLiteral("INSERT INTO fornecedores (codigo, tipo, nome, apelido, ultvenda) "
                           "VALUES (5, 'F', 'ANA PAULA', 'ANA', 0)"));
        run(QStringLiteral("INSERT INTO produtos (codigo, nome, ativo, venda, estoque, undint) "
                           "VALUES (101, 'ARMACAO A', 'S', 10, 50, 'UN'), "
                           "(102, 'LENTE B', 'S', 25, 50, 'PC')"));
        run(QStringLiteral("INSERT INTO clientes (codigo, tipo, nome) VALUES "
                           "(10, 'F', 'JOAO DA SILVA')"));
        run(QStringLiteral("INSERT INTO planocontas (codigo, descricao, chave) VALUES "
                           "('31101001', 'VENDAS', '3.1.1.01.001 VENDAS')"));
    }
    void TearDown() override {
        dm = previous_;
        db.reset();
        fresh.reset();
        Clock::reset();
        session().reset();
    }

    // Today for the program and for the server.
    void today(const QDate& day) {
        Clock::setFixed(QDateTime(day, QTime(10, 0, 0)));
        run(QStringLiteral("SET timestamp = UNIX_TIMESTAMP(?)"),
            {QDateTime(day, QTime(10, 0, 0)).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))});
    }
    QSqlQuery run(const QString& sql, const QVariantList& v = {}) {
        return db->ZConnection1.run(sql, v);
    }
    QStringList rows(const QString& sql, const QVariantList& v = {}) {
        return qv::test::rowTexts(run(sql, v));
    }

    // A sale at the counter, from F8 to the change field.
    QString sell(std::initializer_list<std::tuple<int, double, double>> items, const QString& kind,
                 const QString& cartao = QString()) {
        const QString vendaI = SaleOpening(*db).IniciarVenda({{5, QStringLiteral("ANA")},
                                                              Clock::today(),
                                                              QStringLiteral("1"),
                                                              QStringLiteral("1 - OTICA EXEMPLO")});
        int seq = 0;
        double total = 0.0;
        for (const auto& [produto, qtd, unit] : items) {
            SaleItems(*db).IncluirItemVenda(vendaI, ++seq, produto, qtd, unit);
            total += qtd * unit;
        }
        SaleClosing::Request r;
        r.vendaI = vendaI;
        r.kind = kind.left(2);
        r.kindText = kind;
        r.cliente = 10;
        r.clienteField = QStringLiteral("10");
        r.cartao = cartao;
        r.subtotal = r.total = total;
        r.paidText = QString::number(total);
        r.changeText = QStringLiteral("0,00");
        r.operador = QStringLiteral("ANA");
        r.vendedor = 5;
        r.tradeName = r.shopName = QStringLiteral("OTICA EXEMPLO");
        SaleClosing(*db).FinalizarVenda(r);
        return vendaI;
    }
    // The day's closing at the counter, one day long.
    void closeTheDay() {
        const QString day = Clock::today().toString(QStringLiteral("dd/MM/yyyy"));
        SalesClosing closing(*db);
        closing.post(closing.prepare({day, day, {}, {}, {}}));
    }
    void processMonth() {
        const QDate d = Clock::today();
        const auto r = MonthlyProcessing(*db).run(
            {QString::number(d.month()), QString::number(d.year()), false});
        ASSERT_EQ(r.outcome, MonthlyProcessing::Outcome::Done) << r.message.toStdString();
    }
    // "SaldoAnt|cred1|cred12" of each account's year rows, by account and year.
    QStringList yearRows() {
        return rows(QStringLiteral("SELECT conta, ano, SaldoAnt, cred1, cred12 FROM "
                                   "contascorrente_saldo ORDER BY conta, ano"));
    }
    // The statement of an account by its name: the balance before the period
    // and the rows it lists as "historico|credito|debito|saldoconta".
    std::pair<double, QStringList> statement(const QString& name, const QString& from,
                                             const QString& to) {
        Query listed(db->ZConnection1, QStringLiteral("Query1"));
        const auto p = AccountStatement(*db).prepare({from, to, name, {}}, listed);
        EXPECT_EQ(p.outcome, AccountStatement::Outcome::Ready) << p.message.toStdString();
        QStringList out;
        for (listed.first(); !listed.eof(); listed.next())
            out << QStringList{listed.fieldByName(QStringLiteral("historico")).asString(),
                               listed.fieldByName(QStringLiteral("credito")).asString(),
                               listed.fieldByName(QStringLiteral("debito")).asString(),
                               listed.fieldByName(QStringLiteral("saldoconta")).asString()}
                       .join(QLatin1Char('|'));
        return {p.opening, out};
    }

    std::unique_ptr<test::TestDatabase> fresh;
    std::unique_ptr<Tdm> db;
    test::ScriptedDialogs dialogs;

private:
    Tdm* previous_ = nullptr;
};

TEST_F(ClerksDayTest, TheCashSalesOfTheDayAreInTheMainTill) {
    today(QDate(2025, 3, 5));
    // A bill the client owes from before, settled at the counter today.
    run(QStringLiteral("INSERT INTO docreceber (cliente, tipo, doc, emissao, vencto, valor, "
                       "liquido) VALUES (10, 'FD', '4521', '2025-02-03', '2025-03-05', 100, "
                       "100)"));
    const int billed =
        db->ZConnection1.scalar(QStringLiteral("SELECT cod FROM docreceber")).toInt();

    sell({{101, 2, 10}}, QStringLiteral("AV - DINHEIRO"));                  // 20,00
    sell({{102, 1, 25}}, QStringLiteral("AV - DINHEIRO"));                  // 25,00
    sell({{101, 1, 10}}, QStringLiteral("CC - CARTÃO DE CRÉDITO"), "9017"); // 10,00 by card
    const QString regret = sell({{102, 2, 25}}, QStringLiteral("AV - DINHEIRO"));
    dialogs.answer(DialogResult::Yes);
    SaleCancellation::Request cancel;
    cancel.vendaI = regret;
    cancel.access = SaleCancellation::Access::Manager;
    ASSERT_EQ(SaleCancellation(*db).ExcluirVenda(cancel), SaleCancellation::Outcome::Cancelled);

    CashWithdrawal(*db).record({Clock::today(), QStringLiteral("PAGAMENTO MOTOBOY"),
                                QStringLiteral("15,00"), QStringLiteral("1"),
                                QStringLiteral("ANA")});

    ReceivableSettlement::Input paid;
    paid.cod = billed;
    paid.cliente = QStringLiteral("10");
    paid.clienteNome = QStringLiteral("JOAO DA SILVA");
    paid.doc = QStringLiteral("4521");
    paid.conta = QStringLiteral("CAIXA");
    paid.planoconta = QStringLiteral("3.1.1.01.001 VENDAS");
    paid.pgto = QStringLiteral("05/03/2025");
    paid.liquido = paid.valorpago = QStringLiteral("100,00");
    ASSERT_EQ(ReceivableSettlement(*db).settle(paid).outcome, ReceivableSettlement::Outcome::Done);
    // The card titles go to the bank when the operator pays them.
    const auto deposited = DepositSettlement(*db).deposit(QStringLiteral("CC - CARTÃO DE CRÉDITO"),
                                                          QDate(2025, 3, 1), QDate(2025, 4, 30));
    EXPECT_EQ(deposited.titles, 1);

    closeTheDay();
    processMonth();
    EXPECT_TRUE(dialogs.allAnswersUsed());

    EXPECT_EQ(rows(QStringLiteral("SELECT conta, doc, historico, credito FROM financeiro WHERE "
                                  "historico = 'VLR REF VENDA DINHEIRO'")),
              QStringList{QStringLiteral("CX|05/03/2025|VLR REF VENDA DINHEIRO|45")})
        << "the cancelled sale and the card sale are not in the drawer";

    // The accounts window lists both tills; the main one holds the day.
    CurrentAccounts accounts(*db);
    accounts.open(QStringLiteral("CX"));
    EXPECT_EQ(accounts.current().descricao, QStringLiteral("CAIXA"));
    const YearBalances cx = accounts.yearBalances(QStringLiteral("CX"), QStringLiteral("2025"));
    EXPECT_EQ(cx.entradas[2], QStringLiteral("145,00")) << "cash sales and the settlement";
    EXPECT_EQ(cx.saidas[2], QStringLiteral("0,00"));
    EXPECT_EQ(cx.saldos[2], QStringLiteral("145,00"));
    accounts.open(QStringLiteral("CX01"));
    EXPECT_EQ(accounts.current().descricao, QStringLiteral("CAIXA 01"));
    const YearBalances cx01 = accounts.yearBalances(QStringLiteral("CX01"), QStringLiteral("2025"));
    EXPECT_EQ(cx01.entradas[2], QStringLiteral("0,00"));
    EXPECT_EQ(cx01.saidas[2], QStringLiteral("15,00"));
    EXPECT_EQ(rows(QStringLiteral("SELECT conta, ano, cred3, deb3 FROM contascorrente_saldo "
                                  "ORDER BY conta")),
              (QStringList{QStringLiteral("BB1|2025|0|0"), QStringLiteral("CX|2025|145|0"),
                           QStringLiteral("CX01|2025|0|15")}));

    // Its statement, with the running balance.
    const auto [opening, listed] = statement(QStringLiteral("CAIXA"), QStringLiteral("01/03/2025"),
                                             QStringLiteral("05/03/2025"));
    EXPECT_DOUBLE_EQ(opening, 0.0);
    EXPECT_EQ(listed, (QStringList{QStringLiteral("VLR REF VENDA DINHEIRO|45||45"),
                                   QStringLiteral("Vlr ref rec JOAO DA SILVA|100||145")}));

    // The management summary counts the drawer as cash, the location till
    // and the bank beside it.
    const auto summary = ManagementSummary::run(db->ZConnection1);
    EXPECT_DOUBLE_EQ(summary.caixa, 145.0);
    EXPECT_DOUBLE_EQ(summary.bancos, -15.0);
}

// The till's year rows follow the accounts' rule at a year's end: the new
// year's processing makes its row, "Iniciar Exercicio" carries December's
// balance into it, and the statement of January opens with it.
TEST_F(ClerksDayTest, TheMainTillCrossesIntoANewYear) {
    today(QDate(2025, 12, 30));
    sell({{101, 3, 10}}, QStringLiteral("AV - DINHEIRO"));
    closeTheDay();
    processMonth();
    today(QDate(2026, 1, 2));
    EXPECT_EQ(
        CurrentAccounts(*db).startNextYear(QStringLiteral("CX"), QStringLiteral("2025")).december,
        30.0);

    sell({{102, 1, 25}}, QStringLiteral("AV - DINHEIRO"));
    closeTheDay();
    processMonth();
    EXPECT_EQ(rows(QStringLiteral("SELECT ano, SaldoAnt, cred12, cred1 FROM contascorrente_saldo "
                                  "WHERE conta = 'CX' ORDER BY ano")),
              (QStringList{QStringLiteral("2025||30|0"), QStringLiteral("2026|30||25")}))
        << "the start processed the months of 2025 before December";
    const auto [opening, listed] = statement(QStringLiteral("CAIXA"), QStringLiteral("01/01/2026"),
                                             QStringLiteral("31/01/2026"));
    EXPECT_DOUBLE_EQ(opening, 30.0);
    EXPECT_EQ(listed, QStringList{QStringLiteral("VLR REF VENDA DINHEIRO|25||55")});
}

// A new year met as a clerk meets it: January processed while December
// was not, which stops with the year to start and writes nothing; December
// processed, then January, which carries every account's December balance
// into the new year; and the year started again after a late December sale,
// which keeps January's figures.
TEST_F(ClerksDayTest, JanuaryProcessedBeforeTheYearIsStarted) {
    today(QDate(2025, 11, 28));
    sell({{101, 3, 10}}, QStringLiteral("AV - DINHEIRO")); // 30,00
    closeTheDay();
    processMonth();
    today(QDate(2025, 12, 29));
    sell({{101, 2, 10}}, QStringLiteral("AV - DINHEIRO")); // 20,00, December not processed
    closeTheDay();
    CashWithdrawal(*db).record({Clock::today(), QStringLiteral("PAGAMENTO MOTOBOY"),
                                QStringLiteral("15,00"), QStringLiteral("1"),
                                QStringLiteral("ANA")});

    today(QDate(2026, 1, 5));
    sell({{102, 1, 25}}, QStringLiteral("AV - DINHEIRO"));
    closeTheDay();
    const QStringList before = yearRows();
    MonthlyProcessingRequest january{QStringLiteral("1"), QStringLiteral("2026"), false};
    auto r = MonthlyProcessing(*db).run(january);
    EXPECT_EQ(r.outcome, MonthlyProcessing::Outcome::YearNotStarted);
    EXPECT_EQ(r.notStarted,
              (QStringList{QStringLiteral("BB1"), QStringLiteral("CX"), QStringLiteral("CX01")}));
    EXPECT_TRUE(r.message.startsWith(QStringLiteral("Inicie o ano de 2026 antes de processar")))
        << r.message.toStdString();
    EXPECT_TRUE(r.message.contains(QStringLiteral("Dezembro de 2025")));
    EXPECT_TRUE(r.message.contains(QStringLiteral("nas contas BB1, CX, CX01")));
    EXPECT_EQ(yearRows(), before) << "nothing processed";

    ASSERT_EQ(
        MonthlyProcessing(*db).run({QStringLiteral("12"), QStringLiteral("2025"), false}).outcome,
        MonthlyProcessing::Outcome::Done);
    r = MonthlyProcessing(*db).run(january);
    ASSERT_EQ(r.outcome, MonthlyProcessing::Outcome::Done) << r.message.toStdString();
    EXPECT_EQ(r.carried,
              (QStringList{QStringLiteral("BB1"), QStringLiteral("CX"), QStringLiteral("CX01")}));
    EXPECT_EQ(yearRows(),
              (QStringList{QStringLiteral("BB1|2025||0|0"), QStringLiteral("BB1|2026|0|0|"),
                           QStringLiteral("CX|2025||0|20"), QStringLiteral("CX|2026|50|25|"),
                           QStringLiteral("CX01|2025||0|0"), QStringLiteral("CX01|2026|-15|0|")}))
        << "each carry processed the months of 2025 still to process";
    EXPECT_EQ(rows(QStringLiteral("SELECT historico FROM rastro WHERE historico LIKE "
                                  "'%Inicio do Novo Ano%' ORDER BY historico")),
              (QStringList{QStringLiteral("BB1 - Inicio do Novo Ano Contábil"),
                           QStringLiteral("CX - Inicio do Novo Ano Contábil"),
                           QStringLiteral("CX01 - Inicio do Novo Ano Contábil")}));
    CurrentAccounts accounts(*db);
    YearBalances cx = accounts.yearBalances(QStringLiteral("CX"), QStringLiteral("2026"));
    EXPECT_EQ(cx.SaldoAnt, QStringLiteral("50,00"));
    EXPECT_EQ(cx.saldos[0], QStringLiteral("75,00")) << "the drawer's money";

    // A sale of the 30th that reached the books late: December again, then
    // the year again.
    today(QDate(2025, 12, 30));
    sell({{101, 1, 10}}, QStringLiteral("AV - DINHEIRO"));
    closeTheDay();
    today(QDate(2026, 1, 6));
    ASSERT_EQ(
        MonthlyProcessing(*db).run({QStringLiteral("12"), QStringLiteral("2025"), false}).outcome,
        MonthlyProcessing::Outcome::Done);
    EXPECT_DOUBLE_EQ(accounts.startNextYear(QStringLiteral("CX"), QStringLiteral("2025")).december,
                     60.0);
    cx = accounts.yearBalances(QStringLiteral("CX"), QStringLiteral("2026"));
    EXPECT_EQ(cx.entradas[0], QStringLiteral("25,00")) << "January's figures stay";
    EXPECT_EQ(cx.saldos[0], QStringLiteral("85,00"));
    const auto [opening, listed] = statement(QStringLiteral("CAIXA"), QStringLiteral("01/01/2026"),
                                             QStringLiteral("31/01/2026"));
    EXPECT_DOUBLE_EQ(opening, 60.0);
    EXPECT_EQ(listed, QStringList{QStringLiteral("VLR REF VENDA DINHEIRO|25||85")});
}

} // namespace
