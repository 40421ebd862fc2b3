// What the sales browser and the stock window hand to the issuing windows,
// the numbers they propose, and the notes the builds make of a sale.
#include "BuildSettings.h"
#include "books/FiscalNotes.h"
#include "data/Session.h"
#include "nfe/issuing/InvoiceHandOff.h"
#include "nfe/issuing/MunicipalitySearch.h"
#include "nfe/issuing/NfceBuild.h"
#include "nfe/issuing/NfeBuild.h"
#include "nfe/issuing/NfeIssue.h"
#include "nfe/issuing/NoteIcms.h"
#include "nfe/issuing/NoteNumbers.h"
#include "nfe/services/component/NotaFiscal.h"
#include "platform/core/AppError.h"
#include "platform/core/ConversionError.h"
#include "platform/locale/Clock.h"
#include "tests/nfe/issuing/IssuingFixture.h"
#include "tests/nfe/services/component/ComponentSamples.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/SetUpScript.h"
#include "tests/support/TestDatabase.h"

#include <QTemporaryDir>

using namespace qv;
using namespace qv::nfe;
using qv::test::ScriptedDialogs;

namespace {

class HandOff : public ::testing::Test, public samples::ShopDatabase {
protected:
    void SetUp() override {
        Clock::setFixed(QDateTime(QDate(2026, 1, 15), QTime(10, 0)));
        // The suppliers 20 and 21 beside the clients of those codes: a
        // person in Rio de Janeiro and a company in the shop's state.
        run(QStringLiteral("DELETE FROM fornecedores"));
        run(QStringLiteral(
            "INSERT INTO fornecedores (codigo, tipo, cnpj, ie, cpf, nome, endereco, bairro, "
            "cidade, estado, cep, fone1) VALUES "
            "(20, 'F', '', '', '52998224725', 'JOSÉ FORNECEDOR', 'RUA C', 'CENTRO', 'RIO DE "
            "JANEIRO', 'RJ', '20040002', '2133335555'), "
            "(21, 'J', '11444777000161', '110042490114', '', 'LENTES BRASIL LTDA', 'AV D', "
            "'VILA', 'SANTA BARBARA D''OESTE', 'SP', '13450000', '1934446666')"));
    }
    void TearDown() override { Clock::reset(); }
    int nextNfe() { return NoteNumbers::nextNfe(connection()); }
};

TEST_F(HandOff, TheSalesNfeOfAClientInAnotherState) {
    run(QStringLiteral("INSERT INTO venda (vendaI, formapagto, cliente, total, fechada, data, nf) "
                       "VALUES ('V1', 'FD', 20, 100, 'S', '2026-01-15', NULL), "
                       "('V0', 'AV', 21, 10, 'S', '2026-01-10', 57)"));
    run(QStringLiteral("INSERT INTO docreceber (cliente, tipo, doc, emissao, vencto, valor, "
                       "liquido) VALUES (20, 'FD', 'V1', '2026-01-15', '2026-02-14', 100, 100)"));
    const IssuingFields f = InvoiceHandOff::saleNfe(connection(), QStringLiteral("V1"));
    EXPECT_EQ(f.rbCRT, 0);
    EXPECT_EQ(f.edtEmitRazao, QStringLiteral("OTICA QUORVIN LTDA"));
    EXPECT_EQ(f.edtEmitCidade, QStringLiteral("SAO PAULO"));
    EXPECT_EQ(f.edtEmitFone, QStringLiteral("1133334444"));
    EXPECT_EQ(f.edtDestRazao, QStringLiteral("JOAO DA SILVA"));
    EXPECT_EQ(f.edtDestUF, QStringLiteral("RJ"));
    EXPECT_EQ(f.edCfop, QStringLiteral("6102"));
    EXPECT_EQ(f.edNatureza, QStringLiteral("VENDA DE MERCADORIA FORA DO ESTADO"));
    EXPECT_EQ(f.cbPagamento, QStringLiteral("1 - À prazo"));
    EXPECT_EQ(f.edNota, QStringLiteral("58"));
    EXPECT_EQ(f.edValorNota, QStringLiteral("100,00"));
    EXPECT_EQ(f.edBaseIcms, QStringLiteral("100,00"));
    EXPECT_EQ(f.edValorIcms, QStringLiteral("18,00"));
    EXPECT_EQ(f.edAliquota, QStringLiteral("18,00"));
    EXPECT_EQ(f.edvlrliqfatura, QStringLiteral("100,00"));
    EXPECT_EQ(f.edvenctofatura, QStringLiteral("14/02/2026"));
    EXPECT_EQ(f.ednrfatura, QStringLiteral("58"));
    EXPECT_EQ(f.cliente, 20);
    EXPECT_EQ(f.edtEmitNumero, QStringLiteral("100"));
    // A sale that has its number keeps it.
    EXPECT_EQ(InvoiceHandOff::saleNfe(connection(), QStringLiteral("V0")).edNota,
              QStringLiteral("57"));
    // A shop without a street number ("S/N" in its settings file) stores none.
    run(QStringLiteral("UPDATE parametros SET numero = NULL"));
    EXPECT_EQ(InvoiceHandOff::saleNfe(connection(), QStringLiteral("V0")).edtEmitNumero,
              QStringLiteral("S/N"));
    run(QStringLiteral("UPDATE parametros SET numero = 100"));
}

TEST_F(HandOff, TheStockNfeOfACompanyInTheShopsState) {
    run(QStringLiteral("UPDATE parametros SET CRT = '1'"));
    run(QStringLiteral("INSERT INTO movestoque (documento, favorecido, produto, data, TipoMov, "
                       "qtd, VlrUnit, VlrTotal) VALUES "
                       "('D1', 21, 101, '2026-01-15', 'SD', 1, 40, 40), "
                       "('D1', 21, 102, '2026-01-15', 'SD', 1, 2.5, 2.5)"));
    const IssuingFields f =
        InvoiceHandOff::stockNfe(connection(), QStringLiteral("D1"),
                                 QStringLiteral("SD - SAÍDA POR DEVOLUÇÃO"), QStringLiteral("21"));
    EXPECT_EQ(f.edCfop, QStringLiteral("5202"));
    EXPECT_EQ(f.edNatureza, QStringLiteral("DEVOLUCAO DE COMPRA PARA COMERCIALIZACAO"));
    EXPECT_EQ(f.cbtipo, 1);
    EXPECT_EQ(f.lbtipo, QStringLiteral("SD"));
    EXPECT_EQ(f.edtDestIE, QStringLiteral("110042490114"));
    EXPECT_EQ(f.edtDestCodCidade, QStringLiteral("3545803"));
    EXPECT_EQ(f.cbPagamento, QStringLiteral("2 - Outros"));
    EXPECT_EQ(f.edValorNota, QStringLiteral("42,50"));
    EXPECT_EQ(f.edBaseIcms, QStringLiteral("0,00"));
    EXPECT_EQ(f.edValorIcms, QStringLiteral("0,00"));
    EXPECT_EQ(f.edAliquota, QStringLiteral("0"));
    EXPECT_EQ(f.edNota, QStringLiteral("1"));
    EXPECT_EQ(f.cliente, 21);
    for (const char* code : {"", "2x", "99"})
        EXPECT_THROW(InvoiceHandOff::stockNfe(connection(), QStringLiteral("D1"),
                                              QStringLiteral("SD"), QLatin1String(code)),
                     AppError)
            << code;
}

// Each stock document's note is proposed as what it is, in the shop's
// state and to another one: a return to a supplier, a bonus, a
// consignment, a return of a sale coming in; the shop's own nature for the
// code when its table has one. Every kind's proposal, as the NF-e window
// shows it, is one the window's check of the code against the purpose
// takes: the returns with the purpose of a return and the key of the note
// returned asked for, the others with a normal purpose.
TEST_F(HandOff, EachStockDocumentIsProposedWithTheOperationItIs) {
    run(QStringLiteral("INSERT INTO cfop (codigo, descricao) VALUES "
                       "('6202', 'DEVOLUÇÃO DE COMPRA FORA DO ESTADO')"));
    // Suppliers no client shares a code with, in the shop's state (40) and
    // in another (41): an entry of any kind is addressed to them.
    run(QStringLiteral(
        "INSERT INTO fornecedores (codigo, tipo, cnpj, ie, cpf, nome, endereco, bairro, cidade, "
        "estado, cep) VALUES "
        "(40, 'J', '11444777000161', '110042490114', '', 'LENTES SP LTDA', 'AV D', 'VILA', "
        "'SAO PAULO', 'SP', '01001000'), "
        "(41, 'F', '', '', '52998224725', 'JOSE DO RIO', 'RUA C', 'CENTRO', 'RIO DE JANEIRO', "
        "'RJ', '20040002')"));
    const struct {
        const char* tipo;
        const char* party;
        const char* cfop;
        const char* nature; // nullptr: not looked at
        int cbtipo;
        bool isReturn;
    } cases[] = {
        {"SV - SAÍDA POR VENDA", "21", "5102", "VENDA DE MERCADORIA NO ESTADO", 1, false},
        {"SC - SAÍDA POR CONSUMO", "21", "5949", nullptr, 1, false},
        {"SE - SAÍDA POR EMPRÉSTIMO", "21", "5949", nullptr, 1, false},
        {"SD - SAÍDA POR DEVOLUÇÃO", "21", "5202", "DEVOLUCAO DE COMPRA PARA COMERCIALIZACAO", 1,
         true},
        {"SD - SAÍDA POR DEVOLUÇÃO", "20", "6202", "DEVOLUÇÃO DE COMPRA FORA DO ESTADO", 1, true},
        {"SA - SAÍDA POR ACERTO", "21", "5949", nullptr, 1, false},
        {"SB - SAÍDA POR BONIFICAÇÃO", "21", "5910", "REMESSA EM BONIFICACAO", 1, false},
        {"SN - SAÍDA POR CONSIGNAÇÃO", "20", "6917", "REMESSA EM CONSIGNACAO", 1, false},
        {"SR - SAÍDA POR AVARIA", "21", "5927", nullptr, 1, false},
        {"SP - SAÍDA POR PATROCINIO", "21", "5910", nullptr, 1, false},
        {"SG - SAÍDA POR DEGUSTAÇÃO", "21", "5911", nullptr, 1, false},
        {"SF - SAÍDA POR FILIAL", "21", "5152", "TRANSFERENCIA PARA FILIAL", 1, false},
        {"SO - SAÍDA DIVERSOS", "21", "5949", nullptr, 1, false},
        {"EA - ENTRADA POR ACERTO", "40", "1949", nullptr, 0, false},
        {"EC - ENTRADA POR COMPRA", "40", "1102", "COMPRA PARA COMERCIALIZACAO", 0, false},
        {"EE - ENTRADA POR EMPRÉSTIMO", "40", "1949", nullptr, 0, false},
        {"EF - ENTRADA POR FILIAL", "41", "2152", nullptr, 0, false},
        {"ED - ENTRADA POR DEVOLUÇÃO", "40", "1202", "DEVOLUCAO DE VENDA", 0, true},
        {"ER - ENTRADA POR AVARIA", "40", "1949", nullptr, 0, false},
        {"EN - ENTRADA POR DEV/CONSIGNAÇÃO", "40", "1918",
         "DEVOLUCAO DE MERCADORIA REMETIDA EM CONSIGNACAO", 0, true},
        {"EN - ENTRADA POR DEV/CONSIGNAÇÃO", "41", "2918", nullptr, 0, true},
        {"EZ - ENTRADA POR COMPOSIÇÃO", "40", "1949", nullptr, 0, false},
        {"EO - ENTRADA DIVERSOS", "40", "1949", nullptr, 0, false},
        {"TL - TRANSFERENCIA ENTRE LOCAIS", "21", "5102", nullptr, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.tipo) + " / " + c.party);
        IssuingFields f = InvoiceHandOff::stockNfe(
            connection(), QStringLiteral("D1"), QString::fromUtf8(c.tipo), QLatin1String(c.party));
        EXPECT_EQ(f.edCfop, QLatin1String(c.cfop));
        if (c.nature) {
            EXPECT_EQ(f.edNatureza, QString::fromUtf8(c.nature));
        }
        EXPECT_EQ(f.cbtipo, c.cbtipo);
        if (c.tipo[0] == 'E') {
            EXPECT_TRUE(f.edtDestRazao == QLatin1String("LENTES SP LTDA") ||
                        f.edtDestRazao == QLatin1String("JOSE DO RIO"))
                << "addressed to the supplier: " << f.edtDestRazao.toStdString();
        }
        // What the window makes of the proposal when it shows it.
        NfeBuild::FormShow(connection(), f);
        EXPECT_EQ(f.returnPurpose(), c.isReturn);
        EXPECT_EQ(f.isReturn(), c.isReturn) << "the key of the note returned is asked for";
        EXPECT_EQ(NfeIssue::cfopProblem(f), QString());
    }
}

// An entry document's note goes to the supplier whose code the stock
// window took for it, never to the client of that code: a company by its
// CNPJ and state registration, a person by its CPF, with its address. A
// code naming no party of the document's kind is refused naming which.
TEST_F(HandOff, AnEntryDocumentsNoteGoesToItsSupplier) {
    run(QStringLiteral("INSERT INTO clientes (codigo, tipo, cpf, nome, cidade, estado) VALUES "
                       "(12, 'F', '11144477735', 'MARIA CLIENTE', 'SÃO PAULO', 'SP')"));
    const IssuingFields company =
        InvoiceHandOff::stockNfe(connection(), QStringLiteral("D1"),
                                 QStringLiteral("EC - ENTRADA POR COMPRA"), QStringLiteral("21"));
    EXPECT_EQ(company.edtDestCNPJ, QStringLiteral("11444777000161"));
    EXPECT_EQ(company.edtDestIE, QStringLiteral("110042490114"));
    EXPECT_EQ(company.edtDestRazao, QStringLiteral("LENTES BRASIL LTDA"));
    EXPECT_EQ(company.edtDestFone, QStringLiteral("1934446666"));
    EXPECT_EQ(company.edtDestLogradouro, QStringLiteral("AV D"));
    EXPECT_EQ(company.edtDestCodCidade, QStringLiteral("3545803"));
    EXPECT_EQ(company.edtDestUF, QStringLiteral("SP"));
    EXPECT_EQ(company.cliente, 21);
    const IssuingFields person =
        InvoiceHandOff::stockNfe(connection(), QStringLiteral("D1"),
                                 QStringLiteral("EA - ENTRADA POR ACERTO"), QStringLiteral("20"));
    EXPECT_EQ(person.edtDestCNPJ, QStringLiteral("52998224725"));
    EXPECT_EQ(person.edtDestIE, QString());
    EXPECT_EQ(person.edtDestRazao, QStringLiteral("JOSE FORNECEDOR"));
    EXPECT_EQ(person.edtDestUF, QStringLiteral("RJ"));
    EXPECT_EQ(person.edCfop, QStringLiteral("2949"));

    const struct {
        const char* tipo;
        const char* party;
        const char* told;
    } refused[] = {
        {"EC", "12", "Fornecedor não Localizado"}, // a client's code only
        {"EC", "x", "Fornecedor não Localizado"},
        {"SD", "99", "Cliente não Localizado"},
    };
    for (const auto& r : refused) {
        QString told;
        try {
            InvoiceHandOff::stockNfe(connection(), QStringLiteral("D1"), QLatin1String(r.tipo),
                                     QLatin1String(r.party));
        } catch (const AppError& e) {
            told = e.message();
        }
        EXPECT_EQ(told, QString::fromUtf8(r.told)) << r.tipo << " " << r.party;
    }
}

TEST_F(HandOff, OneNextNumberForSalesAndStockComparedAsNumbers) {
    EXPECT_EQ(nextNfe(), 1);
    run(QStringLiteral("INSERT INTO nf (documento, favorecido, tipo, serie) VALUES "
                       "('9', 1, 'S', '1'), ('10', 1, 'S', '1'), ('950', 2, 'E', '1'), "
                       "('A77', 1, 'S', '1'), ('500', 1, 'S', '2')"));
    // Text order would take "9" and propose 10 again; a supplier's entry
    // note is of the supplier's numbering.
    EXPECT_EQ(nextNfe(), 11);
    // An entry note the shop issued took its number from the shop's series.
    run(QStringLiteral("INSERT INTO nf (documento, favorecido, tipo, serie, chaveNfe) VALUES "
                       "('12', 2, 'E', '1', '35260111222333000181550010000000121000000127')"));
    EXPECT_EQ(nextNfe(), 13);
    run(QStringLiteral("INSERT INTO venda (vendaI, formapagto, cliente, total, fechada, nf) "
                       "VALUES ('V9', 'AV', 20, 1, 'S', 57)"));
    EXPECT_EQ(nextNfe(), 58);
}

// A shop's register and sales made before the numbers and series were kept
// beside them, and one made when they were kept for its exit notes alone:
// the set-up, run again on it (twice), keeps every row, gives each numbered
// sale the series of the note issued for it with that number (series 1
// when none was), and the next number of each series and the check of a
// note's model, series and number under another key are what they were,
// with the entry notes the shop issued among them.
TEST(NoteNumbersSetUp, AnExistingShopKeepsItsNumbersPerSeries) {
    const QString drop = QStringLiteral(
        "ALTER TABLE nf DROP INDEX ix_nf_chave_numero, DROP INDEX ix_nf_propria, DROP COLUMN "
        "chave_numero, DROP COLUMN propria_serie, DROP COLUMN propria_numero");
    const QStringList before[] = {
        {drop},
        {drop,
         QStringLiteral(
             "ALTER TABLE nf ADD COLUMN chave_numero VARCHAR(28) AS (IF(tipo = 'S' AND "
             "CHAR_LENGTH(chaveNfe) = 44, SUBSTRING(chaveNfe, 7, 28), NULL)) PERSISTENT, "
             "ADD COLUMN saida_serie INT UNSIGNED AS (IF(tipo = 'S' AND documento REGEXP "
             "'^[0-9]{1,9}$', IF(serie REGEXP '^[0-9]{1,9}$', CAST(serie AS UNSIGNED), "
             "IF(IFNULL(serie, '') = '', 1, NULL)), NULL)) PERSISTENT, ADD COLUMN saida_numero "
             "INT UNSIGNED AS (IF(tipo = 'S' AND documento REGEXP '^[0-9]{1,9}$', "
             "CAST(documento AS UNSIGNED), NULL)) PERSISTENT, ADD INDEX ix_nf_chave_numero "
             "(chave_numero), ADD INDEX ix_nf_saida (saida_serie, saida_numero)")},
    };
    for (const QStringList& older : before) {
        SCOPED_TRACE(older.size() == 1 ? "no numbers kept" : "the exit notes' numbers kept");
        test::TestDatabase scratch;
        Connection c;
        c.setSettings(scratch.settings());
        test::AsAnEarlierVersionLeftIt(c, test::EarlierMarks::None);
        for (const QString& statement : older)
            c.run(statement);
        c.run(QStringLiteral("ALTER TABLE venda DROP INDEX ix_venda_nf_serie, DROP COLUMN "
                             "nf_serie"));
        const QString seven = QStringLiteral("3526011122233300018155002000000007100000007");
        const QString entry = QStringLiteral("3526011122233300018155003000000012100000012");
        c.run(QStringLiteral("INSERT INTO nf (documento, favorecido, tipo, serie, chaveNfe) "
                             "VALUES ('30', 20, 'S', '', NULL), ('7', 20, 'S', '2', ?), "
                             "('99', 20, 'E', '1', NULL), ('A120', 20, 'S', '1', NULL), "
                             "('12', 20, 'E', '3', ?)"),
              {seven + QLatin1Char('3'), entry + QLatin1Char('1')});
        c.run(QStringLiteral("INSERT INTO venda (vendaI, formapagto, cliente, total, fechada, "
                             "nf) VALUES ('V1', 'AV', 20, 1, 'S', 40), ('V2', 'AV', 20, 1, 'S', "
                             "90), ('V3', 'AV', 20, 1, 'S', NULL)"));
        // Sale V2's 90 went out in series 2, after a refused try of 90 in
        // series 5 (the latest note of the sale's number tells); another
        // document's note of series 2 numbered 40 leaves sale V1's 40 in
        // series 1.
        c.run(QStringLiteral("INSERT INTO nfe_emissao (modelo, serie, numero, documento, "
                             "situacao) VALUES (55, 5, 90, 'V2', 'rejeitada'), (55, 2, 90, "
                             "'V2', 'autorizada'), (55, 2, 40, 'V5', 'rejeitada')"));
        const QString schema =
            QString::fromLatin1(qv::build::kSourceDir) + QStringLiteral("/data/sql/schema.sql");
        for (int run = 0; run < 2; ++run) {
            scratch.load(schema);
            c.close();
            EXPECT_EQ(c.scalar(QStringLiteral("SELECT GROUP_CONCAT(CONCAT_WS(':', vendaI, nf, "
                                              "nf_serie) ORDER BY vendaI) FROM venda"))
                          .toString(),
                      QStringLiteral("V1:40:1,V2:90:2,V3"));
            EXPECT_EQ(c.scalar(QStringLiteral("SELECT COUNT(*) FROM nf")).toInt(), 5);
            EXPECT_EQ(QStringLiteral("%1/%2/%3/%4")
                          .arg(NoteNumbers::nextNfe(c, 1))
                          .arg(NoteNumbers::nextNfe(c, 2))
                          .arg(NoteNumbers::nextNfe(c, 3))
                          .arg(NoteNumbers::nextNfe(c, 4)),
                      QStringLiteral("41/91/13/1"));
        }
        FiscalNote again;
        again.documento = QStringLiteral("7");
        again.favorecido = 21;
        again.serie = QStringLiteral("2");
        again.chaveNfe = seven + QLatin1Char('4');
        EXPECT_THROW(FiscalNotes::registerIssued(c, again), AppError)
            << "note 7 of series 2 is registered under another key";
        FiscalNote afterTheEntry = again;
        afterTheEntry.documento = QStringLiteral("12");
        afterTheEntry.serie = QStringLiteral("3");
        afterTheEntry.chaveNfe = entry + QLatin1Char('2');
        EXPECT_THROW(FiscalNotes::registerIssued(c, afterTheEntry), AppError)
            << "the entry note 12 of series 3 holds its number";
        FiscalNote next = again;
        next.documento = QStringLiteral("91");
        next.chaveNfe =
            QStringLiteral("3526011122233300018155002000000091100000091") + QLatin1Char('5');
        EXPECT_TRUE(FiscalNotes::registerIssued(c, next));
        EXPECT_EQ(NoteNumbers::nextNfe(c, 2), 92);
        EXPECT_EQ(c.scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.COLUMNS "
                                          "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = "
                                          "'nf' AND COLUMN_NAME LIKE 'saida%'"))
                      .toInt(),
                  0);
    }
}

TEST_F(HandOff, AMunicipalityIsFoundByItsNameAsItIs) {
    EXPECT_EQ(MunicipalitySearch::codeOf(connection(), QStringLiteral("SANTA BARBARA D'OESTE"),
                                         QStringLiteral("SP")),
              QStringLiteral("3545803"));
    EXPECT_EQ(MunicipalitySearch::codeOf(connection(), QStringLiteral("SANTA BARBARA D'OESTE"),
                                         QStringLiteral("RJ")),
              QString());
}

TEST_F(HandOff, TheNfceAsksTheConsumerAndTheNumberAndAuditsBeforeSending) {
    SaleV000123();
    ScriptedDialogs dialogs;
    // Filtered by client: the CPF is asked; then the number (cancelled).
    dialogs.answerInput(QStringLiteral("12345678909"));
    dialogs.answerInput(std::nullopt);
    std::optional<IssuingFields> f = InvoiceHandOff::saleNfce(
        *db, QStringLiteral("V000123"), QStringLiteral("20"), QStringLiteral("QUORVIN"));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->edtDestCNPJ, QStringLiteral("12345678909"));
    EXPECT_EQ(f->edtDestRazao, QStringLiteral("JOAO DA SILVA"));
    EXPECT_EQ(f->edtDestCidade, QStringLiteral("SAO PAULO"));
    EXPECT_EQ(f->edtDestCodCidade, QStringLiteral("3550308"));
    EXPECT_EQ(f->edNota, QStringLiteral("42"));
    EXPECT_EQ(f->edValorNota, QStringLiteral("80,00"));
    EXPECT_EQ(f->cbPagamento, QStringLiteral("0 - À vista"));
    EXPECT_EQ(dialogs.asked().at(1).defaultText, QStringLiteral("42"));
    QSqlQuery audit = run(
        QStringLiteral("SELECT rotina, operacao, historico, favorecido, valor, obs FROM rastro"));
    ASSERT_TRUE(audit.next());
    EXPECT_EQ(audit.value(2).toString(), QStringLiteral("VENDA - V000123"));
    EXPECT_EQ(audit.value(3).toInt(), 20);
    EXPECT_EQ(audit.value(4).toDouble(), 80.0);
    EXPECT_EQ(audit.value(5).toString(), QStringLiteral("000000042"));

    // A number that is no number stops before the audit row.
    dialogs.answerInput(QStringLiteral("4x"));
    EXPECT_THROW(InvoiceHandOff::saleNfce(*db, QStringLiteral("V000123"), QString(),
                                          QStringLiteral("QUORVIN")),
                 ConversionError);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM rastro")).toInt(), 1);
}

// A salesperson registered without a nickname leaves the operator's name
// empty at the counter: "Enviar NFC-e" goes on, its audit row naming the
// user who logged in.
TEST_F(HandOff, ASalespersonWithoutANicknameStillSendsTheNfce) {
    SaleV000123();
    session().logIn(QStringLiteral("CAIXA"));
    session().setUserName(QString());
    ScriptedDialogs dialogs;
    dialogs.answerInput(QStringLiteral("12345678909"));
    dialogs.answerInput(std::nullopt);
    EXPECT_TRUE(InvoiceHandOff::saleNfce(*db, QStringLiteral("V000123"), QStringLiteral("20"),
                                         QStringLiteral("QUORVIN")));
    EXPECT_EQ(scalar(QStringLiteral("SELECT operador FROM rastro")).toString(),
              QStringLiteral("CAIXA"));
    session().reset();
}

// A sale whose NFC-e is authorised: "Enviar NFC-e" says so before it asks
// for a consumer or proposes a number, and writes nothing.
TEST_F(HandOff, AnAuthorisedNfceIsToldBeforeAnyNumberIsProposed) {
    SaleV000123();
    run(QStringLiteral("INSERT INTO nfe_emissao (modelo, serie, numero, documento, tipomov, "
                       "chave, situacao, protocolo) VALUES (65, 1, 42, 'V000123', 'SV', "
                       "'35260111222333000181650010000000421246813570', 'autorizada', "
                       "'135240000012345')"));
    ScriptedDialogs dialogs;
    dialogs.answer(DialogResult::Ok);
    EXPECT_FALSE(InvoiceHandOff::saleNfce(*db, QStringLiteral("V000123"), QStringLiteral("20"),
                                          QStringLiteral("QUORVIN")));
    EXPECT_TRUE(dialogs.asked().empty()) << "no box was shown";
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("A NFC-e 42 (série 1, chave "
                                         "35260111222333000181650010000000421246813570) deste "
                                         "documento já foi autorizada (protocolo "
                                         "135240000012345): nada foi enviado.")});
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM rastro")).toInt(), 0);
}

class Build : public HandOff {
protected:
    void SetUp() override {
        HandOff::SetUp();
        component = samples::MakeComponent(dir.path(), TqvModeloDF::moNFCe);
    }
    void TearDown() override {
        component.reset();
        qv::SetDataFolder(QString());
        HandOff::TearDown();
    }
    IssuingFields nfceFields() {
        SaleV000123();
        ScriptedDialogs dialogs;
        dialogs.answerInput(QStringLiteral("42"));
        return *InvoiceHandOff::saleNfce(*db, QStringLiteral("V000123"), QString(),
                                         QStringLiteral("QUORVIN"));
    }
    QTemporaryDir dir;
    std::unique_ptr<TQvNFe> component;
};

TEST_F(Build, TheNfcePaysWhatTheSaleWasClosedWithAndCarriesTheItemsIcms) {
    IssuingFields f = nfceFields();
    f.edAliquota = QStringLiteral("10");
    const TNFe& n =
        NfceBuild::BuildNfce(connection(), *component, f, samples::PinnedOptions()).Document;
    ASSERT_EQ(n.pag.Count(), 2);
    EXPECT_EQ(n.pag[0].tPag, TqvTPag::fpCartaoCredito);
    EXPECT_EQ(n.pag[0].vPag, Fixed4(50));
    EXPECT_EQ(n.pag[1].tPag, TqvTPag::fpDinheiro);
    EXPECT_EQ(n.pag[1].vPag, Fixed4(30));
    EXPECT_EQ(n.total.ICMSTot.vNF, Fixed4(80));
    // Unidentified consumer: no CPF, so the writer leaves dest out.
    EXPECT_TRUE(n.dest.CNPJ_CPF.isEmpty());
    ASSERT_EQ(n.det.Count(), 2);
    EXPECT_EQ(n.det[1].prod.vUnCom, 15.0);
    EXPECT_EQ(n.det[0].imposto.ICMS.vICMS, Fixed4(5));
    EXPECT_EQ(n.det[1].imposto.ICMS.vICMS, Fixed4(3));
    EXPECT_EQ(n.total.ICMSTot.vBC, Fixed4(80));
    EXPECT_EQ(n.total.ICMSTot.vICMS, Fixed4(8));
    EXPECT_EQ(n.autXML[0].CNPJ_CPF, samples::kOutsideCnpj);
    EXPECT_EQ(n.ide.cNF, 24681357);
    // The window's typed item fields do not count: at 0 % there is no ICMS.
    component->NotasFiscais.Clear();
    f.edAliquota = QStringLiteral("0");
    const TNFe& zero = NfceBuild::BuildNfce(connection(), *component, f).Document;
    EXPECT_TRUE(zero.total.ICMSTot.vICMS.IsZero());
    EXPECT_TRUE(zero.det[0].imposto.ICMS.vICMS.IsZero());
}

TEST_F(Build, ASaleWithoutClosedRowsPaysTheTotalInCash) {
    IssuingFields f = nfceFields();
    run(QStringLiteral("UPDATE venda SET fechada = 'N'"));
    const TNFe& n = NfceBuild::BuildNfce(connection(), *component, f).Document;
    ASSERT_EQ(n.pag.Count(), 1);
    EXPECT_EQ(n.pag[0].tPag, TqvTPag::fpDinheiro);
    EXPECT_EQ(n.pag[0].vPag, Fixed4(80));
}

TEST_F(Build, AZeroQuantityStopsWithAMessage) {
    IssuingFields f = nfceFields();
    run(QStringLiteral("UPDATE movestoque SET qtd = 0 WHERE produto = 102"));
    try {
        NfceBuild::BuildNfce(connection(), *component, f);
        FAIL() << "built";
    } catch (const AppError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Quantidade zero"))) << e.what();
    }
}

// A note whose document has no item of a value is refused by the build in
// words, not by its schema; a sale of 0,00 by the hand-offs themselves,
// before the NFC-e's boxes and audit row.
TEST_F(Build, ANoteOfNoItemOfValueIsRefusedInWords) {
    const IssuingFields f = nfceFields();
    run(QStringLiteral("UPDATE movestoque SET VlrTotal = 0"));
    try {
        NfceBuild::BuildNfce(connection(), *component, f);
        ADD_FAILURE() << "built";
    } catch (const AppError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("O documento V000123 não tem item de valor acima de "
                                              "zero, e a nota leva só itens com valor: nada foi "
                                              "montado nem enviado."));
    }

    run(QStringLiteral("UPDATE venda SET total = 0, desconto = subtotal"));
    const auto refusal = [](const char* model) {
        return QStringLiteral("A venda V000123 tem valor 0,00: a %1 leva só itens de valor acima "
                              "de zero, e nenhum item desta venda tem valor. Nada foi montado nem "
                              "enviado.")
            .arg(QLatin1String(model));
    };
    ScriptedDialogs dialogs;
    try {
        InvoiceHandOff::saleNfe(connection(), QStringLiteral("V000123"));
        ADD_FAILURE() << "NF-e handed off";
    } catch (const AppError& e) {
        EXPECT_EQ(e.message(), refusal("NF-e"));
    }
    try {
        InvoiceHandOff::saleNfce(*db, QStringLiteral("V000123"), QStringLiteral("20"),
                                 QStringLiteral("QUORVIN"));
        ADD_FAILURE() << "NFC-e handed off";
    } catch (const AppError& e) {
        EXPECT_EQ(e.message(), refusal("NFC-e"));
    }
    EXPECT_TRUE(dialogs.asked().empty());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM rastro")).toInt(), 1)
        << "the first NFC-e's row alone";
}

TEST_F(Build, TheNfeHeaderIcmsIsTheSumOfItsItems) {
    run(QStringLiteral("UPDATE produtos SET redicms = 61.11 WHERE codigo = 101"));
    run(QStringLiteral("INSERT INTO movestoque (documento, favorecido, produto, data, TipoMov, "
                       "qtd, VlrUnit, VlrTotal) VALUES "
                       "('D2', 21, 101, '2026-01-15', 'SV', 1, 100, 100), "
                       "('D2', 21, 102, '2026-01-15', 'SV', 1, 12.35, 12.35)"));
    IssuingFields f = InvoiceHandOff::stockNfe(connection(), QStringLiteral("D2"),
                                               QStringLiteral("SV"), QStringLiteral("21"));
    NfeBuild::FormShow(connection(), f);
    // What the window shows of the items the hand-off read.
    ASSERT_TRUE(f.itens);
    const NoteIcms::Shown shown = NoteIcms::of(*f.itens, f).shown();
    EXPECT_EQ(shown.baseTotal, QStringLiteral("73,46"));
    EXPECT_EQ(shown.icmsTotal, QStringLiteral("13,22"));
    EXPECT_EQ(f.cbfinalidade, QStringLiteral("1-SAÍDA"));
    const TNFe& n = NfeBuild::BuildNfe(connection(), *component, f).Document;
    EXPECT_EQ(n.det[0].imposto.ICMS.CST, TqvCstIcms::cst20);
    EXPECT_EQ(n.det[0].imposto.ICMS.vICMS, Fixed4(11));
    EXPECT_EQ(n.det[1].imposto.ICMS.vICMS, Fixed4(2.22));
    EXPECT_EQ(n.total.ICMSTot.vBC, Fixed4(73.46));
    EXPECT_EQ(n.total.ICMSTot.vICMS, Fixed4(13.22));
    EXPECT_EQ(n.det[0].prod.vUnCom, 100.0);
    EXPECT_EQ(n.ide.idDest, TqvIdDest::doInterna);
    // "2 - Outros" pays nothing.
    ASSERT_EQ(n.pag.Count(), 1);
    EXPECT_EQ(n.pag[0].tPag, TqvTPag::fpSemPagamento);
    EXPECT_TRUE(n.pag[0].vPag.IsZero());
}

} // namespace
