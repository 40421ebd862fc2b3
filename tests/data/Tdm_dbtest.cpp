#include "BuildSettings.h"
#include "data/Tdm.h"
#include "tests/support/TestDatabase.h"

#include <QSqlQuery>

#include <gtest/gtest.h>

using namespace qv;
using qv::test::TestDatabase;

class TdmTest : public ::testing::Test {
protected:
    void SetUp() override { dm.ZConnection1.open(); }
    Tdm dm{TestDatabase::shared().settings()};
};

TEST_F(TdmTest, EveryDatasetOpensWithItsOwnSql) {
    int opened = 0;
    for (Query* q : dm.datasets()) {
        if (q->sqlLines().isEmpty())
            continue; // waits for a window to give it its SQL
        EXPECT_NO_THROW(q->open()) << q->name().toStdString();
        EXPECT_TRUE(q->isActive()) << q->name().toStdString();
        ++opened;
    }
    EXPECT_EQ(opened,
              dm.datasets().size() - 4); // municipios, funcoes_servicos, controlcaixa, pedidosOT
    // The four that wait for a window open on their tables once given SQL.
    for (Query* q : {&dm.municipios, &dm.funcoes_servicos, &dm.controlcaixa, &dm.pedidosOT}) {
        q->setSql(QStringLiteral("select * from ") + q->name().toLower());
        EXPECT_NO_THROW(q->open()) << q->name().toStdString();
    }
    EXPECT_EQ(dm.municipios.recordCount(), 5571) << "the seed carries every IBGE municipality";
    EXPECT_EQ(dm.funcoes_servicos.fieldCount(), 3);
}

TEST_F(TdmTest, PersistentFieldsByComponentName) {
    dm.clientes.open();
    dm.venda.open();
    dm.vendaformaspagto.open();
    dm.parametros.open();
    EXPECT_EQ(dm.persistentField(QStringLiteral("clientesnome")).fieldName(),
              QStringLiteral("nome"));
    EXPECT_EQ(&dm.persistentField(QStringLiteral("vendaformaspagtovalor")),
              dm.vendaformaspagto.findField(QStringLiteral("valor")));
    EXPECT_EQ(&dm.persistentField(QStringLiteral("vendavendaI")),
              dm.venda.findField(QStringLiteral("vendaI")));
    EXPECT_THROW(dm.persistentField(QStringLiteral("clientesnada")), DatabaseError);
    EXPECT_EQ(dm.parametros.recordCount(), 1) << "the seed leaves one settings row";
}

TEST_F(TdmTest, SharedDatasetsShowTheirColumnsInTheirOwnFormats) {
    dm.ZConnection1.run(QStringLiteral("DELETE FROM movvenda"));
    dm.ZConnection1.run(
        QStringLiteral("INSERT INTO movvenda (vendaI, produto, qtd, unit, total, seq) "
                       "VALUES ('001-000001', 1, 1, 1234.5, 1234.5, 7)"));
    dm.movvenda.open();
    EXPECT_EQ(dm.movvenda.fieldByName(QStringLiteral("seq")).displayText(), QStringLiteral("007"));

    dm.ZConnection1.run(QStringLiteral("DELETE FROM docpagar"));
    dm.ZConnection1.run(QStringLiteral("DELETE FROM fornecedores"));
    const int supplier =
        dm.ZConnection1
            .run(
                QStringLiteral("INSERT INTO fornecedores (tipo, nome) VALUES ('J', 'LABORATORIO')"))
            .lastInsertId()
            .toInt();
    dm.ZConnection1.run(
        QStringLiteral("INSERT INTO docpagar (fornecedor, fixa, tipo, doc, emissao, vencto, valor, "
                       "atraso, valoratraso, juros1, multa1, percjuros, multa, juros, desconto) "
                       "VALUES (?, 'N', 'BB', 'NF 10', '2024-01-02', '2024-02-02', 1234.5, "
                       "3, 1250.25, 10.5, 5.25, 2.5, 2, 7.5, 1.5)"),
        {supplier});
    dm.DocPagarGeral.open();
    ASSERT_FALSE(dm.DocPagarGeral.eof());
    const std::pair<const char*, const char*> payables[] = {
        {"valor", "1.234,50"}, {"juros1", "10,50"},        {"multa1", "5,25"},
        {"atraso", "3"},       {"valoratraso", "1250,25"}, {"percjuros", "2,5"},
        {"multa", "2"},        {"juros", "7,5"},           {"desconto", "1,5"}};
    for (const auto& [column, shown] : payables)
        EXPECT_EQ(dm.DocPagarGeral.fieldByName(QLatin1String(column)).displayText(),
                  QString::fromUtf8(shown))
            << column;
    dm.ZConnection1.run(QStringLiteral("DELETE FROM docpagar"));
}

// A new shop's cashier takes cards at once: its card titles go to these two
// operators, which the card-operator window lists (tipo 'C').
TEST_F(TdmTest, TheSeedRegistersTheCashiersCardOperators) {
    QSqlQuery q = dm.ZConnection1.run(QStringLiteral(
        "SELECT codigo, tipo, nome, perc, dias FROM clientes WHERE codigo IN (9017, 9018) "
        "ORDER BY codigo"));
    QStringList rows;
    while (q.next())
        rows << QStringLiteral("%1|%2|%3|%4|%5")
                    .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                         q.value(3).toString(), q.value(4).toString());
    EXPECT_EQ(rows, (QStringList{QStringLiteral("9017|C|CARTAO DE CREDITO|0|30"),
                                 QStringLiteral("9018|C|CARTAO DE DEBITO|0|30")}));
}

// A new shop's tills are registered with the first data, so that the
// account windows, the monthly processing and the statements know them: the
// main till CX, where the sales closing books the day's cash sales, and
// CX01, which the withdrawals ("Sangria", location 1) debit. Loading the
// first data again keeps the names the shop gave them, and a name the shop
// already gave another account is not taken twice.
TEST_F(TdmTest, TheSeedRegistersTheMainAndTheLocationTill) {
    const auto tills = [&] {
        QSqlQuery q = dm.ZConnection1.run(QStringLiteral(
            "SELECT conta, descricao FROM contascorrente WHERE conta LIKE 'CX%' ORDER BY conta"));
        QStringList rows;
        while (q.next())
            rows << q.value(0).toString() + QLatin1Char('|') + q.value(1).toString();
        return rows;
    };
    const auto reload = [] {
        TestDatabase::shared().load(QString::fromLatin1(build::kSourceDir) +
                                    QStringLiteral("/data/sql/seed.sql"));
    };
    EXPECT_EQ(tills(), (QStringList{QStringLiteral("CX|CAIXA"), QStringLiteral("CX01|CAIXA 01")}));
    dm.ZConnection1.run(QStringLiteral(
        "UPDATE contascorrente SET descricao = 'CAIXA DA LOJA' WHERE conta = 'CX01'"));
    dm.ZConnection1.run(
        QStringLiteral("UPDATE contascorrente SET descricao = 'GAVETA' WHERE conta = 'CX'"));
    reload();
    EXPECT_EQ(tills(),
              (QStringList{QStringLiteral("CX|GAVETA"), QStringLiteral("CX01|CAIXA DA LOJA")}));

    dm.ZConnection1.run(QStringLiteral("DELETE FROM contascorrente WHERE conta = 'CX'"));
    dm.ZConnection1.run(
        QStringLiteral("INSERT INTO contascorrente (conta, descricao) VALUES ('BB1', 'CAIXA')"));
    reload();
    EXPECT_EQ(tills(), QStringList{QStringLiteral("CX01|CAIXA DA LOJA")})
        << "the name CAIXA belongs to another account";
    dm.ZConnection1.run(QStringLiteral("DELETE FROM contascorrente WHERE conta = 'BB1'"));
    reload();
    EXPECT_EQ(tills(),
              (QStringList{QStringLiteral("CX|CAIXA"), QStringLiteral("CX01|CAIXA DA LOJA")}));
}

// The tests' account reaches the databases the tests make and nothing else:
// neither the shop's database nor a database of another name. On the server
// it may only read the lock list, and it passes no rights on.
TEST_F(TdmTest, TheTestAccountHasRightsOnTheTestDatabasesOnly) {
    QSqlQuery grants = dm.ZConnection1.run(QStringLiteral("SHOW GRANTS FOR CURRENT_USER()"));
    while (grants.next()) {
        const QString grant = grants.value(0).toString();
        EXPECT_TRUE(grant.startsWith(QLatin1String("GRANT PROCESS ON *.* TO")) ||
                    grant.startsWith(QLatin1String("GRANT ALL PRIVILEGES ON `qvtest\\_%`.* TO")))
            << grant.toStdString();
        EXPECT_FALSE(grant.contains(QLatin1String("GRANT OPTION"))) << grant.toStdString();
    }
    EXPECT_THROW(dm.ZConnection1.run(QStringLiteral("CREATE DATABASE qvother_not_for_tests")),
                 DatabaseError);
}

// Whatever its password, the tests' account takes no other account: every
// statement on accounts is refused for want of the right. Each is one that
// would change nothing if it went through (the same password again, a limit
// that is already there), so that a failure of this test harms no server.
TEST_F(TdmTest, TheTestAccountCannotTouchAnyAccount) {
    const QString program = QString::fromLatin1(build::kUser);
    const QString password = QString::fromLatin1(build::kPassword);
    QStringList statements{
        QStringLiteral("ALTER USER 'root'@'localhost' WITH MAX_QUERIES_PER_HOUR 0"),
        QStringLiteral("CREATE USER 'qvtest_intruso'@'localhost' IDENTIFIED BY 'x'"),
        QStringLiteral("DROP USER IF EXISTS 'qvtest_ninguem'@'localhost'"),
        QStringLiteral("RENAME USER 'qvtest_ninguem'@'localhost' TO 'qvtest_outro'@'localhost'"),
        QStringLiteral("REVOKE ALL PRIVILEGES, GRANT OPTION FROM 'qvtest_ninguem'@'localhost'"),
        QStringLiteral("GRANT SELECT ON `qvtest\\_%`.* TO 'qvtest_ninguem'@'localhost'")};
    for (const char* host : {"127.0.0.1", "localhost"}) {
        const QString account = QStringLiteral("'%1'@'%2'").arg(program, QLatin1String(host));
        statements << QStringLiteral("ALTER USER %1 IDENTIFIED BY '%2'").arg(account, password)
                   << QStringLiteral("SET PASSWORD FOR %1 = PASSWORD('%2')").arg(account, password)
                   << QStringLiteral("GRANT SELECT ON `qvtest\\_%`.* TO %1").arg(account);
    }
    // The server's numbers for a right the account lacks.
    const QStringList denied{QStringLiteral("1044"), QStringLiteral("1142"),
                             QStringLiteral("1227")};
    for (const QString& sql : statements) {
        try {
            dm.ZConnection1.run(sql);
            ADD_FAILURE() << "went through: " << sql.toStdString();
        } catch (const DatabaseError& e) {
            EXPECT_TRUE(denied.contains(e.nativeCode()))
                << sql.toStdString() << ": " << e.nativeCode().toStdString() << " "
                << e.message().toStdString();
        }
    }
    // Where one went through, the accounts it made go again.
    try {
        dm.ZConnection1.run(QStringLiteral("DROP USER IF EXISTS 'qvtest_intruso'@'localhost', "
                                           "'qvtest_ninguem'@'localhost'"));
    } catch (const DatabaseError&) {
    }
}

// A series of listings opened in turn: the first on the program's session,
// the others read ahead on a session of their own (told apart by the
// server's connection id), each with its own parameters; inside a
// transaction every listing is read on the program's session, which alone
// sees what the transaction wrote.
TEST_F(TdmTest, ListingsOpenedInTurnAreReadAheadOutsideATransaction) {
    Connection& c = dm.ZConnection1;
    const qint64 own = c.scalar(QStringLiteral("SELECT CONNECTION_ID()")).toLongLong();
    const auto listing = [](int n) {
        return Tdm::Listing{{QStringLiteral("select CONNECTION_ID() as id, :n as n,"),
                             QStringLiteral("(select count(*) from clientes where codigo = 88123) "
                                            "as seen")},
                            {n}};
    };
    const std::vector<Tdm::Listing> listings{listing(1), listing(2), listing(3)};
    struct Seen {
        qint64 id;
        int n;
        int seen;
    };
    const auto readAll = [&] {
        std::vector<Seen> seen;
        Query rows(c);
        Tdm::openInTurn(rows, listings, [&](std::size_t i) {
            EXPECT_EQ(rows.recordCount(), 1) << i;
            seen.push_back({rows.fieldByName(QStringLiteral("id")).value().toLongLong(),
                            rows.fieldByName(QStringLiteral("n")).asInteger(),
                            rows.fieldByName(QStringLiteral("seen")).asInteger()});
        });
        return seen;
    };

    const std::vector<Seen> outside = readAll();
    ASSERT_EQ(outside.size(), 3u);
    EXPECT_EQ(outside[0].id, own);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(outside[i].n, static_cast<int>(i) + 1);
    EXPECT_NE(outside[1].id, own);
    EXPECT_EQ(outside[2].id, outside[1].id) << "one session reads every listing ahead";

    c.beginTransaction();
    c.run(QStringLiteral("INSERT INTO clientes (codigo, tipo, nome) VALUES (88123, 'F', 'X')"));
    const std::vector<Seen> inside = readAll();
    c.rollback();
    ASSERT_EQ(inside.size(), 3u);
    for (const Seen& s : inside) {
        EXPECT_EQ(s.id, own);
        EXPECT_EQ(s.seen, 1) << "the transaction's own row is listed";
    }
}

// A listing the session reading ahead cannot read is run on the program's
// session: its error reaches the caller as it always did, and the listings
// before it were shown.
TEST_F(TdmTest, AListingThatFailsAheadFailsOnTheProgramsSession) {
    Query rows(dm.ZConnection1);
    std::vector<std::size_t> shown;
    const std::vector<Tdm::Listing> listings{{{QStringLiteral("select 1 as a")}, {}},
                                             {{QStringLiteral("select 2 as a")}, {}},
                                             {{QStringLiteral("select * from no_such_table")}, {}},
                                             {{QStringLiteral("select 4 as a")}, {}}};
    EXPECT_THROW(Tdm::openInTurn(rows, listings, [&](std::size_t i) { shown.push_back(i); }),
                 DatabaseError);
    EXPECT_EQ(shown, (std::vector<std::size_t>{0, 1}));
}
