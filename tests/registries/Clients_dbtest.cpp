// The client registry driven through its components.
#include "platform/ui/WindowRegistry.h"
#include "registries/ClientRecords.h"
#include "registries/ClientType.h"
#include "registries/TFrmCadClientes.h"
#include "routines/DocumentNumbers.h"
#include "tests/registries/HttpStub.h"
#include "tests/registries/RegistryFixture.h"
#include "tests/support/GuiHelpers.h"
#include "tests/support/RecordedReports.h"
#include "tests/support/ScriptedDialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

using namespace qv;
using qv::test::ScriptedDialogs;

// Stand-in of the sales browser, whose client filter looks clients up with F10.
class TFrmVenda : public FormBase {
    Q_OBJECT
public:
    // The field is a child of the form, which owns and deletes it.
    TFrmVenda() {
        edcliente = new QLineEdit(this);
        edcliente->setObjectName(QStringLiteral("edcliente"));
        (new QVBoxLayout(this))->addWidget(edcliente);
    }
    QLineEdit* edcliente;
};

namespace {

// Fixture for the client window: clients are put straight into the table or typed in, and the
// tests read the outcome from the widgets, the dialogs and the database.
class ClientsTest : public qv::test::RegistryFixture {
protected:
    // Writes past the window, so no audit entry arises, and returns the code the database gave.
    // LAST_INSERT_ID belongs to the connection, so it must be asked right after the insert. The
    // fixed birth date appears in the window as 17/05/1980.
    int addClient(const QString& nome, const QString& cpf,
                  const QString& tipo = QStringLiteral("F")) {
        run(QStringLiteral("INSERT INTO clientes (tipo, nome, cpf, dtnasc) VALUES (?, ?, ?, "
                           "'1980-05-17')"),
            {tipo, nome, cpf});
        return scalar(QStringLiteral("SELECT LAST_INSERT_ID()")).toInt();
    }
    // Chooses the search field by the name of its radio button, types the text and moves the focus
    // to the grid; no button is pressed. The window must be active, or the focus does not really
    // move.
    void search(TFrmCadClientes& w, const char* option, const QString& text) {
        w.radio(QString::fromLatin1(option))->click();
        w.edpesquisa->setText(text);
        w.DBGrid1->setFocus();
    }
    // The name stands in column 1 of the grid's model.
    QStringList listedNames(TFrmCadClientes& w) {
        QStringList names;
        for (int r = 0; r < w.DBGrid1->model()->rowCount(); ++r)
            names << w.DBGrid1->model()->index(r, 1).data().toString();
        return names;
    }
    // Novo, the document and the name typed, Gravar.
    void insert(TFrmCadClientes& w, const QString& cpf, const QString& nome) {
        // Real key presses are sent, so what the fields do while typing takes part, and the focus
        // leaves the document before the name is typed. Whether the save went through is left to
        // the caller, who must have queued an answer if a message is expected.
        w.btnovo->click();
        QTest::keyClicks(w.edcpf, cpf);
        w.ednome->setFocus();
        QTest::keyClicks(w.ednome, nome);
        w.btgravar->click();
    }
};

// The dotted CPF has 14 characters, as many as a CNPJ has digits, so the type must come from the
// 11 digits and not from the length of the text. An empty document counts as a person.
TEST_F(ClientsTest, TypeComesFromTheDigitsOfTheDocument) {
    EXPECT_EQ(ClientTypeOf(QStringLiteral("123.456.789-09")), QLatin1Char('F'));
    EXPECT_EQ(ClientTypeOf(QStringLiteral("12345678909")), QLatin1Char('F'));
    EXPECT_EQ(ClientTypeOf(QStringLiteral("11222333000181")), QLatin1Char('J'));
    EXPECT_EQ(ClientTypeOf(QString()), QLatin1Char('F'));
}

TEST_F(ClientsTest, InsertedClientWithAQuoteIsFoundAgainAndAudited) {
    // Declared before the window, so that it is there for any message the window raises and is
    // destroyed after it.
    ScriptedDialogs dialogs;
    TFrmCadClientes w;
    ASSERT_TRUE(qv::test::activate(w));
    insert(w, QStringLiteral("123.456.789-09"), QStringLiteral("joana d'arc"));
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    QSqlQuery row = run(QStringLiteral("SELECT codigo, tipo, cpf, dtnasc, cadastro FROM clientes"));
    ASSERT_TRUE(row.next());
    const QString code = row.value(0).toString();
    EXPECT_EQ(row.value(1).toString(), QStringLiteral("F")) << "a CPF typed with dots is a person";
    EXPECT_EQ(row.value(2).toString(), QStringLiteral("123.456.789-09"));
    EXPECT_TRUE(row.value(3).isNull()) << "no birth date is stored as NULL";
    EXPECT_TRUE(row.value(4).toDate().isValid());
    // After the save the window shows the code the database gave, without a new search.
    EXPECT_EQ(w.EdCodigo->text(), code);
    EXPECT_EQ(auditRows(), QStringList{QStringLiteral("CLIENTE/I/JOANA D'ARC/") + code});

    w.btcancelar->click(); // "Sair" in browse mode closes the window
    EXPECT_FALSE(w.isVisible());
    // A second window starts with nothing loaded, so what it lists has been read from the table.
    TFrmCadClientes again;
    ASSERT_TRUE(qv::test::activate(again));
    // The text is the second half of the name, so the search matches inside it, and the apostrophe
    // must reach the database as part of the value instead of ending it.
    search(again, "rbnome", QStringLiteral("D'ARC"));
    EXPECT_EQ(listedNames(again), QStringList{QStringLiteral("JOANA D'ARC")});
    search(again, "rbcpf", QStringLiteral("123.456.789-09"));
    EXPECT_EQ(listedNames(again), QStringList{QStringLiteral("JOANA D'ARC")});
    search(again, "rbcodigo", code);
    EXPECT_EQ(listedNames(again), QStringList{QStringLiteral("JOANA D'ARC")});
}

// After a save, and when a client is shown, the fields show the start of
// their texts: a clerk reads the name from its first letter.
TEST_F(ClientsTest, SavedAndShownNamesReadFromTheirFirstLetter) {
    ScriptedDialogs dialogs;
    TFrmCadClientes w;
    ASSERT_TRUE(qv::test::activate(w));
    EXPECT_EQ(qv::test::outsideScreen(w), QStringList());
    w.btnovo->click();
    QTest::keyClicks(w.edcpf, QStringLiteral("123.456.789-09"));
    w.ednome->setFocus();
    w.ednome->insert(QStringLiteral("maria da conceição souza")); // typed: the cursor at its end
    w.btgravar->click();
    ASSERT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(w.ednome->text(), QStringLiteral("MARIA DA CONCEIÇÃO SOUZA"));
    // Two separate points: the name fits into the field, and the cursor has gone back to the
    // start.
    EXPECT_TRUE(qv::test::showsWhole(*w.ednome));
    EXPECT_EQ(w.ednome->cursorPosition(), 0);

    // A name longer than the field shows its start, never its end alone.
    const QString longName = QStringLiteral("MARIA APARECIDA DA CONCEIÇÃO DOS SANTOS SILVA "
                                            "FERREIRA DE ALBUQUERQUE");
    // 69 characters, one less than the registry accepts, so a name of this length can really
    // occur.
    addClient(longName, QStringLiteral("52998224725"));
    // The client saved above is also a MARIA; the second word leaves only the long name in the
    // list.
    search(w, "rbnome", QStringLiteral("MARIA APARECIDA"));
    // Return on the grid shows the selected client in the fields, as a double click does.
    QTest::keyClick(w.DBGrid1, Qt::Key_Return);
    ASSERT_EQ(w.ednome->text(), longName);
    EXPECT_EQ(w.ednome->cursorPosition(), 0);
}

TEST_F(ClientsTest, CompanyDocumentAndInvalidDocuments) {
    ScriptedDialogs dialogs;
    TFrmCadClientes w;
    ASSERT_TRUE(qv::test::activate(w));
    // 14 digits without punctuation are a company, hence the J stored.
    insert(w, QStringLiteral("11222333000181"), QStringLiteral("LENTES SA"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT tipo FROM clientes")).toString(), QStringLiteral("J"));

    // The first two differ from valid documents only in their last digit: 180 for 181 and 00 for
    // 09. Seven digits fit neither kind and are reported as a CPF.
    const struct {
        const char* document;
        const char* message;
    } refused[] = {{"11222333000180", "CNPJ inválido"},
                   {"123.456.789-00", "C.P.F. inválido"},
                   {"1234567", "C.P.F. inválido"}};
    for (const auto& r : refused) {
        // The texts add up over the passes, so they are emptied for each document to be compared
        // alone. The answer is queued before the save that raises the message.
        dialogs.clear();
        dialogs.answer(DialogResult::Ok);
        insert(w, QString::fromLatin1(r.document), QStringLiteral("OUTRO"));
        EXPECT_EQ(dialogs.texts(), QStringList{QString::fromUtf8(r.message)}) << r.document;
        EXPECT_TRUE(w.btgravar->isEnabled());
        // A refused save stays in edit mode, so it has to be cancelled before the next pass can
        // press Novo.
        w.btcancelar->click();
    }
    // The one row is LENTES SA from the start of the test.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM clientes")).toInt(), 1);
}

TEST_F(ClientsTest, ChangeStoresNoDateAsNullAndARefusedChangeStaysInEditMode) {
    const int code = addClient(QStringLiteral("MARIA"), QStringLiteral("12345678909"));
    ScriptedDialogs dialogs;
    TFrmCadClientes w;
    ASSERT_TRUE(qv::test::activate(w));
    search(w, "rbnome", QStringLiteral("MARIA"));
    // Calls the grid's handler directly, which loads the selected client into the fields.
    w.DBGrid1DblClick();
    EXPECT_EQ(w.medtnasc->text(), QStringLiteral("17/05/1980"));
    w.btalterar->click();
    EXPECT_EQ(QApplication::focusWidget(), w.edcpf);
    w.medtnasc->clear();
    // As a new client these 14 digits would be a company. Here they replace a person's CPF, to
    // show that the type stays F.
    w.edcpf->setText(QStringLiteral("11222333000181"));
    w.btgravar->click();
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    QSqlQuery row = run(QStringLiteral("SELECT dtnasc, tipo FROM clientes"));
    ASSERT_TRUE(row.next());
    EXPECT_TRUE(row.value(0).isNull());
    EXPECT_EQ(row.value(1).toString(), QStringLiteral("F")) << "a change never changes the type";
    // The client was added without the window, so this change makes the only entry.
    EXPECT_EQ(auditRows(), QStringList{QStringLiteral("CLIENTE/A/MARIA/%1").arg(code)});

    // The trigger makes the database itself refuse every UPDATE of the table, which leads the
    // window into its real failure path.
    run(QStringLiteral("CREATE TRIGGER clientes_noupdate BEFORE UPDATE ON clientes "
                       "FOR EACH ROW SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'recusado'"));
    w.btalterar->click();
    w.ednome->setText(QStringLiteral("MARIA JOSE"));
    dialogs.answer(DialogResult::Ok);
    w.btgravar->click();
    // Removed before the checks; left in place it would also refuse the UPDATE that stores the
    // zero date further down.
    run(QStringLiteral("DROP TRIGGER clientes_noupdate"));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Erro ao Atualizar Dados")});
    EXPECT_TRUE(w.btgravar->isEnabled()) << "still editing";
    EXPECT_EQ(w.ednome->text(), QStringLiteral("MARIA JOSE"));
    EXPECT_EQ(auditRows().size(), 1) << "no audit row for the refused change";

    // A zero date stored by older data reads as no date.
    run(QStringLiteral("UPDATE clientes SET dtnasc = '0000-00-00'"));
    // Leaves the edit mode that the refused change kept open, so that the client can be searched
    // and loaded again.
    w.btcancelar->click();
    search(w, "rbnome", QStringLiteral("MARIA"));
    w.DBGrid1DblClick();
    // Only digits are looked at, because an empty date field may still show the separators of its
    // mask.
    EXPECT_TRUE(DocumentDigits(w.medtnasc->text()).isEmpty()) << w.medtnasc->text().toStdString();
}

// A client without a name is refused naming the field by its caption, the
// clerk put on it, new or changed; nothing is written.
TEST_F(ClientsTest, ANameLeftBlankIsRefusedOnItsField) {
    ScriptedDialogs dialogs;
    TFrmCadClientes w;
    ASSERT_TRUE(qv::test::activate(w));
    dialogs.answer(DialogResult::Ok);
    // Three blanks count as no name.
    insert(w, QStringLiteral("12345678909"), QStringLiteral("   "));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Preencha o campo Cliente")});
    // The focus was on the name before the save as well; the change below starts with the focus
    // elsewhere, since btalterar puts it on the document.
    EXPECT_EQ(QApplication::focusWidget(), w.ednome);
    EXPECT_TRUE(w.btgravar->isEnabled()) << "still editing";
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM clientes")).toInt(), 0);
    w.btcancelar->click();

    // Added while the window is already open; the search finds it because it reads the table anew.
    addClient(QStringLiteral("MARIA"), QStringLiteral("12345678909"));
    search(w, "rbnome", QStringLiteral("MARIA"));
    w.DBGrid1DblClick();
    w.btalterar->click();
    w.ednome->clear();
    dialogs.clear();
    dialogs.answer(DialogResult::Ok);
    w.btgravar->click();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Preencha o campo Cliente")});
    EXPECT_EQ(QApplication::focusWidget(), w.ednome);
    EXPECT_EQ(scalar(QStringLiteral("SELECT nome FROM clientes")).toString(),
              QStringLiteral("MARIA"));
    // Neither refusal left an entry, and addClient does not make any.
    EXPECT_TRUE(auditRows().isEmpty());
}

TEST_F(ClientsTest, DeletionIsGuardedByReceivables) {
    const int code = addClient(QStringLiteral("MARIA"), QStringLiteral("12345678909"));
    // The title has a payment date, so it is settled.
    run(QStringLiteral("INSERT INTO docreceber (cliente, tipo, doc, emissao, vencto, valor, pgto) "
                       "VALUES (?, 'FD', '1', '2026-01-01', '2026-02-01', 10, '2026-02-01')"),
        {code});
    ScriptedDialogs dialogs;
    TFrmCadClientes w;
    ASSERT_TRUE(qv::test::activate(w));
    search(w, "rbnome", QStringLiteral("MARIA"));
    w.DBGrid1DblClick();
    // A single Ok is enough: the refusal comes as a plain message, with no question whether to
    // delete.
    dialogs.answer(DialogResult::Ok);
    w.btexcluir->click();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Cliente com Movimentação")})
        << "even a settled title blocks it";
    // With the title gone the same client, still shown in the window, can be deleted without
    // another search. This time Yes answers the question.
    run(QStringLiteral("DELETE FROM docreceber"));
    dialogs.answer(DialogResult::Yes);
    w.btexcluir->click();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM clientes")).toInt(), 0);
    // For a deletion the entry holds the document in front of the name, since the row can no
    // longer be looked up.
    EXPECT_EQ(auditRows(), QStringList{QStringLiteral("CLIENTE/E/12345678909 MARIA/%1").arg(code)});
    EXPECT_EQ(listedNames(w), QStringList{QStringLiteral("MARIA")}) << "the list is not read again";
}

TEST_F(ClientsTest, PrintoutOfTheShownClient) {
    const int code = addClient(QStringLiteral("MARIA"), QStringLiteral("12345678909"));
    // Fills fields that addClient leaves out, so that the printout has a CEP to format and a note
    // to show.
    run(QStringLiteral("UPDATE clientes SET cep = '01310100', fone2 = '11987654321', obs = "
                       "'PREFERE LENTES ANTIRREFLEXO' WHERE codigo = ?"),
        {code});
    run(QStringLiteral("UPDATE parametros SET razaosocial = 'OTICA CENTRAL LTDA'"));
    ScriptedDialogs dialogs;
    qv::test::RecordedReports reports;
    TFrmCadClientes w;
    ASSERT_TRUE(qv::test::activate(w));
    // The first click comes before any client was chosen: it must give the message and no report.
    dialogs.answer(DialogResult::Ok);
    w.btrelatorio->click();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Escolha um Cliente")});
    EXPECT_TRUE(reports.shown().empty());

    search(w, "rbnome", QStringLiteral("MARIA"));
    w.DBGrid1DblClick();
    w.btrelatorio->click();
    ASSERT_EQ(reports.shown().size(), 1u);
    const auto& shown = reports.last();
    EXPECT_FALSE(shown.printed) << "previewed";
    EXPECT_EQ(shown.caption, QStringLiteral("Relatório de Clientes - Pessoa Física"));
    ASSERT_EQ(shown.layout.pageCount(), 1);
    const QStringList texts = shown.layout.texts();
    // The expected texts are as printed, not as stored. The code is padded to five digits, so 1
    // reads 00001; the CEP 01310100 reads 01.310-100 and the date 17/05/1980, while the telephone
    // and the CPF appear without punctuation.
    for (const QString& t :
         {QStringLiteral("OTICA CENTRAL LTDA"), QStringLiteral("Código:"),
          QStringLiteral("%1").arg(code, 5, 10, QLatin1Char('0')), QStringLiteral("MARIA"),
          QStringLiteral("01.310-100"), QStringLiteral("11987654321"),
          QStringLiteral("12345678909"), QStringLiteral("17/05/1980"),
          QStringLiteral("PREFERE LENTES ANTIRREFLEXO")})
        EXPECT_TRUE(texts.contains(t)) << t.toStdString();
    // Still the one message of the first click; the printout itself raised none.
    EXPECT_EQ(dialogs.texts().size(), 1);
}

TEST_F(ClientsTest, PostalCodeFillsTheAddressFromTheService) {
    qv::test::HttpStub stub(R"({"logradouro": "Rua S)"
                            "\xC3\xA3"
                            R"(o Pantale)"
                            "\xC3\xA3"
                            R"(o", "bairro": "\u00c1gua Fria", "localidade": "S)"
                            "\xC3\xA3"
                            R"(o Lu)"
                            "\xC3\xAD"
                            R"(s", "uf": "MA", "ibge": "2111300"})");
    ScriptedDialogs dialogs;
    TFrmCadClientes w;
    // Set before the CEP is left for the first time, so that the request goes to the stub.
    w.postalCodeHost = stub.host();
    ASSERT_TRUE(qv::test::activate(w));
    w.btnovo->click();
    w.mecep->setFocus();
    QTest::keyClicks(w.mecep, QStringLiteral("6501000"));
    // Leaving the CEP field is what starts the lookup, so the tests move the focus to the district
    // after typing.
    w.EdBairro->setFocus(); // 7 digits: nothing is asked
    EXPECT_TRUE(stub.requests().isEmpty());
    w.mecep->setFocus();
    w.mecep->setText(QStringLiteral("65010000"));
    w.EdBairro->setFocus();
    // Exactly one request for the two times the field was left: the seven digits asked nothing,
    // the eight did.
    EXPECT_EQ(stub.requests(), QStringList{QStringLiteral("GET /ws/65010000/json/ HTTP/1.1")});
    // The answer is put into capitals and loses its accents: "Rua São Pantaleão" becomes RUA SAO
    // PANTALEAO.
    EXPECT_EQ(w.EdEndereco->text(), QStringLiteral("RUA SAO PANTALEAO"));
    EXPECT_EQ(w.EdBairro->text(), QStringLiteral("AGUA FRIA")) << "escapes are decoded";
    EXPECT_EQ(w.cbestado->currentText(), QStringLiteral("MA"));
    EXPECT_EQ(w.EdCidade->currentText(), QStringLiteral("SAO LUIS"));
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

TEST_F(ClientsTest, PostalCodeFailuresLeaveTheAddressAlone) {
    // A well-formed answer that says the CEP does not exist, as opposed to the lookup itself
    // failing further down.
    qv::test::HttpStub stub(R"({"erro": true})");
    ScriptedDialogs dialogs;
    TFrmCadClientes w;
    w.postalCodeHost = stub.host();
    ASSERT_TRUE(qv::test::activate(w));
    w.btnovo->click();
    w.EdEndereco->setText(QStringLiteral("RUA A"));
    w.mecep->setFocus();
    w.mecep->setText(QStringLiteral("99999999"));
    // Queued before the focus moves, as the message is raised while setFocus is still running.
    dialogs.answer(DialogResult::Ok);
    w.EdBairro->setFocus();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("CEP não encontrado")});

    // From here on nobody answers. The field still holds 99999999, so entering and leaving it
    // again is enough to ask once more.
    stub.stop();
    w.mecep->setFocus();
    dialogs.answer(DialogResult::Ok);
    w.EdBairro->setFocus();
    ASSERT_EQ(dialogs.texts().size(), 2);
    // Only the start is compared, because the rest carries the text of the network error, which
    // can vary.
    EXPECT_TRUE(dialogs.texts().back().startsWith(QStringLiteral("Erro ao consultar CEP: ")));
    // Checked after both failures: the street typed is kept and the district stays empty.
    EXPECT_EQ(w.EdEndereco->text(), QStringLiteral("RUA A"));
    EXPECT_TRUE(w.EdBairro->text().isEmpty());
}

TEST_F(ClientsTest, PostalCodeAnsweredByACaptivePortalKeepsWhatWasTyped) {
    // The request succeeds but brings an HTML page, so success of the transfer alone does not make
    // the body an address.
    qv::test::HttpStub stub(qv::test::HttpStub::Reply{
        "<html><body><form>Entre para navegar</form></body></html>", "text/html"});
    ScriptedDialogs dialogs;
    TFrmCadClientes w;
    w.postalCodeHost = stub.host();
    ASSERT_TRUE(qv::test::activate(w));
    w.btnovo->click();
    w.EdEndereco->setText(QStringLiteral("RUA DAS FLORES"));
    w.EdBairro->setText(QStringLiteral("CENTRO"));
    w.cbestado->setEditText(QStringLiteral("MA"));
    w.mecep->setFocus();
    w.mecep->setText(QStringLiteral("65010000"));
    dialogs.answer(DialogResult::Ok);
    w.EdBairro->setFocus();
    // The message differs from that for an unknown CEP, which would wrongly tell the clerk that
    // the number is at fault.
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral(
                  "Erro ao consultar CEP: a resposta do serviço não é um endereço")});
    EXPECT_EQ(w.EdEndereco->text(), QStringLiteral("RUA DAS FLORES"));
    EXPECT_EQ(w.EdBairro->text(), QStringLiteral("CENTRO"));
    EXPECT_EQ(w.cbestado->currentText(), QStringLiteral("MA"));
}

// An answer that is no plausible address (an empty street and nothing
// else, an IBGE code of the state's digits that is no town of the list)
// tells the clerk and keeps what was typed; a town with a single code
// fills the state and the town and keeps the street and district typed.
TEST_F(ClientsTest, PostalCodeAnswerBlanksNothingTyped) {
    ScriptedDialogs dialogs;
    TFrmCadClientes w;
    ASSERT_TRUE(qv::test::activate(w));
    w.btnovo->click();
    w.EdEndereco->setText(QStringLiteral("RUA DAS FLORES"));
    w.EdBairro->setText(QStringLiteral("CENTRO"));
    w.cbestado->setEditText(QStringLiteral("MA"));
    w.EdCidade->setEditText(QStringLiteral("SAO LUIS"));
    // The key is the field the message must name. The first body has no uf at all, and that is
    // reported, not the empty street. In the second, state and code agree on 26 for PE, so only
    // the list of towns can turn 2699999 down.
    const struct {
        QByteArray body;
        const char* key;
    } refused[] = {
        {R"({"logradouro": ""})", "uf"},
        {R"({"logradouro": "Rua do Sol", "bairro": "Boa Vista", "localidade": "Recife", )"
         R"("uf": "PE", "ibge": "2699999"})",
         "ibge"},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.key);
        // A new stub for each pass, so its address must be given to the window again and its list
        // of requests starts empty.
        qv::test::HttpStub stub(r.body);
        w.postalCodeHost = stub.host();
        w.mecep->setFocus();
        w.mecep->setText(QStringLiteral("65010000"));
        dialogs.answer(DialogResult::Ok);
        w.EdBairro->setFocus();
        ASSERT_EQ(stub.requests().size(), 1);
        // The dialogs are not cleared between the passes, so the newest message is the last one.
        EXPECT_EQ(dialogs.texts().back(),
                  QStringLiteral("Erro ao consultar CEP: a resposta do serviço não é "
                                 "um endereço válido (campo \"%1\")")
                      .arg(QLatin1String(r.key)));
        EXPECT_EQ(w.EdEndereco->text(), QStringLiteral("RUA DAS FLORES"));
        EXPECT_EQ(w.EdBairro->text(), QStringLiteral("CENTRO"));
        EXPECT_EQ(w.cbestado->currentText(), QStringLiteral("MA"));
        EXPECT_EQ(w.EdCidade->currentText(), QStringLiteral("SAO LUIS"));
    }
    // The street and the district are present but empty, as for a town with one CEP, and the
    // remaining fields are consistent; that makes the difference from the first refused body.
    qv::test::HttpStub stub(R"({"cep": "95625-000", "logradouro": "", "bairro": "", )"
                            R"("localidade": "Xangri-l\u00e1", "uf": "RS", "ibge": "4323804"})");
    w.postalCodeHost = stub.host();
    w.mecep->setFocus();
    w.mecep->setText(QStringLiteral("95625000"));
    w.EdBairro->setFocus();
    // The two messages are those of the refused answers above.
    EXPECT_EQ(dialogs.texts().size(), 2) << "nothing more to tell";
    EXPECT_EQ(w.EdEndereco->text(), QStringLiteral("RUA DAS FLORES"));
    EXPECT_EQ(w.EdBairro->text(), QStringLiteral("CENTRO"));
    // State and town replace the MA and SAO LUIS typed before, while the empty street and district
    // overwrite nothing.
    EXPECT_EQ(w.cbestado->currentText(), QStringLiteral("RS"));
    EXPECT_EQ(w.EdCidade->currentText(), QStringLiteral("XANGRI-LA"));
}

TEST_F(ClientsTest, SalesBrowserGetsThePickedClient) {
    const int code = addClient(QStringLiteral("MARIA"), QStringLiteral("12345678909"));
    ScriptedDialogs dialogs;
    TFrmVenda browser;
    ASSERT_TRUE(qv::test::activate(browser));
    // openLookup does not return until the lookup is closed, so the steps to take inside it have
    // to be arranged beforehand.
    auto watch = qv::test::whenModal<TFrmCadClientes>([](TFrmCadClientes* w) {
        qv::test::activate(*w);
        w->edpesquisa->setFocus();
        w->edpesquisa->setText(QStringLiteral("MARIA"));
        w->DBGrid1->setFocus();
        // In a lookup Return picks the client and closes the window, where in the window opened by
        // itself it only shows the client.
        QTest::keyClick(w->DBGrid1, Qt::Key_Return);
        // If the pick fails, the window is closed by hand: the test then ends with a failure
        // instead of waiting for ever in openLookup.
        if (w->isVisible()) {
            ADD_FAILURE() << "the pick did not close the lookup";
            w->reject();
        }
    });
    EXPECT_EQ(WindowRegistry::openLookup(QStringLiteral("TFrmCadClientes"), &browser,
                                         {browser.edcliente}),
              1);
    // The caller's field receives the code, not the name that was searched.
    EXPECT_EQ(browser.edcliente->text(), QString::number(code));
}

} // namespace

#include "Clients_dbtest.moc"
