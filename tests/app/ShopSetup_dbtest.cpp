// The installation: the shop's identity from its settings file into the
// settings row, and the program's paths run by a user that holds exactly
// the program's rights (data/sql/grants.sql) on the test databases.
#include "BuildSettings.h"
#include "app/ShopIdentity.h"
#include "books/FiscalNotes.h"
#include "data/Session.h"
#include "data/ShopParameters.h"
#include "data/Tdm.h"
#include "platform/db/DatabaseError.h"
#include "platform/locale/Clock.h"
#include "receivables/ReceivableSettlement.h"
#include "sales/SaleClosing.h"
#include "sales/SaleItems.h"
#include "sales/SaleOpening.h"
#include "stock/StockEntry.h"
#include "tests/support/TestDatabase.h"
#include "treasury/MonthlyProcessing.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

using namespace qv;
using qv::test::TestDatabase;

namespace {

// Builds the path from the source directory fixed at build time, so the tests do not depend on the
// directory they are started from.
QString sourceFile(const char* relative) {
    return QString::fromLatin1(build::kSourceDir) + QLatin1Char('/') + QLatin1String(relative);
}

// A file that does not open is reported as a failure but the test goes on, with an empty text.
QString readText(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return QString::fromUtf8(f.readAll());
}

// A database of its own, reached through the tests' second account, which
// the set-up gives the program's rights (data/sql/grants.sql) on the test
// databases: the tests make no users of their own.
class LeastRights : public ::testing::Test {
protected:
    // One database serves all the tests of this fixture, so rows written by one test are still
    // there for the next. Each test therefore sets the columns it relies on before it checks them.
    static void SetUpTestSuite() { database = new TestDatabase; }
    static void TearDownTestSuite() {
        delete database;
        database = nullptr;
    }

    void SetUp() override {
        // The paths below work with dates of March 2025; a fixed clock keeps the results the same
        // on whatever day the tests run.
        Clock::setFixed(QDateTime(QDate(2025, 3, 5), QTime(10, 0, 0)));
        // The reset comes first, so nothing of an earlier test's login is left when ADMIN logs in.
        session().reset();
        session().logIn(QStringLiteral("ADMIN"));
        session().setTradeName(QStringLiteral("OTICA CENTRAL"));
        admin = std::make_unique<Tdm>(database->settings());
        // Same server and database as admin; only the account changes, so a failure on this
        // connection and not on the other points to the rights.
        ConnectionSettings limited = database->settings();
        limited.user = QString::fromLatin1(build::kTestAppUser);
        limited.password = test::TestRunPassword(test::TestAccount::Program);
        program = std::make_unique<Tdm>(limited);
        // Code that goes through the global dm rather than a Tdm handed to it must also run with
        // the limited account, or it would escape the test.
        previous = dm;
        dm = program.get();
    }
    void TearDown() override {
        // The program's Tdm is destroyed with the fixture, after this method; dm must stop
        // pointing to it before then.
        dm = previous;
        Clock::reset();
        session().reset();
    }

    // Seeding and checking go through the admin connection, so they neither need the program's
    // rights nor hide that one is absent.
    QSqlQuery run(const QString& sql, const QVariantList& values = {}) {
        return admin->ZConnection1.run(sql, values);
    }
    QVariant scalar(const QString& sql, const QVariantList& values = {}) {
        return admin->ZConnection1.scalar(sql, values);
    }
    // The whole settings row, column by column.
    QVariantList settingsRow() {
        QSqlQuery q = run(QStringLiteral("SELECT * FROM parametros"));
        QVariantList out;
        while (q.next())
            for (int i = 0; i < q.record().count(); ++i)
                out << q.value(i);
        return out;
    }

    static inline TestDatabase* database = nullptr;
    std::unique_ptr<Tdm> admin;   // the tests' own rights, to seed and look
    std::unique_ptr<Tdm> program; // the program's rights
    Tdm* previous = nullptr;
};

// Checks the rights twice: first as the server lists them, then by trying statements that change
// the schema.
TEST_F(LeastRights, TheUserHoldsRowsAndProceduresAndCannotChangeTheSchema) {
    Connection& c = program->ZConnection1;
    QStringList grants;
    // The account asks for its own grants, one per row. In the expected pattern the backslash
    // makes the underscore literal; without it, the underscore in a database grant would stand for
    // any character.
    QSqlQuery q = c.run(QStringLiteral("SHOW GRANTS FOR CURRENT_USER"));
    while (q.next())
        grants << q.value(0).toString();
    // Joined into one text, so the searches below cover all the grants together, whichever row a
    // right is listed in.
    const QString all = grants.join(QLatin1Char('\n'));
    // On the test databases, as the shop's user on the shop's: nothing on
    // the server beyond logging in.
    for (const QString& grant : grants)
        EXPECT_TRUE(grant.startsWith(QLatin1String("GRANT USAGE ON *.* TO")) ||
                    grant.contains(QLatin1String(" ON `qvtest\\_%`.* TO")))
            << grant.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("SELECT, INSERT, UPDATE, DELETE, EXECUTE")))
        << all.toStdString();
    // "CREATE," has its comma so that it finds the plain CREATE right in a list and not longer
    // names such as CREATE VIEW.
    for (const char* right : {"DROP", "ALTER", "CREATE ROUTINE", "TRIGGER", "GRANT OPTION",
                              "CREATE,", "INDEX", "ALL PRIVILEGES"})
        EXPECT_FALSE(all.contains(QLatin1String(right))) << right;
    // Each statement goes through the limited connection and must end in a DatabaseError.
    for (const char* ddl : {"DROP TABLE rastro", "ALTER TABLE rastro ADD x INT",
                            "CREATE TABLE x (i INT)", "DROP PROCEDURE sp_i_movestoque"})
        EXPECT_THROW(c.run(QString::fromLatin1(ddl)), DatabaseError) << ddl;
}

TEST_F(LeastRights, TheExampleShopFileFillsTheSettingsRow) {
    // Values unlike the usual empty or zero ones, in columns the shop file does not own, so that
    // overwriting them would show at the end of the test.
    run(QStringLiteral("UPDATE parametros SET juros1 = 3, pedido = 41, contabanco = '237'"));
    const QString file = sourceFile("data/shop.env");
    ASSERT_EQ(ShopIdentitySetup::applyFile(program->ZConnection1, file), QString());

    // The row holds the file's values, digits without their separators.
    ShopIdentity written;
    // The expected values come from the file through read, not from copies here, so the example
    // can be edited without touching this test.
    ASSERT_EQ(ShopIdentitySetup::read(file, written), QString());
    // read keeps the separators as typed while the row holds digits alone, so the expected side is
    // stripped too: 11.222.333/0001-81 becomes 11222333000181.
    const auto digits = [](QString s) {
        return s.remove(QRegularExpression(QStringLiteral("\\D")));
    };
    // Read by the admin connection, not by the one that wrote the row.
    const ShopSettings row = ShopParameters::read(admin->ZConnection1);
    EXPECT_EQ(row.heading.razaosocial, written.razaosocial);
    EXPECT_EQ(row.heading.fantasia, written.fantasia);
    EXPECT_EQ(row.heading.cnpj, digits(written.cnpj));
    EXPECT_EQ(row.heading.cnpj.size(), 14);
    EXPECT_EQ(row.heading.ie, written.ie);
    EXPECT_EQ(row.heading.endereco, written.endereco);
    // toInt gives 0 for a text that is no number, which is also what the row holds for "S/N".
    EXPECT_EQ(row.heading.numero, written.numero.toInt());
    EXPECT_EQ(row.heading.bairro, written.bairro);
    EXPECT_EQ(row.heading.uf, written.uf);
    EXPECT_EQ(row.heading.cep, digits(written.cep));
    EXPECT_EQ(row.heading.ddd, digits(written.ddd));
    EXPECT_EQ(row.heading.fone1, digits(written.fone1));
    EXPECT_EQ(row.CRT, written.CRT);
    EXPECT_EQ(row.codigo_municipio, written.codigo_municipio);
    EXPECT_FALSE(row.heading.cidade.isEmpty());
    // The columns that belong to other windows and counters stay.
    EXPECT_DOUBLE_EQ(row.juros1, 3);
    EXPECT_EQ(row.contabanco, QStringLiteral("237"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT pedido FROM parametros")).toInt(), 41);
    // Applying the file must change the existing row, not add a second one.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM parametros")).toInt(), 1);
}

TEST_F(LeastRights, AWrongShopFileStopsWithItsMessageAndChangesNothing) {
    const QString good = readText(sourceFile("data/shop.env"));
    // The name, the CNPJ and the state differ from the example file's, so even a partly applied
    // file would change the snapshot taken next.
    run(QStringLiteral("UPDATE parametros SET razaosocial = 'ANTES', cnpj = '', uf = 'MA'"));
    const QVariantList before = settingsRow();
    struct Case {
        const char* key;  // the line replaced
        const char* line; // by this one
        const char* message;
    };
    // Each case breaks one rule. The CNPJ ending in 82 has a wrong last check digit: the first
    // twelve digits call for 81. The next one has 13 digits instead of 14. Municipality 3599999
    // starts with 35, the prefix of SP, yet is not on the list; 2111300 exists but its prefix 21
    // is MA. The row holds MA at that moment, so the message also shows that the code is compared
    // with the file's state and not the stored one. The long trade name has 55 characters.
    const Case cases[] = {
        {"QV_SHOP_CNPJ", "QV_SHOP_CNPJ='11.222.333/0001-82'",
         "CNPJ (QV_SHOP_CNPJ) inválido: os dígitos verificadores de \"11222333000182\" não "
         "conferem."},
        {"QV_SHOP_CNPJ", "QV_SHOP_CNPJ=1122233300018", "CNPJ (QV_SHOP_CNPJ) deve ter 14 dígitos"},
        {"QV_SHOP_CNPJ", "QV_SHOP_CNPJ=", "CNPJ (QV_SHOP_CNPJ) não informado."},
        {"QV_SHOP_UF", "QV_SHOP_UF=XX", "UF (QV_SHOP_UF) \"XX\" não é um dos 27 estados."},
        {"QV_SHOP_CODIGO_MUNICIPIO", "QV_SHOP_CODIGO_MUNICIPIO=3599999",
         "Código IBGE do município (QV_SHOP_CODIGO_MUNICIPIO) \"3599999\" não está na lista"},
        {"QV_SHOP_CODIGO_MUNICIPIO", "QV_SHOP_CODIGO_MUNICIPIO=2111300", "é de MA, não de SP"},
        {"QV_SHOP_CRT", "QV_SHOP_CRT=5", "Regime tributário (QV_SHOP_CRT) deve ser"},
        {"QV_SHOP_FANTASIA",
         "QV_SHOP_FANTASIA='"
         "OTICA COM UM NOME COMPRIDO DEMAIS PARA A COLUNA DA LOJA'",
         "Nome fantasia (QV_SHOP_FANTASIA) passa de 50 caracteres"},
        {"QV_SHOP_FONE", "QV_SHOP_FONE=3333-ABCD", "Telefone (QV_SHOP_FONE) deve ter só dígitos"},
        {"QV_SHOP_IE", "QV_SHOP_INSCRICAO=1", "chave desconhecida \"QV_SHOP_INSCRICAO\""},
    };
    QTemporaryDir dir;
    for (const Case& k : cases) {
        // Every case starts from the untouched example, so the faults do not add up.
        QString text = good;
        // With the multiline option, ^ and $ match at each line's ends and the dot stops at the
        // line break, so exactly the key's line is replaced. If the key were absent the file would
        // stay good, its message would be empty and the check below would fail.
        text.replace(QRegularExpression(QStringLiteral("^%1=.*$").arg(QLatin1String(k.key)),
                                        QRegularExpression::MultilineOption),
                     QString::fromUtf8(k.line));
        const QString path = dir.filePath(QStringLiteral("shop.env"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toUtf8());
        f.close();
        const QString message = ShopIdentitySetup::applyFile(program->ZConnection1, path);
        EXPECT_TRUE(message.contains(QString::fromUtf8(k.message)))
            << k.line << " gave: " << message.toStdString();
        // The snapshot was taken once before the loop, so every refusal is measured against the
        // same row.
        EXPECT_EQ(settingsRow(), before) << k.line;
    }
}

// Runs the main paths one after another on the limited connection; a right absent from the grants
// shows up as a failing step. The order matters: the sale's number and total are used again by the
// issued note, and the monthly processing comes last, over the month the steps before it have
// filled.
TEST_F(LeastRights, TheProgramsPathsRunWithItsRights) {
    // The counters pedido and ultnfce start at 0, which fixes the values 1 and 7 expected further
    // down.
    run(QStringLiteral("UPDATE parametros SET fantasia = 'OTICA CENTRAL', juros1 = 3, multa1 = 2, "
                       "contabanco = '237', contacaixa = 'CX', pedido = 0, ultnfce = 0"));
    // ADMIN is the user SetUp logs in, so the settings changed here are those of the session's own
    // user.
    run(QStringLiteral("UPDATE usuarios SET contasreceber = '5', parametros = '5' WHERE nome = "
                       "'ADMIN'"));
    // Code 5 is the seller of the sale below; code 12 is the one named in the stock entry.
    run(QStringLiteral("INSERT INTO fornecedores (codigo, tipo, nome, apelido, ultvenda, comissao) "
                       "VALUES (5, 'F', 'ANA PAULA', 'ANA', 0, 3), (12, 'J', 'FORNEC LTDA', "
                       "'FORNEC', 0, 0)"));
    // Client 9 makes the purchase and receives the note; client 10 owes the title that is settled
    // in part.
    run(QStringLiteral("INSERT INTO clientes (codigo, tipo, nome, planoconta) VALUES "
                       "(9, 'F', 'MARIA', NULL), (10, 'F', 'JOAO DA SILVA', '31101001'), "
                       "(12, 'F', 'ANA', NULL)"));
    // The card company is itself a row of clientes, and the sale refers to it by its code 9001.
    run(QStringLiteral("INSERT INTO clientes (codigo, tipo, nome, dias, perc) VALUES "
                       "(9001, 'C', 'REDE CARTOES', 30, 2)"));
    // Product 101 starts with 100 in stock for the sale. Product 7 has 10, with UN as its inner
    // unit, CX as its outer one and 12 to the package, which the stock entry needs for its
    // conversion.
    run(QStringLiteral("INSERT INTO produtos (codigo, nome, ativo, venda, estoque, grupo, undint, "
                       "undext, qtdemb, custo, compra) VALUES (101, 'PRODUTO 1', 'S', 11, 100, "
                       "'0101', 'UN', 'UN', 1, 1, 1), (7, 'LENTE A', 'N', 5, 10, '0101', 'UN', "
                       "'CX', 12, 1, 24)"));
    run(QStringLiteral("INSERT INTO contascorrente (conta, descricao) VALUES ('237', 'BRADESCO')"));
    // The settlement below names its account by the text in chave, not by codigo, so the two
    // spellings must agree.
    run(QStringLiteral("INSERT INTO planocontas (codigo, descricao, chave) VALUES "
                       "('311', 'RECEITAS', '3.1.1 RECEITAS'), "
                       "('31101001', 'VENDAS', '3.1.1.01.001 VENDAS')"));

    // A sale closed by card in three instalments.
    const QString vendaI =
        SaleOpening(*program).IniciarVenda({{5, QStringLiteral("ANA")},
                                            QDate(2025, 3, 5),
                                            QStringLiteral("1"),
                                            QStringLiteral("1 - OTICA CENTRAL")});
    // The total is taken from the item just added and carried into the closing and the note, so
    // the three agree without a repeated figure.
    const double total = SaleItems(*program).IncluirItemVenda(vendaI, 1, 101, 2, 11).total;
    SaleClosing::Request sale;
    sale.vendaI = vendaI;
    sale.kind = QStringLiteral("CC");
    sale.kindText = QStringLiteral("CC - CARTAO CREDITO");
    sale.cliente = 9;
    sale.clienteField = QStringLiteral("9");
    sale.cartao = QStringLiteral("9001");
    sale.cartaoNome = QStringLiteral("REDE CARTOES");
    sale.parcelas = 3;
    // There is no discount, so both amounts are the same.
    sale.subtotal = sale.total = total;
    sale.descontoPText = sale.paidText = sale.changeText = QStringLiteral("0,00");
    sale.operador = QStringLiteral("ANA");
    sale.vendedor = 5;
    sale.tradeName = sale.shopName = QStringLiteral("OTICA CENTRAL");
    SaleClosing(*program).FinalizarVenda(sale);
    // Checked through the admin connection, as are the instalments and the stock after it.
    EXPECT_EQ(scalar(QStringLiteral("SELECT fechada FROM venda WHERE vendaI = ?"), {vendaI}),
              QStringLiteral("S"));
    // The instalments' documents begin with the sale's number, hence the LIKE; one row is expected
    // for each of the three.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM docreceber WHERE doc LIKE ?"),
                     {vendaI + QLatin1Char('%')})
                  .toInt(),
              3);
    // 100 in stock less the 2 sold leaves 98.
    EXPECT_DOUBLE_EQ(
        scalar(QStringLiteral("SELECT estoque FROM produtos WHERE codigo = 101")).toDouble(), 98);

    // A receivable settled in part: the rest becomes a new title.
    run(QStringLiteral("INSERT INTO docreceber (cliente, tipo, doc, emissao, vencto, valor, "
                       "liquido, valoratraso) VALUES (10, 'DP', '771', '2025-01-02', "
                       "'2025-03-10', 100, 100, 100)"));
    ReceivableSettlement::Input settle;
    // The settlement finds the title by its cod, which the insert above does not choose, so it is
    // looked up by document.
    settle.cod = scalar(QStringLiteral("SELECT cod FROM docreceber WHERE doc = '771'")).toInt();
    settle.cliente = QStringLiteral("10");
    settle.clienteNome = QStringLiteral("JOAO DA SILVA");
    settle.doc = QStringLiteral("771");
    // The form's texts carry the account's description, not its code 237.
    settle.conta = QStringLiteral("BRADESCO");
    settle.planoconta = QStringLiteral("3.1.1.01.001 VENDAS");
    settle.pgto = QStringLiteral("05/03/2025");
    settle.liquido = QStringLiteral("100,00");
    // 60,00 paid of 100,00 leaves 40,00 open; split asks for that remainder as a title of its own,
    // whose number comes back in newDoc.
    settle.valorpago = QStringLiteral("60,00");
    settle.split = true;
    const auto settled = ReceivableSettlement(*program).settle(settle);
    EXPECT_EQ(settled.outcome, ReceivableSettlement::Outcome::Done);
    EXPECT_FALSE(settled.newDoc.isEmpty());

    // A purchase entered into stock by hand.
    StockEntryTexts entry;
    entry.tipo = QStringLiteral("EC - ENTRADA POR COMPRA");
    entry.data = QStringLiteral("05/03/2025");
    entry.documento = QStringLiteral("NF 55");
    entry.cliente = QStringLiteral("12");
    entry.produto = QStringLiteral("7");
    // The quantity is given in packages: 3 CX of 12 are 36 units, and with the 10 in stock the
    // product reaches 46.
    entry.und = QStringLiteral("CX");
    entry.qtd = QStringLiteral("3");
    entry.unitario = QStringLiteral("24,00");
    // Must agree with the other two texts: 3 times 24,00 is 72,00.
    entry.total = QStringLiteral("72,00");
    // An empty string means the entry was recorded; otherwise it would hold a message.
    EXPECT_EQ(StockEntry(*program).record(entry), QString());
    EXPECT_DOUBLE_EQ(
        scalar(QStringLiteral("SELECT estoque FROM produtos WHERE codigo = 7")).toDouble(), 46);

    // An issued note recorded: the register's exit note, the sale's number
    // and the NFC-e counter, under the counter's row lock.
    Connection& c = program->ZConnection1;
    FiscalNote note;
    note.documento = QStringLiteral("7");
    // The same client as in the sale, and the amount below is the sale's total.
    note.favorecido = 9;
    note.tipo = QStringLiteral("S");
    note.emissao = note.recepcao = QDate(2025, 3, 5);
    note.serie = QStringLiteral("1");
    note.vlrcontabil = total;
    note.chaveNfe = QStringLiteral("35250311222333000181550010000000071000000071");
    EXPECT_TRUE(FiscalNotes::registerIssued(c, note));
    // Ties the sale to the note by its number, a plain update that needs the program's right on
    // venda.
    c.run(QStringLiteral("UPDATE venda SET nf = 7 WHERE vendaI = ?"), {vendaI});
    // Lifts the counter from the seeded 0 to the number of the note just recorded.
    ShopParameters::raiseTo(c, ShopCounter::UltNfce, 7);
    // draw returns the number after the one stored: pedido was seeded with 0, so the first draw
    // gives 1.
    EXPECT_EQ(ShopParameters::draw(c, ShopCounter::Pedido), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM nf WHERE tipo = 'S'")).toInt(), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT ultnfce FROM parametros")).toInt(), 7);

    // The month processed with the chart of accounts.
    const auto month =
        MonthlyProcessing(*program).run({QStringLiteral("3"), QStringLiteral("2025"), true});
    EXPECT_EQ(month.outcome, MonthlyProcessing::Outcome::Done) << month.message.toStdString();
    // The exact number of accounts is left open; it need only be shown that some were processed.
    EXPECT_GT(month.accounts, 0);
}

// The first user is made on a database without any user, once: a set-up
// after the shop renamed or deleted it leaves the users as they are.
TEST(FirstUser, IsMadeOnceAndNeverComesBack) {
    // A database of its own, because the test renames and deletes users that other tests count on.
    TestDatabase db;
    Tdm admin(db.settings());
    // Reads each user as one text with its columns joined by '|'. HEX turns the stored password
    // bytes into printable text, and the order by codigo makes lists comparable.
    const auto users = [&] {
        return test::rowTexts(admin.ZConnection1.run(
            QStringLiteral("SELECT codigo, nome, HEX(senha), usuarios FROM usuarios ORDER BY "
                           "codigo")));
    };
    const QString seed = sourceFile("data/sql/seed.sql");
    // The new database's one user, with the scrambled "ADMIN" and every right.
    ASSERT_EQ(users(), QStringList{QStringLiteral("1|ADMIN|393B433E42|5")});

    admin.ZConnection1.run(QStringLiteral("UPDATE usuarios SET nome = 'GERENTE'"));
    // Loading the seed again must neither bring ADMIN back beside GERENTE nor rename the user.
    db.load(seed);
    EXPECT_EQ(users(), QStringList{QStringLiteral("1|GERENTE|393B433E42|5")});

    // ANA keeps the table from being empty once GERENTE is deleted, so what is tested is that any
    // user at all, not the first one, stops the seed from making ADMIN.
    admin.ZConnection1.run(
        QStringLiteral("INSERT INTO usuarios (nome, senha) VALUES ('ANA', 0x41)"));
    admin.ZConnection1.run(QStringLiteral("DELETE FROM usuarios WHERE nome = 'GERENTE'"));
    // Taken after the changes, since ANA's code is given by the database and is not known here.
    const QStringList before = users();
    db.load(seed);
    EXPECT_EQ(users(), before);

    // With no user left at all, the set-up makes the first one again.
    admin.ZConnection1.run(QStringLiteral("DELETE FROM usuarios"));
    db.load(seed);
    const QStringList fresh = users();
    // Stops the test here if the list is empty, because front() needs an element.
    ASSERT_EQ(fresh.size(), 1);
    // The code is left out of the comparison: after a DELETE the numbering need not start at 1
    // again.
    EXPECT_TRUE(fresh.front().endsWith(QStringLiteral("|ADMIN|393B433E42|5")));
}

} // namespace
