// Exchange and complaint attendances: the number drawn from the
// salesperson's counter, saving the attendance with its audit row and
// ficha, the searches, and the resolution, delivery and credits that only
// managers may give.
#include "data/Session.h"
#include "data/Tdm.h"
#include "platform/core/AppError.h"
#include "platform/locale/Clock.h"
#include "sales/ExchangeAttendance.h"
#include "sales/ExchangeFollowUp.h"
#include "tests/support/TestDatabase.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace qv;
using qv::test::TestDatabase;

// gtest finds PrintTo by argument-dependent lookup, so this overload has to sit in the namespace
// of the Qt type, which these macros open when Qt is built with one. A failed comparison of two
// lists then prints its rows joined by " / ".
QT_BEGIN_NAMESPACE
inline void PrintTo(const QStringList& l, std::ostream* os) {
    *os << l.join(QStringLiteral(" / ")).toStdString();
}
QT_END_NAMESPACE

namespace {

// The date mask with nothing typed, its slashes still in place. Saving takes it as no purchase
// date (NULL), while a half-typed "12/  /    " is refused.
const QString kBlankDate = QStringLiteral("  /  /    ");

// Rebuilds the same small shop before each test. The expected values below rest on these rows:
// salesperson 5 last drew 563, ANA has level '5', BRUNO has level '0', and clients 10 and 11 carry
// an apostrophe and a percent sign.
class ExchangeTest : public ::testing::Test {
protected:
    void SetUp() override {
        Clock::setFixed(QDateTime(QDate(2025, 3, 5), QTime(14, 7, 9)));
        session().reset();
        // CAIXA has no row in usuarios here, so a later user name of ANA or BRUNO can only come
        // from drawing a number or from a login in the test itself.
        session().logIn(QStringLiteral("CAIXA"));
        db = std::make_unique<Tdm>(TestDatabase::shared().settings());
        // The database is shared between tests, so rows left by an earlier one would upset the
        // counts and the unfiltered SELECTs. A table name cannot be bound as a parameter, hence
        // the concatenation of these fixed literals.
        for (const char* t :
             {"venda", "vendatroc", "rastro", "produtos", "clientes", "fornecedores", "usuarios"})
            run(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        // parametros is updated, not emptied and refilled: the test relies on its row being there
        // already, and the ficha's shop name is checked against it.
        run(QStringLiteral("UPDATE parametros SET fantasia = 'OTICA TESTE', endereco = 'RUA A, 1', "
                           "cnpj = '11222333000181'"));
        // ultvenda holds the last number drawn, so salesperson 5 gets 564 next. Salesperson 1234
        // stands at 999999 to make the next number outgrow its six digits.
        run(QStringLiteral(
            "INSERT INTO fornecedores (codigo, tipo, nome, apelido, ultvenda) VALUES "
            "(5, 'F', 'ANA PAULA', 'ANA', 563), (1234, 'F', 'BRUNO', 'BRUNO', "
            "999999)"));
        run(QStringLiteral("INSERT INTO usuarios (nome, senha, usuarios) VALUES "
                           "('ANA', 'x', '5'), ('BRUNO', 'x', '0')"));
        run(QStringLiteral(
            "INSERT INTO clientes (codigo, tipo, nome, contato, cpf, fone1) VALUES "
            "(10, 'F', 'JOANA D''ARC SILVA', 'JOANA D''ARC', '12345678909', '1133334444'), "
            "(11, 'F', 'PEDRO 100% SOUZA', 'PEDRO', NULL, NULL)"));
        run(QStringLiteral("INSERT INTO produtos (codigo, nome, ativo) VALUES "
                           "(101, 'ARMACAO A', 'S'), (102, 'LENTE B', 'S')"));
    }
    // The clock and the session outlive the fixture, so a fixed time or a logged-in user left here
    // would reach the next test.
    void TearDown() override {
        Clock::reset();
        session().reset();
    }
    QSqlQuery run(const QString& sql, const QVariantList& v = {}) {
        return db->ZConnection1.run(sql, v);
    }
    QVariant scalar(const QString& sql, const QVariantList& v = {}) {
        return db->ZConnection1.scalar(sql, v);
    }
    // The last number drawn for the salesperson, not the next one: 563 right after SetUp, 564
    // after one draw.
    int counter(int codigo) {
        return scalar(QStringLiteral("SELECT ultvenda FROM fornecedores WHERE codigo = ?"),
                      {codigo})
            .toInt();
    }
    int count(const QString& table) {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
    }
    // Drawing the number has side effects: each call moves the salesperson's counter on and makes
    // the salesperson the session's user name. That is why rows saved from this request carry ANA
    // as operator though CAIXA logged in.
    ExchangeAttendance::Request request(const QString& seller) {
        ExchangeAttendance::Request r;
        r.number = ExchangeAttendance(*db).NewSellerDocumentNumber(seller);
        r.cliente = QStringLiteral("10");
        r.produto = QStringLiteral("101");
        r.descricao = QStringLiteral("ARMACAO QUEBROU");
        r.datacompra = kBlankDate;
        return r;
    }
    // Saves an attendance of client 10 drawn from salesperson 5.
    QString saved(const QString& seller = QStringLiteral("5")) {
        // The seller must be one SetUp inserted: for an unknown code the number stays empty, and
        // it is dereferenced below.
        const ExchangeAttendance::Request r = request(seller);
        ExchangeAttendance(*db).save(r);
        return r.number->vendaI;
    }
    // Returns the routine's audit rows as text, columns joined by '|', a NULL showing as nothing.
    // Under a fixed clock rows share one time, so ties are broken by the larger value and then by
    // historico descending: credits of 25 and 10 come out in that order. The date plays no part in
    // the sorting.
    QStringList audit(const QString& rotina) {
        QStringList rows;
        QSqlQuery q = run(QStringLiteral("SELECT operacao, historico, favorecido, valor, obs, "
                                         "operador FROM rastro WHERE rotina = ? ORDER BY hora, "
                                         "valor DESC, historico DESC"),
                          {rotina});
        while (q.next()) {
            QStringList r;
            // The bound must match the number of columns selected above.
            for (int i = 0; i < 6; ++i)
                r << q.value(i).toString();
            rows << r.join(QLatin1Char('|'));
        }
        return rows;
    }

    std::unique_ptr<Tdm> db;
};

TEST_F(ExchangeTest, TheNumberIsDrawnFromAKnownSalespersonOnly) {
    // The salesperson's code is padded to three digits and the number to six, and neither is cut
    // when longer: 5 with 564 gives 005-000564, 1234 with 1000000 gives 1234-1000000. The typed
    // text must be a known code as a whole, so "5 or 1=1" is refused and not read as 5.
    const struct {
        const char* typed;
        const char* number; // nullptr: refused
    } cases[] = {{"5", "005-000564"},   {"1234", "1234-1000000"},
                 {"5 or 1=1", nullptr}, {"99", nullptr},
                 {"", nullptr},         {"5'", nullptr}};
    int expected5 = 563;
    int expected1234 = 999999;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Logged in afresh each round, because an accepted draw changes the user name and a
        // refused one is then expected to leave CAIXA in place.
        session().logIn(QStringLiteral("CAIXA"));
        const auto n = ExchangeAttendance(*db).NewSellerDocumentNumber(QLatin1String(c.typed));
        if (c.number) {
            ASSERT_TRUE(n);
            EXPECT_EQ(n->vendaI, QLatin1String(c.number));
            (n->vendedor == 5 ? expected5 : expected1234) += 1;
            // The draw changes the name shown and the salesperson but leaves the access user
            // alone, so typing a manager's code does not lend that manager's rights.
            EXPECT_EQ(session().userName(), n->vendedor == 5 ? "ANA" : "BRUNO");
            EXPECT_EQ(session().accessUser(), QStringLiteral("CAIXA")) << "no rights by nickname";
            EXPECT_EQ(session().salesperson(), QString::number(n->vendedor));
        } else {
            EXPECT_FALSE(n);
            EXPECT_EQ(session().userName(), QStringLiteral("CAIXA"));
        }
        // Compared after refused codes too: a refusal uses up no number on either counter.
        EXPECT_EQ(counter(5), expected5);
        EXPECT_EQ(counter(1234), expected1234);
    }
}

TEST_F(ExchangeTest, SavingWritesTheAttendanceItsAuditRowAndTheFicha) {
    ExchangeAttendance::Request r = request(QStringLiteral("5"));
    r.garantia = true;
    // The third entry of the list is stored as '3'. A request that leaves the place out stores
    // NULL, as the second attendance below shows.
    r.localcompra = ExchangeAttendance::purchaseLocations().at(2);
    const ExchangeFicha f = ExchangeAttendance(*db).save(r);

    QSqlQuery v = run(QStringLiteral(
        "SELECT vendaI, cliente, vendedor, data, operador, local, descricao, usouprod, garantia, "
        "mauuso, defeito, datacompra, localcompra, produto, datares, dataent FROM vendatroc"));
    ASSERT_TRUE(v.next());
    EXPECT_EQ(v.value(0).toString(), QStringLiteral("005-000564"));
    EXPECT_EQ(v.value(1).toInt(), 10);
    EXPECT_EQ(v.value(2).toInt(), 5);
    EXPECT_EQ(v.value(3).toDate(), QDate(2025, 3, 5));
    EXPECT_EQ(v.value(4).toString(), QStringLiteral("ANA"));
    EXPECT_EQ(v.value(5).toString(), QStringLiteral("1"));
    EXPECT_EQ(v.value(6).toString(), QStringLiteral("ARMACAO QUEBROU"));
    EXPECT_EQ(v.value(7).toString(), QStringLiteral("N"));
    EXPECT_EQ(v.value(8).toString(), QStringLiteral("S"));
    EXPECT_EQ(v.value(9).toString(), QStringLiteral("N"));
    EXPECT_EQ(v.value(10).toString(), QStringLiteral("N"));
    EXPECT_TRUE(v.value(11).isNull());
    EXPECT_EQ(v.value(12).toString(), QStringLiteral("3"));
    EXPECT_EQ(v.value(13).toInt(), 101);
    // The resolution and delivery dates stay NULL at saving; resolve and deliver fill them later.
    EXPECT_TRUE(v.value(14).isNull());
    EXPECT_TRUE(v.value(15).isNull());
    // Only the draw moves the counter, 563 to 564; saving does not advance it again.
    EXPECT_EQ(counter(5), 564);
    EXPECT_EQ(audit(QStringLiteral("TROCA/REC")),
              QStringList{QStringLiteral("I|DOC: 005-000564|10|0|ARMACAO QUEBROU|ANA")});

    EXPECT_EQ(f.shop.fantasia, QStringLiteral("OTICA TESTE"));
    EXPECT_EQ(f.clienteNome, QStringLiteral("JOANA D'ARC SILVA"));
    EXPECT_EQ(f.clienteCpf, QStringLiteral("12345678909"));
    EXPECT_EQ(f.vendaI, QStringLiteral("005-000564"));
    // The ficha keeps the blank mask as typed, although the column in the table is NULL.
    EXPECT_EQ(f.compra, kBlankDate);
    EXPECT_EQ(f.produto, QStringLiteral("ARMACAO A"));
    EXPECT_TRUE(f.garantia);
    EXPECT_FALSE(f.usouProduto);
    EXPECT_EQ(f.atendente, QStringLiteral("ANA"));

    // A four-digit salesperson keeps its whole code, the purchase date its
    // day.
    r = request(QStringLiteral("1234"));
    r.datacompra = QStringLiteral("28/02/2025");
    ExchangeAttendance(*db).save(r);
    QSqlQuery b = run(QStringLiteral(
        "SELECT vendedor, datacompra, localcompra FROM vendatroc WHERE vendaI = '1234-1000000'"));
    ASSERT_TRUE(b.next());
    EXPECT_EQ(b.value(0).toInt(), 1234);
    EXPECT_EQ(b.value(1).toDate(), QDate(2025, 2, 28));
    EXPECT_TRUE(b.value(2).isNull());
}

TEST_F(ExchangeTest, RefusedAttendancesWriteNothing) {
    const struct {
        const char* field;
        const char* value;
        const char* message;
    } cases[] = {
        {"cliente", "", "Preencha o Cliente, a Descrição e o Produto!!!"},
        {"descricao", " ", "Preencha o Cliente, a Descrição e o Produto!!!"},
        {"produto", "", "Preencha o Cliente, a Descrição e o Produto!!!"},
        {"number", "",
         "Código do Vendedor não informado: saia do Cliente e digite o Código do Vendedor."},
        {"cliente", "99", "Cliente não Localizado"},
        {"cliente", "10 or 1=1", "Cliente não Localizado"},
        {"produto", "999", "Produto não Localizado"},
        {"datacompra", "31/02/2025", "Data Inválida!"},
        {"datacompra", "12/  /    ", "Data Inválida!"},
    };
    // One number is drawn and each case copies this request, changing a single field, so the
    // message caught belongs to that field alone.
    ExchangeAttendance::Request base = request(QStringLiteral("5"));
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + "=" + c.value);
        ExchangeAttendance::Request r = base;
        const QString value = QString::fromUtf8(c.value);
        const QString field = QLatin1String(c.field);
        if (field == QLatin1String("cliente"))
            r.cliente = value;
        else if (field == QLatin1String("descricao"))
            r.descricao = value;
        else if (field == QLatin1String("produto"))
            r.produto = value;
        else if (field == QLatin1String("datacompra"))
            r.datacompra = value;
        else
            r.number.reset();
        try {
            ExchangeAttendance(*db).save(r);
            // ADD_FAILURE records the failure without throwing, so the handler below does not
            // swallow it and the remaining cases still run.
            ADD_FAILURE() << "saved";
        } catch (const AppError& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
        }
        // Both tables are checked after each case, so a refusal that came after a first insert
        // would show up here.
        EXPECT_EQ(count(QStringLiteral("vendatroc")), 0);
        EXPECT_EQ(count(QStringLiteral("rastro")), 0);
    }
}

TEST_F(ExchangeTest, SearchesBindWhatIsTyped) {
    const QString first = saved();
    Clock::setFixed(QDateTime(QDate(2025, 3, 6), QTime(9, 0, 0)));
    // The second attendance is a day later, for client 11 and numbered 005-000565, so the cases
    // can tell the two apart.
    ExchangeAttendance::Request r = request(QStringLiteral("5"));
    r.cliente = QStringLiteral("11");
    ExchangeAttendance(*db).save(r);

    ExchangeFollowUp f(*db);
    EXPECT_EQ(f.list().isActive(), false) << "nothing listed before a search";
    // A bound "%" is a plain character: as a wildcard it would list both attendances. The
    // attendance number must match in full, since 005-00056 begins both numbers and finds neither.
    const struct {
        ExchangeFollowUp::Search mode;
        const char* text;
        QStringList found;
    } cases[] = {
        {ExchangeFollowUp::Search::Geral, "", {first, r.number->vendaI}},
        {ExchangeFollowUp::Search::Nome, "D'ARC", {first}},
        {ExchangeFollowUp::Search::Nome, "%", {}},
        {ExchangeFollowUp::Search::Nome, "' OR '1'='1", {}},
        {ExchangeFollowUp::Search::Atendimento, "005-000564", {first}},
        {ExchangeFollowUp::Search::Atendimento, "005-00056", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        f.search(c.mode, QString::fromUtf8(c.text));
        QStringList found;
        for (f.list().first(); !f.list().eof(); f.list().next())
            found << f.list().fieldByName(QStringLiteral("vendaI")).asString();
        EXPECT_EQ(found, c.found);
    }
    f.search(ExchangeFollowUp::Search::Atendimento, first);
    EXPECT_EQ(f.list().fieldByName(QStringLiteral("contato")).asString(),
              QStringLiteral("JOANA D'ARC"));
    // In the list, nome is the product's name; the client appears under contato.
    EXPECT_EQ(f.list().fieldByName(QStringLiteral("nome")).asString(), QStringLiteral("ARMACAO A"));
}

TEST_F(ExchangeTest, ManagersResolveAndGrantCreditsAnyoneDelivers) {
    const QString number = saved();
    // Drops the audit row written by saving, so the trail checked below holds follow-up rows only.
    run(QStringLiteral("DELETE FROM rastro"));
    ExchangeFollowUp f(*db);
    f.search(ExchangeFollowUp::Search::Geral, QString());

    // A real login is needed: drawing the number made ANA the user name but left CAIXA as the
    // access user.
    session().logIn(QStringLiteral("ANA")); // level '5'
    // Each credit returns the amount granted and is appended to solucao after " - ", so the second
    // does not overwrite the first.
    EXPECT_DOUBLE_EQ(f.credit(number, QStringLiteral("25")), 25);
    EXPECT_DOUBLE_EQ(f.credit(number, QStringLiteral("10")), 10);
    EXPECT_EQ(scalar(QStringLiteral("SELECT solucao FROM vendatroc")).toString(),
              QStringLiteral("Crédito concedido de R$ 25,00 - Crédito concedido de R$ 10,00"));
    EXPECT_EQ(audit(QStringLiteral("CRED/DEB")),
              (QStringList{QStringLiteral("I|Crédito Inserido pelo Gerente|10|25|TROCA/REC - DOC: "
                                          "005-000564|ANA"),
                           QStringLiteral("I|Crédito Inserido pelo Gerente|10|10|TROCA/REC - DOC: "
                                          "005-000564|ANA")}));
    // Granting credits leaves the list open on the same attendance.
    EXPECT_EQ(f.list().fieldByName(QStringLiteral("vendaI")).asString(), number);
    // The credit is money: no number, a third decimal (12,345 is not
    // rounded to a credit of 12,35), below zero or past 999.999.999,99 is
    // refused by its caption and grants nothing.
    const std::pair<const char*, const char*> refused[] = {
        {"abc", "Valor do Crédito: 'abc' não é um número válido (use o formato 1.234,56)"},
        {"12,345", "Valor do Crédito: '12,345' tem mais de duas casas decimais (use o formato "
                   "1.234,56)"},
        {"-5,00", "Valor do Crédito: valor inválido, informe de 0,00 até 999.999.999,99"},
        {"1.500.000.000,00",
         "Valor do Crédito: valor inválido, informe de 0,00 até 999.999.999,99"},
    };
    for (const auto& [typed, said] : refused) {
        SCOPED_TRACE(typed);
        try {
            f.credit(number, QString::fromUtf8(typed));
            ADD_FAILURE() << "no credit";
        } catch (const AppError& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(said));
        }
    }
    // Still the two rows of the granted credits: a refused amount leaves no trace in the audit or
    // in solucao.
    EXPECT_EQ(count(QStringLiteral("rastro")), 2);
    EXPECT_EQ(scalar(QStringLiteral("SELECT solucao FROM vendatroc")).toString(),
              QStringLiteral("Crédito concedido de R$ 25,00 - Crédito concedido de R$ 10,00"));

    Clock::setFixed(QDateTime(QDate(2025, 3, 7), QTime(8, 0, 0)));
    // Unlike a credit, a resolution replaces the whole of solucao, and the credit texts are gone
    // from it afterwards. Its date comes from the clock, moved to 7 March above.
    f.resolve(number, QStringLiteral("TROCADA A ARMACAO"));
    QSqlQuery v = run(QStringLiteral("SELECT datares, solucao FROM vendatroc"));
    ASSERT_TRUE(v.next());
    EXPECT_EQ(v.value(0).toDate(), QDate(2025, 3, 7));
    EXPECT_EQ(v.value(1).toString(), QStringLiteral("TROCADA A ARMACAO"));

    session().logIn(QStringLiteral("BRUNO")); // level '0'
    // Both commands must fail with the same message for BRUNO, and the check after the loop shows
    // that solucao kept the manager's text.
    for (const auto& command :
         std::vector<std::function<void()>>{[&] { f.credit(number, QStringLiteral("5")); },
                                            [&] { f.resolve(number, QStringLiteral("OUTRA")); }}) {
        try {
            command();
            ADD_FAILURE() << "a user below '5' changed the attendance";
        } catch (const AppError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Contate a Diretoria!!!"));
        }
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT solucao FROM vendatroc")).toString(),
              QStringLiteral("TROCADA A ARMACAO"));
    // Still BRUNO at level '0': delivery asks for no manager.
    f.deliver(number);
    EXPECT_EQ(scalar(QStringLiteral("SELECT dataent FROM vendatroc")).toDate(), QDate(2025, 3, 7));
    // Both rows were written at 08:00:00 with value 0, so historico descending decides:
    // "Resolução" comes before "Ent. Produto". Delivery has no text of its own, hence the empty
    // obs.
    EXPECT_EQ(audit(QStringLiteral("TROCA/REC")),
              (QStringList{QStringLiteral("A|DOC: 005-000564 - Resolução|10|0|TROCADA A "
                                          "ARMACAO|ANA"),
                           QStringLiteral("A|DOC: 005-000564 - Ent. Produto|10|0||BRUNO")}));
}

} // namespace
