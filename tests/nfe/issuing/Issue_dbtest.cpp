// Issuing a sale's NFC-e and NF-e against the fake tax authority: the note
// the authority receives, what is recorded in one transaction, and that the
// print comes only after the record (a failing printer loses nothing).
#include "data/LiveNotes.h"
#include "data/NumbersToVoid.h"
#include "data/ShopParameters.h"
#include "nfe/issuing/AnswerTabs.h"
#include "nfe/issuing/InvoiceHandOff.h"
#include "nfe/issuing/MaintenanceCommands.h"
#include "nfe/issuing/NfceIssue.h"
#include "nfe/issuing/NfeBuild.h"
#include "nfe/issuing/NfeIssue.h"
#include "nfe/issuing/NoteDelivery.h"
#include "nfe/issuing/NoteNumbers.h"
#include "nfe/issuing/NoteRecords.h"
#include "nfe/model/AccessKey.h"
#include "nfe/services/component/DanfePrinter.h"
#include "nfe/services/component/NotaFiscal.h"
#include "platform/core/AppError.h"
#include "platform/db/Query.h"
#include "platform/db/RetriedTransaction.h"
#include "platform/locale/ShopClock.h"
#include "stock/FiscalNoteRegister.h"
#include "stock/NoteItems.h"
#include "tests/nfe/issuing/IssuingFixture.h"
#include "tests/nfe/services/webservices/WebServiceSamples.h"
#include "tests/support/LoopbackListener.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/ServerState.h"
#include "tests/support/TestDatabase.h"

#include <QPlainTextEdit>
#include <QTimeZone>
#include <arpa/inet.h>
#include <atomic>
#include <functional>
#include <future>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace qv;
using namespace qv::nfe;
using namespace qv::nfe::samples;
using qv::test::ScriptedDialogs;

namespace {

QString QueryAnswer(const QString& key, int cStat, const QString& xMotivo,
                    const QString& protocol = QString()) {
    return QStringLiteral("<retConsSitNFe versao=\"4.00\" xmlns=\"") + kNs +
           QStringLiteral("\"><tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic><cStat>") +
           QString::number(cStat) + QStringLiteral("</cStat><xMotivo>") + xMotivo +
           QStringLiteral("</xMotivo><cUF>35</cUF><dhRecbto>2026-01-15T10:01:00-03:00</dhRecbto>"
                          "<chNFe>") +
           key + QStringLiteral("</chNFe>") + protocol + QStringLiteral("</retConsSitNFe>");
}

// The NFe element of a request: the signed note as it went.
QString SentNote(const QString& body) {
    const qsizetype start = body.indexOf(QStringLiteral("<NFe"));
    const qsizetype end = body.indexOf(QStringLiteral("</NFe>"));
    return start < 0 || end < 0 ? QString() : body.mid(start, end - start);
}

// A server on 127.0.0.1 that takes each connection and closes it at once:
// the secure link is refused before any byte of a request can go.
class HandshakeRefuser {
public:
    HandshakeRefuser() {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(fd_, 8);
        socklen_t length = sizeof address;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] {
            for (;;) {
                const int client = accept(fd_, nullptr, nullptr);
                if (client < 0)
                    return;
                close(client);
            }
        });
    }
    ~HandshakeRefuser() {
        shutdown(fd_, SHUT_RDWR);
        thread_.join();
        close(fd_);
    }
    quint16 Port() const { return port_; }

private:
    int fd_ = -1;
    quint16 port_ = 0;
    std::thread thread_;
};

class RecordingPrinter : public DanfePrinter {
public:
    TqvTipoImpressao TipoDANFE() const override { return TqvTipoImpressao::tiNFCe; }
    void ImprimirDANFE(TNFe*) override {
        ++prints;
        if (atPrint && prints == 1)
            seenAtPrint = atPrint();
        if (fails)
            throw AppError(QStringLiteral("Impressora desligada"));
    }
    void ImprimirDANFEPDF(TNFe*) override { ++pdfs; }
    int prints = 0;
    int pdfs = 0;
    bool fails = false;
    // Run when printing: what another terminal sees of the record then.
    std::function<QString()> atPrint;
    QString seenAtPrint;
};

class Issue : public AuthorityTest, public ShopDatabase {
protected:
    void SetUp() override {
        AuthorityTest::SetUp();
        component->SetDANFE(&printer);
        checks.TrustedCaPem = qv::test::TestPki::Get().CaPem;
        checks.CscByToken.insert(1, kCsc);
    }
    void TearDown() override {
        component.reset();
        UseMachineClock();
        AuthorityTest::TearDown();
    }
    // "Atualizar" in the NF-e window, which builds its note again first:
    // the texts it shows.
    QStringList refreshInWindow(IssuingFields& fields) {
        ScriptedDialogs dialogs;
        dialogs.answer(DialogResult::Ok);
        AnswerTabs answers;
        MaintenanceCommands commands(*component, answers, nullptr, &connection(), true);
        commands.Fields = [&] { return fields; };
        commands.RebuildNote = [&] {
            component->NotasFiscais.Clear();
            NfeBuild::BuildNfe(connection(), *component, fields, PinnedOptions());
        };
        commands.btatualizarnfeClick();
        return dialogs.texts();
    }
    IssuingFields nfceFields(const QString& vendaI = QStringLiteral("V000123")) {
        ScriptedDialogs dialogs;
        dialogs.answerInput(std::nullopt); // keeps the proposed number
        return *InvoiceHandOff::saleNfce(*db, vendaI, QString(), QStringLiteral("QUORVIN"));
    }
    QString key(int model, int number) const {
        return BuildAccessKey(35, kCnpj, 1, model, 24681357, 1, number, Clock::now());
    }
    QString request(const QByteArray& path) const {
        for (const auto& r : authority.Requests())
            if (r.Path == path)
                return QString::fromUtf8(r.Body);
        return QString();
    }
    std::vector<QString> requests(const QByteArray& path) const {
        std::vector<QString> bodies;
        for (const auto& r : authority.Requests())
            if (r.Path == path)
                bodies.push_back(QString::fromUtf8(r.Body));
        return bodies;
    }
    // What a second session reads: only what is committed.
    static QString committed(const QString& sql) {
        Connection other;
        other.setSettings(qv::test::TestDatabase::shared().settings());
        return other.scalar(sql).toString();
    }
    QString text(const QString& sql) { return scalar(sql).toString(); }
    // A numeric code drawn anew at each build, as in the shop.
    static BuildOptions DrawingOptions() {
        BuildOptions o = PinnedOptions();
        o.numericCode = [](int) {
            static int code = 11111111;
            return code += 1013;
        };
        return o;
    }
    // "Atualizar" in the window showing `fields`: the messages shown.
    QStringList refreshed(const IssuingFields& fields, bool nfeWindow = false) {
        ScriptedDialogs dialogs;
        dialogs.answer(DialogResult::Ok);
        AnswerTabs answers;
        MaintenanceCommands commands(*component, answers, nullptr, &connection(), nfeWindow);
        commands.Fields = [&] { return fields; };
        commands.btatualizarnfeClick();
        return dialogs.texts();
    }
    void answerAuthorised(const QString& key, int cStat = 100,
                          const QString& nProt = QStringLiteral("135240000012345")) {
        authority.Answer(QStringLiteral("/autorizacao"),
                         Answer(SyncAuthorisation(Protocol(
                             key, cStat, QStringLiteral("Autorizado o uso"), QString(), nProt))));
    }

    // Closed sale V7 of one frame of 100,00 to client 21 with a discount,
    // its exit worth the frame less the discount, and its NF-e's fields.
    IssuingFields saleOf100(double discount) {
        connection().run(QStringLiteral("INSERT INTO venda (vendaI, formapagto, cliente, "
                                        "subtotal, desconto, total, fechada, data) VALUES "
                                        "('V7', 'AV', 21, 100, ?, ?, 'S', '2026-01-15')"),
                         {discount, 100 - discount});
        connection().run(
            QStringLiteral("INSERT INTO movestoque (documento, favorecido, produto, data, "
                           "TipoMov, qtd, VlrUnit, desconto, VlrTotal) VALUES "
                           "('V7', 21, 101, '2026-01-15', 'SV', 1, 100, ?, ?)"),
            {discount, 100 - discount});
        return InvoiceHandOff::saleNfe(connection(), QStringLiteral("V7"));
    }

    // Closed sale V7 of 459,00 and 2 x 285,00 to client 21 with 100,00 of
    // discount, spread over its exits as the closing spreads it.
    void discountedSaleV7() {
        run(QStringLiteral(
            "INSERT INTO venda (vendaI, formapagto, cliente, subtotal, desconto, total, "
            "fechada, data) VALUES ('V7', 'AV', 21, 1029, 100, 929, 'S', "
            "'2026-01-15')"));
        run(QStringLiteral("INSERT INTO movestoque (documento, favorecido, produto, data, TipoMov, "
                           "qtd, VlrUnit, desconto, VlrTotal) VALUES "
                           "('V7', 21, 101, '2026-01-15', 'SV', 1, 459, 44.61, 414.39), "
                           "('V7', 21, 102, '2026-01-15', 'SV', 2, 285, 55.39, 514.61)"));
    }
    // The authority checks the NF-e batch and authorises its note nº 1.
    void firstNfeAuthorised() {
        authority.CheckRoute(QStringLiteral("/autorizacao"), checks, Answer(BatchReceipt()));
        authority.Answer(
            QStringLiteral("/retautorizacao"),
            Answer(ReceiptAnswer(104, QStringLiteral("Lote processado"),
                                 Protocol(key(55, 1), 100, QStringLiteral("Autorizado o uso"),
                                          QString(), QStringLiteral("135260000000001")))));
    }

    // Sale `vendaI`'s NF-e sent in series 2 with the number typed, which
    // the authority authorises as number `goesOutAs`: the message shown.
    // A number past the next free one is asked about (`asked`) and
    // confirmed.
    QString issuedInSeriesTwo(const QString& vendaI, const QString& typed, int goesOutAs,
                              bool asked = false) {
        ScriptedDialogs dialogs;
        if (asked)
            dialogs.answer(DialogResult::Yes);
        IssuingFields fields = InvoiceHandOff::saleNfe(connection(), vendaI);
        fields.edSerie = QStringLiteral("2");
        fields.edNota = typed;
        const QString k = BuildAccessKey(35, kCnpj, 2, 55, 24681357, 1, goesOutAs, Clock::now());
        authority.Answer(QStringLiteral("/autorizacao"), Answer(BatchReceipt()));
        authority.AnswerOnce(
            QStringLiteral("/retautorizacao"),
            Answer(ReceiptAnswer(104, QStringLiteral("Lote processado"),
                                 Protocol(k, 100, QStringLiteral("Autorizado o uso"), QString(),
                                          QStringLiteral("135260000000099")))));
        const IssueResult r =
            NfeIssue::btMontarClick(connection(), *component, fields, PinnedOptions());
        EXPECT_TRUE(r.authorised) << r.message.toStdString();
        EXPECT_EQ(r.key, k);
        EXPECT_EQ(dialogs.shown().size(), asked ? 1u : 0u);
        return r.message;
    }

    // The fields' NF-e sent to the authority, which checks it and authorises
    // it as number `number`: the note as it went; empty when it was not
    // authorised.
    QString authorisedAs(const IssuingFields& fields, int number) {
        authority.CheckRoute(QStringLiteral("/autorizacao"), checks, Answer(BatchReceipt()));
        authority.Answer(
            QStringLiteral("/retautorizacao"),
            Answer(ReceiptAnswer(
                104, QStringLiteral("Lote processado"),
                Protocol(key(55, number), 100, QStringLiteral("Autorizado o uso"), QString(),
                         QStringLiteral("1352600000%1").arg(number, 5, 10, QLatin1Char('0'))))));
        const IssueResult r =
            NfeIssue::btMontarClick(connection(), *component, fields, PinnedOptions());
        EXPECT_TRUE(r.authorised) << r.message.toStdString();
        EXPECT_TRUE(authority.Requests().back().Check.Ok())
            << authority.Requests().back().Check.Problems.join(QLatin1Char('\n')).toStdString();
        return r.authorised ? SentNote(requests("/autorizacao").back()) : QString();
    }

    // Sale V000123's NF-e 175 as an earlier version kept it: in the sale's
    // number and the register alone, cancelled there ("S") or not ("N").
    void earlierNfe175(const char* cancelada) {
        run(QStringLiteral("UPDATE venda SET protocolo_nfce = NULL, nf = 175"));
        connection().run(QStringLiteral("INSERT INTO nf (documento, favorecido, tipo, serie, "
                                        "chaveNfe, protocoloNfe, cancelada) VALUES ('175', 20, "
                                        "'S', '1', ?, '135250000000175', ?)"),
                         {key(55, 175), QString::fromLatin1(cancelada)});
    }

    RecordingPrinter printer;
    qv::test::CheckSettings checks;
};

TEST_F(Issue, AnAuthorisedNfceIsRecordedBeforeItsReceiptPrints) {
    SaleV000123();
    const IssuingFields fields = nfceFields();
    const QString k = key(65, 42);
    authority.CheckRoute(
        QStringLiteral("/autorizacao"), checks,
        Answer(SyncAuthorisation(Protocol(k, 100, QStringLiteral("Autorizado o uso"), QString(),
                                          QStringLiteral("135240000012345")))));
    printer.fails = true;
    printer.atPrint = [] {
        return committed(QStringLiteral("SELECT CONCAT(MAX(V.protocolo_nfce), '/', MAX(P.ultnfce)) "
                                        "FROM venda V, parametros P"));
    };
    const IssueResult result =
        NfceIssue::btMontarClick(connection(), *component, fields, PinnedOptions());
    EXPECT_TRUE(result.authorised) << result.message.toStdString();
    EXPECT_EQ(printer.seenAtPrint, QStringLiteral("135240000012345/42"))
        << "the receipt prints only once the record is committed";
    EXPECT_EQ(result.key, k);
    EXPECT_EQ(result.printFailure, QStringLiteral("Impressora desligada"));
    // Recorded although the print failed.
    EXPECT_EQ(scalar(QStringLiteral("SELECT MAX(protocolo_nfce) FROM venda")).toString(),
              QStringLiteral("135240000012345"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT ultnfce FROM parametros")).toInt(), 42);

    const auto requests = authority.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].Check.Ok())
        << requests[0].Check.Problems.join(QLatin1Char('\n')).toStdString();
    const QString wire = request("/autorizacao");
    const qsizetype card = wire.indexOf(QStringLiteral("<tPag>03</tPag><vPag>50.00</vPag>"));
    const qsizetype cash = wire.indexOf(QStringLiteral("<tPag>01</tPag><vPag>30.00</vPag>"));
    EXPECT_GE(card, 0);
    EXPECT_GT(cash, card);
    EXPECT_FALSE(wire.contains(QStringLiteral("<dest>")));
    EXPECT_TRUE(wire.contains(QStringLiteral("<vNF>80.00</vNF>")));
    const QString saved =
        QString::fromUtf8(ReadBytes(component->NotasFiscais.NoteAt(0).FileName()));
    EXPECT_TRUE(saved.contains(QStringLiteral("<nfeProc"))) << saved.left(200).toStdString();
    EXPECT_TRUE(component->NotasFiscais.NoteAt(0).FileName().endsWith(k + "-nfe.xml"));

    // A lower number used later never takes the counter back.
    run(QStringLiteral("UPDATE parametros SET ultnfce = 50"));
    printer.fails = false;
    NfceIssue::btMontarClick(connection(), *component, fields, PinnedOptions());
    EXPECT_EQ(scalar(QStringLiteral("SELECT ultnfce FROM parametros")).toInt(), 50);
}

TEST_F(Issue, ARejectedNfceRecordsNothing) {
    SaleV000123();
    const IssuingFields fields = nfceFields();
    authority.CheckRoute(
        QStringLiteral("/autorizacao"), checks,
        Answer(SyncAuthorisation(
            Protocol(key(65, 42), 539, QStringLiteral("Rejeição: Duplicidade"), QString()))));
    QString shown;
    try {
        shown = NfceIssue::btMontarClick(connection(), *component, fields, PinnedOptions()).message;
    } catch (const AppError& e) {
        shown = e.message();
    }
    EXPECT_TRUE(shown.contains(QStringLiteral("539"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("Duplicidade"))) << shown.toStdString();
    EXPECT_TRUE(scalar(QStringLiteral("SELECT MAX(protocolo_nfce) FROM venda")).isNull());
    EXPECT_EQ(scalar(QStringLiteral("SELECT ultnfce FROM parametros")).toInt(), 41);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM rastro")).toInt(), 1);
    EXPECT_EQ(printer.prints, 0);
}

TEST_F(Issue, AnNfceWithoutTheShopsCscIsRefusedBeforeAnythingIsSent) {
    SaleV000123();
    const IssuingFields fields = nfceFields();
    Settings().Geral().SetCSC(QString());
    EXPECT_EQ(FailureMessage<EQvNFeException>([&] {
                  NfceIssue::btMontarClick(connection(), *component, fields, PinnedOptions());
              }),
              TQvNFe::kNfceTokenMissing);
    EXPECT_TRUE(authority.Requests().empty());
    EXPECT_TRUE(scalar(QStringLiteral("SELECT MAX(protocolo_nfce) FROM venda")).isNull());
    EXPECT_EQ(printer.prints, 0);
}

TEST_F(Issue, AnAuthorisedNfeNumbersTheSaleAndRegistersItsNoteOnce) {
    Settings().Geral().SetModeloDF(TqvModeloDF::moNFe);
    run(QStringLiteral("INSERT INTO venda (vendaI, formapagto, cliente, total, fechada, data, nf) "
                       "VALUES ('V7', 'AV', 21, 80, 'S', '2026-01-15', NULL), "
                       "('V6', 'AV', 20, 10, 'S', '2026-01-10', 17)"));
    run(QStringLiteral("INSERT INTO movestoque (documento, favorecido, produto, data, TipoMov, "
                       "qtd, VlrUnit, VlrTotal) VALUES "
                       "('V7', 21, 101, '2026-01-15', 'SV', 1, 80, 80)"));
    const IssuingFields fields = InvoiceHandOff::saleNfe(connection(), QStringLiteral("V7"));
    ASSERT_EQ(fields.edNota, QStringLiteral("18"));
    const QString k = key(55, 18);
    authority.CheckRoute(QStringLiteral("/autorizacao"), checks, Answer(BatchReceipt()));
    authority.Answer(QStringLiteral("/retautorizacao"),
                     Answer(ReceiptAnswer(104, QStringLiteral("Lote processado"),
                                          Protocol(k, 100, QStringLiteral("Autorizado o uso"),
                                                   QString(), QStringLiteral("135260000000018")))));
    printer.atPrint = [] {
        return committed(QStringLiteral("SELECT CONCAT(V.nf, '/', N.chaveNfe) FROM venda V, nf N "
                                        "WHERE V.vendaI = 'V7'"));
    };
    IssueResult result = NfeIssue::btMontarClick(connection(), *component, fields, PinnedOptions());
    ASSERT_TRUE(result.authorised) << result.message.toStdString();
    EXPECT_EQ(printer.seenAtPrint, QStringLiteral("18/") + k)
        << "the DANFE prints only once the record is committed";
    EXPECT_TRUE(authority.Requests().front().Check.Ok())
        << authority.Requests().front().Check.Problems.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT nf FROM venda WHERE vendaI = 'V7'")).toInt(), 18);
    QSqlQuery row = run(QStringLiteral("SELECT tipo, documento, serie, chaveNfe, protocoloNfe, "
                                       "reciboNfe, favorecido FROM nf"));
    ASSERT_TRUE(row.next());
    EXPECT_EQ(row.value(0).toString(), QStringLiteral("S"));
    EXPECT_EQ(row.value(1).toString(), QStringLiteral("18"));
    EXPECT_EQ(row.value(2).toString(), QStringLiteral("1"));
    EXPECT_EQ(row.value(3).toString(), k);
    EXPECT_EQ(row.value(4).toString(), QStringLiteral("135260000000018"));
    EXPECT_EQ(row.value(5).toString(), QStringLiteral("351000012345678"));
    EXPECT_EQ(row.value(6).toInt(), 21);
    EXPECT_EQ(printer.prints, 1);
    EXPECT_EQ(printer.pdfs, 1);

    // Issued again: the sale keeps its number and the register its one note.
    const IssuingFields again = InvoiceHandOff::saleNfe(connection(), QStringLiteral("V7"));
    EXPECT_EQ(again.edNota, QStringLiteral("18"));
    NfeIssue::btMontarClick(connection(), *component, again, PinnedOptions());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM nf")).toInt(), 1);
}

TEST_F(Issue, AReturnNeedsAValidKeyBeforeAnythingIsSent) {
    IssuingFields fields = IssuingFields::nfe();
    fields.lbtipo = QStringLiteral("SD");
    for (const char* typed : {"", "3524011122233300018165001000000123112345678"}) {
        fields.edchaveNE = QLatin1String(typed);
        EXPECT_EQ(NfeIssue::btMontarClick(connection(), *component, fields).message,
                  NfeIssue::keyRequired(fields));
    }
    EXPECT_TRUE(authority.Requests().empty());
}

// The issue step checks the code against the purpose itself, before any
// number is held, whatever window called it: a return with a sale's code
// and a bonus with a return's are refused; nothing is held, sent or
// written, and the next number is what it was.
TEST_F(Issue, TheIssueStepRefusesACodeAgainstThePurposeBeforeHoldingANumber) {
    Settings().Geral().SetModeloDF(TqvModeloDF::moNFe);
    run(QStringLiteral("INSERT INTO movestoque (documento, favorecido, produto, data, TipoMov, "
                       "qtd, VlrUnit, VlrTotal, und) VALUES "
                       "('D1', 21, 101, '2026-01-15', 'SD', 1, 40, 40, 'UN'), "
                       "('D2', 21, 101, '2026-01-15', 'SB', 1, 40, 40, 'UN')"));
    IssuingFields ret =
        InvoiceHandOff::stockNfe(connection(), QStringLiteral("D1"),
                                 QStringLiteral("SD - SAÍDA POR DEVOLUÇÃO"), QStringLiteral("21"));
    ret.edchaveNE = BuildAccessKey(35, kOutsideCnpj, 1, 55, 13572468, 1, 810, Clock::now());
    ret.edCfop = QStringLiteral("5102");
    IssuingFields bonus = InvoiceHandOff::stockNfe(connection(), QStringLiteral("D2"),
                                                   QStringLiteral("SB - SAÍDA POR BONIFICAÇÃO"),
                                                   QStringLiteral("21"));
    bonus.edCfop = QStringLiteral("5202");
    const std::pair<const IssuingFields*, QString> cases[] = {
        {&ret, QStringLiteral("O \"CFOP\" 5102 não é de devolução, e a nota tem a finalidade "
                              "\"4-DEVOLUÇÃO\"")},
        {&bonus, QStringLiteral("O \"CFOP\" 5202 é de devolução, e a nota não tem a finalidade "
                                "\"4-DEVOLUÇÃO\"")},
    };
    for (const auto& [fields, told] : cases) {
        SCOPED_TRACE(fields->lbtipo.toStdString());
        const int next = NoteNumbers::nextNfe(connection());
        const IssueResult r =
            NfeIssue::btMontarClick(connection(), *component, *fields, PinnedOptions());
        EXPECT_FALSE(r.authorised);
        EXPECT_TRUE(r.message.startsWith(told)) << r.message.toStdString();
        EXPECT_EQ(NoteNumbers::nextNfe(connection()), next);
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM nfe_emissao")).toInt(), 0);
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM nf")).toInt(), 0);
    }
    EXPECT_TRUE(authority.Requests().empty());
}

// An "EC" document of supplier 10, while a client 10 exists: its NF-e goes
// out to the supplier, is authorised by the authority that checks it, and
// is booked as an entry of that supplier with its operation code, found by
// the register's entry listing and not by its exit listing. The next note
// takes the number after it, from the register alone too.
TEST_F(Issue, AnEntryNoteGoesToItsSupplierAndIsBookedAsAnEntry) {
    Settings().Geral().SetModeloDF(TqvModeloDF::moNFe);
    run(QStringLiteral("DELETE FROM fornecedores"));
    run(QStringLiteral(
        "INSERT INTO fornecedores (codigo, tipo, cnpj, ie, nome, endereco, bairro, cidade, "
        "estado, cep, fone1) VALUES (10, 'J', '11444777000161', '110042490114', 'LENTES "
        "BRASIL LTDA', 'AV D', 'VILA', 'SANTA BARBARA D''OESTE', 'SP', '13450000', "
        "'1934446666')"));
    run(QStringLiteral("INSERT INTO clientes (codigo, tipo, cpf, nome, endereco, bairro, cidade, "
                       "estado, cep) VALUES (10, 'F', '11144477735', 'PEDRO CLIENTE', 'RUA E', "
                       "'CENTRO', 'SÃO PAULO', 'SP', '01001000')"));
    run(QStringLiteral("INSERT INTO movestoque (documento, favorecido, produto, data, TipoMov, "
                       "qtd, VlrUnit, VlrTotal, und) VALUES "
                       "('D5', 10, 101, '2026-01-15', 'EC', 2, 40, 80, 'UN')"));
    const IssuingFields fields =
        InvoiceHandOff::stockNfe(connection(), QStringLiteral("D5"),
                                 QStringLiteral("EC - ENTRADA POR COMPRA"), QStringLiteral("10"));
    ASSERT_EQ(fields.edNota, QStringLiteral("1"));
    firstNfeAuthorised();
    const IssueResult result =
        NfeIssue::btMontarClick(connection(), *component, fields, PinnedOptions());
    ASSERT_TRUE(result.authorised) << result.message.toStdString();
    EXPECT_TRUE(authority.Requests().front().Check.Ok())
        << authority.Requests().front().Check.Problems.join(QLatin1Char('\n')).toStdString();
    const QString sent = SentNote(request("/autorizacao"));
    EXPECT_TRUE(sent.contains(QStringLiteral("<dest><CNPJ>11444777000161</CNPJ>")))
        << sent.toStdString();
    EXPECT_TRUE(sent.contains(QStringLiteral("<IE>110042490114</IE>")));
    EXPECT_TRUE(sent.contains(QStringLiteral("<tpNF>0</tpNF>")));
    EXPECT_EQ(text(QStringLiteral("SELECT CONCAT_WS(':', tipo, documento, serie, favorecido, "
                                  "cfop, chaveNfe) FROM nf")),
              QStringLiteral("E:1:1:10:1102:") + key(55, 1));
    Query listing(connection());
    ASSERT_TRUE(FiscalNoteRegister::search(listing, true, QStringLiteral("1")));
    EXPECT_EQ(listing.fieldByName(QStringLiteral("nome")).asString(),
              QStringLiteral("LENTES BRASIL LTDA"));
    EXPECT_FALSE(FiscalNoteRegister::search(listing, false, QStringLiteral("1")));
    run(QStringLiteral("DELETE FROM nfe_emissao"));
    EXPECT_EQ(NoteNumbers::nextNfe(connection()), 2);
}

// A client's return: one unit of client 20's sale V9 (its NF-e 50 names
// client 20) came back under return R1, whose rows carry the return payee
// 3. Its note goes to client 20 by its CPF whatever code the stock window
// shows or the clerk typed, whether a supplier of that code exists or not,
// and is booked as the shop's own entry note of client 20, listed under
// the client's name; the return's rows keep their payee. A sale whose note
// named no one gives its own buyer.
TEST_F(Issue, AClientsReturnNoteGoesToTheBuyerAndIsBookedAsTheClientsEntry) {
    Settings().Geral().SetModeloDF(TqvModeloDF::moNFe);
    const QString saleKey = key(55, 50);
    run(QStringLiteral("INSERT INTO venda (vendaI, formapagto, cliente, total, fechada, data, nf) "
                       "VALUES ('V9', 'AV', 20, 100, 'S', '2026-01-15', 50)"));
    run(QStringLiteral("INSERT INTO movestoque (documento, favorecido, produto, data, TipoMov, "
                       "qtd, VlrUnit, VlrTotal, und) VALUES "
                       "('V9', 20, 101, '2026-01-15', 'SV', 2, 50, 100, 'UN'), "
                       "('R1', 3, 101, '2026-01-15', 'ED', 1, 50, 50, 'UN')"));
    run(QStringLiteral("DELETE FROM vendadevolucao"));
    run(QStringLiteral("INSERT INTO vendadevolucao (documento, vendaI) VALUES ('R1', 'V9')"));
    connection().run(QStringLiteral("INSERT INTO nfe_emissao (modelo, serie, numero, documento, "
                                    "tipomov, chave, situacao, protocolo, cliente) VALUES "
                                    "(55, 1, 50, 'V9', 'SV', ?, 'autorizada', "
                                    "'135260000000050', 20)"),
                     {saleKey});
    const QString returnKey = key(55, 51);
    const struct {
        const char* supplier; // a supplier of that code, or none
        const char* typed;
    } cases[] = {{nullptr, "3"},
                 {"(3, 'J', '11444777000161', 'LABORATORIO OPTICO RECIFE LTDA', 'PE')", "3"},
                 {"(20, 'J', '11444777000161', 'LENTES RIO LTDA', 'RJ')", "20"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        run(QStringLiteral("DELETE FROM fornecedores"));
        run(QStringLiteral("DELETE FROM nf"));
        run(QStringLiteral("DELETE FROM nfe_emissao WHERE documento = 'R1'"));
        if (c.supplier)
            run(QStringLiteral("INSERT INTO fornecedores (codigo, tipo, cnpj, nome, estado) "
                               "VALUES ") +
                QLatin1String(c.supplier));
        const IssuingFields f = InvoiceHandOff::stockNfe(
            connection(), QStringLiteral("R1"), QStringLiteral("ED - ENTRADA POR DEVOLUÇÃO"),
            QLatin1String(c.typed));
        EXPECT_EQ(f.cliente, 20);
        EXPECT_EQ(f.edtDestCNPJ, QStringLiteral("12345678909"));
        EXPECT_EQ(f.edtDestRazao, QStringLiteral("JOAO DA SILVA"));
        EXPECT_EQ(f.edchaveNE, saleKey);
        ASSERT_EQ(f.edNota, QStringLiteral("51"));
        const QString sent = authorisedAs(f, 51);
        ASSERT_FALSE(sent.isEmpty());
        EXPECT_TRUE(sent.contains(QStringLiteral("<dest><CPF>12345678909</CPF>")))
            << sent.toStdString();
        EXPECT_EQ(text(QStringLiteral("SELECT CONCAT_WS(':', tipo, documento, favorecido, "
                                      "propria, chaveNfe) FROM nf")),
                  QStringLiteral("E:51:20:1:") + returnKey);
        Query listing(connection());
        ASSERT_TRUE(FiscalNoteRegister::search(listing, true, QStringLiteral("51")));
        EXPECT_EQ(listing.fieldByName(QStringLiteral("nome")).asString(),
                  QStringLiteral("JOÃO DA SILVA"));
        // Its items tab shows what it declares: the unit that came back.
        const std::optional<FiscalNoteKey> booked = FiscalNoteRegister::keyOf(listing);
        ASSERT_TRUE(booked);
        Query items(connection());
        NoteItems::list(items, *booked);
        ASSERT_EQ(items.recordCount(), 1);
        EXPECT_EQ(items.fieldByName(QStringLiteral("produto")).asInteger(), 101);
        EXPECT_DOUBLE_EQ(items.fieldByName(QStringLiteral("qtd")).asFloat(), 1);
        EXPECT_DOUBLE_EQ(items.fieldByName(QStringLiteral("VlrTotal")).asFloat(), 50);
        EXPECT_EQ(NoteItems(*db).totals(*booked).count, 1);
        EXPECT_EQ(text(QStringLiteral("SELECT GROUP_CONCAT(favorecido) FROM movestoque WHERE "
                                      "documento = 'R1'")),
                  QStringLiteral("3"));
    }

    run(QStringLiteral("DELETE FROM nfe_emissao"));
    const IssuingFields noNote =
        InvoiceHandOff::stockNfe(connection(), QStringLiteral("R1"),
                                 QStringLiteral("ED - ENTRADA POR DEVOLUÇÃO"), QStringLiteral("3"));
    EXPECT_EQ(noNote.cliente, 20);
    EXPECT_EQ(noNote.edtDestCNPJ, QStringLiteral("12345678909"));
}

// One stock document number, two parties: the stock window recorded
// "D1406" for client 40 (1 unit, 10,00) and for client 41 (2 units, 20,00).
// Each note declares its own party's rows and nothing of the other's, the
// second is authorised as a note of its own, and each party's document
// answers for its own note alone.
TEST_F(Issue, OneDocumentNumberOfTwoPartiesHasANoteForEach) {
    Settings().Geral().SetModeloDF(TqvModeloDF::moNFe);
    run(QStringLiteral("INSERT INTO clientes (codigo, tipo, cpf, nome, endereco, bairro, cidade, "
                       "estado, cep) VALUES "
                       "(40, 'F', '11144477735', 'PEDRO QUARENTA', 'RUA E', 'CENTRO', "
                       "'SÃO PAULO', 'SP', '01001000'), "
                       "(41, 'F', '52998224725', 'PAULA QUARENTA', 'RUA F', 'CENTRO', "
                       "'SÃO PAULO', 'SP', '01001000')"));
    run(QStringLiteral("INSERT INTO movestoque (documento, favorecido, produto, data, TipoMov, "
                       "qtd, VlrUnit, VlrTotal, und) VALUES "
                       "('D1406', 40, 101, '2026-01-15', 'SO', 1, 10, 10, 'UN'), "
                       "('D1406', 41, 101, '2026-01-15', 'SO', 2, 10, 20, 'UN')"));
    const struct {
        const char* party;
        const char* cpf;
        const char* value;
        const char* quantity;
        int number;
    } cases[] = {{"40", "11144477735", "10,00", "<qCom>1.0000</qCom>", 1},
                 {"41", "52998224725", "20,00", "<qCom>2.0000</qCom>", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.party);
        const IssuingFields f =
            InvoiceHandOff::stockNfe(connection(), QStringLiteral("D1406"),
                                     QStringLiteral("SO - SAÍDA DIVERSOS"), QLatin1String(c.party));
        EXPECT_EQ(f.edValorNota, QLatin1String(c.value));
        EXPECT_EQ(f.edValorProdutos, QLatin1String(c.value));
        ASSERT_EQ(f.edNota, QString::number(c.number));
        const QString sent = authorisedAs(f, c.number);
        ASSERT_FALSE(sent.isEmpty());
        EXPECT_TRUE(sent.contains(QStringLiteral("<dest><CPF>%1</CPF>").arg(QLatin1String(c.cpf))))
            << sent.toStdString();
        EXPECT_TRUE(sent.contains(QLatin1String(c.quantity))) << sent.toStdString();
        EXPECT_EQ(sent.count(QStringLiteral("<det ")), 1);
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.party);
        const int party = QString::fromLatin1(c.party).toInt();
        const std::optional<LiveNote> live =
            LiveNote::of(connection(), QStringLiteral("D1406"), QStringLiteral("SO"), false, party);
        ASSERT_TRUE(live);
        EXPECT_EQ(live->numero, QString::number(c.number));
        const std::optional<NoteRecord> last = NoteRecords::lastOf(
            connection(), QStringLiteral("D1406"), 55, std::nullopt, QStringLiteral("SO"), party);
        ASSERT_TRUE(last);
        EXPECT_EQ(last->numero, c.number);
        EXPECT_EQ(
            NoteParts::readItems(connection(), QStringLiteral("D1406"), QStringLiteral("SO"), party)
                ->size(),
            1u);
    }
}

// The authority's status decides: authorised (100, and 150 when late) is
// recorded and printed; a denial carries a protocol but is no valid note:
// its number is used, nothing prints, the clerk is told; a refusal keeps
// the number for the sale.
TEST_F(Issue, TheNfceStatusDecidesWhatIsRecordedAndPrinted) {
    struct Case {
        int cStat;
        const char* situacao;
        bool recorded;
        int ultnfce;
        const char* told;
    };
    for (const Case& c : {Case{150, "autorizada", true, 42, ""},
                          Case{110, "denegada", false, 42, "Uso denegado pela SEFAZ: 110 - "},
                          Case{301, "denegada", false, 42, "Uso denegado pela SEFAZ: 301 - "},
                          Case{302, "denegada", false, 42, "Uso denegado pela SEFAZ: 302 - "},
                          Case{303, "denegada", false, 42, "Uso denegado pela SEFAZ: 303 - "},
                          Case{225, "rejeitada", false, 41, "225 - Rejeição"}}) {
        SCOPED_TRACE(c.cStat);
        for (const char* t : {"venda", "movestoque", "nfe_emissao"})
            run(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        run(QStringLiteral("UPDATE parametros SET ultnfce = 41"));
        SaleV000123();
        printer.prints = 0;
        const IssuingFields fields = nfceFields();
        const QString motive = c.cStat == 225 ? QStringLiteral("Rejeição: Falha no Schema XML")
                                              : QStringLiteral("Situação do emitente");
        authority.Answer(QStringLiteral("/autorizacao"),
                         Answer(SyncAuthorisation(Protocol(key(65, 42), c.cStat, motive, QString(),
                                                           QStringLiteral("135240000012345")))));
        const IssueResult r =
            NfceIssue::btMontarClick(connection(), *component, fields, PinnedOptions());
        EXPECT_EQ(r.authorised, c.recorded) << r.message.toStdString();
        EXPECT_TRUE(*c.told ? r.message.startsWith(QString::fromUtf8(c.told)) : r.message.isEmpty())
            << r.message.toStdString();
        EXPECT_EQ(text(QStringLiteral("SELECT situacao FROM nfe_emissao")),
                  QLatin1String(c.situacao));
        EXPECT_EQ(text(QStringLiteral("SELECT MAX(protocolo_nfce) FROM venda")),
                  c.recorded ? QStringLiteral("135240000012345") : QString());
        EXPECT_EQ(scalar(QStringLiteral("SELECT ultnfce FROM parametros")).toInt(), c.ultnfce);
        EXPECT_EQ(printer.prints, c.recorded ? 1 : 0);
    }
}

// The first send of the sale's NFC-e gets no answer within the time; the
// authority authorised it all the same. The next attempt asks about that
// key before sending anything and records it: one send, one key.
TEST_F(Issue, ATimedOutNfceAuthorisedMeanwhileIsRecordedUnderItsFirstKey) {
    SaleV000123();
    Settings().WebServices().SetTimeOut(3000);
    IssuingFields fields = nfceFields();
    authority.AnswerOnce(QStringLiteral("/autorizacao"),
                         qv::test::ScriptedAnswer{200, QByteArray(), std::chrono::seconds(8)});
    const IssueResult lost =
        NfceIssue::btMontarClick(connection(), *component, fields, DrawingOptions());
    EXPECT_FALSE(lost.authorised);
    EXPECT_TRUE(lost.message.startsWith(QStringLiteral("O servidor 127.0.0.1:") +
                                        QString::number(authority.Port()) +
                                        QStringLiteral(" não respondeu dentro do tempo limite")))
        << lost.message.toStdString();
    EXPECT_TRUE(lost.message.contains(QStringLiteral("será consultada na SEFAZ na próxima "
                                                     "tentativa")));
    const QString sent = text(QStringLiteral("SELECT chave FROM nfe_emissao WHERE situacao = "
                                             "'sem resposta'"));
    ASSERT_EQ(sent.size(), 44);
    EXPECT_TRUE(scalar(QStringLiteral("SELECT MAX(protocolo_nfce) FROM venda")).isNull());
    EXPECT_EQ(printer.prints, 0);

    fields = nfceFields();
    EXPECT_EQ(fields.edNota, QStringLiteral("42")) << "the number stays with the sale";
    authority.Answer(QStringLiteral("/consulta"),
                     Answer(QueryAnswer(sent, 100, QStringLiteral("Autorizado o uso da NF-e"),
                                        Protocol(sent, 100, QStringLiteral("Autorizado o uso"),
                                                 QString(), QStringLiteral("135240000054321")))));
    const IssueResult found =
        NfceIssue::btMontarClick(connection(), *component, fields, DrawingOptions());
    EXPECT_TRUE(found.authorised) << found.message.toStdString();
    EXPECT_EQ(found.key, sent);
    EXPECT_EQ(requests("/autorizacao").size(), 1u) << "asked, not sent again";
    ASSERT_EQ(requests("/consulta").size(), 1u);
    EXPECT_TRUE(requests("/consulta")[0].contains(sent));
    EXPECT_EQ(text(QStringLiteral("SELECT MAX(protocolo_nfce) FROM venda")),
              QStringLiteral("135240000054321"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT ultnfce FROM parametros")).toInt(), 42);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM nfe_emissao")).toInt(), 1);
    EXPECT_EQ(printer.prints, 1);
}

// Unknown to the authority (217), the note that went without an answer goes
// again as it was signed: the same key, the same document.
TEST_F(Issue, ATimedOutNfceUnknownToTheAuthorityGoesAgainAsItWasSigned) {
    SaleV000123();
    Settings().WebServices().SetTimeOut(3000);
    const IssuingFields fields = nfceFields();
    authority.AnswerOnce(QStringLiteral("/autorizacao"),
                         qv::test::ScriptedAnswer{200, QByteArray(), std::chrono::seconds(8)});
    EXPECT_FALSE(
        NfceIssue::btMontarClick(connection(), *component, fields, DrawingOptions()).authorised);
    const QString sent = text(QStringLiteral("SELECT chave FROM nfe_emissao"));
    authority.Answer(QStringLiteral("/consulta"),
                     Answer(QueryAnswer(sent, 217,
                                        QStringLiteral("Rejeição: NF-e não consta na "
                                                       "base de dados da SEFAZ"))));
    answerAuthorised(sent);
    const IssueResult again =
        NfceIssue::btMontarClick(connection(), *component, fields, DrawingOptions());
    EXPECT_TRUE(again.authorised) << again.message.toStdString();
    const auto sends = requests("/autorizacao");
    ASSERT_EQ(sends.size(), 2u);
    EXPECT_FALSE(SentNote(sends[0]).isEmpty());
    EXPECT_EQ(SentNote(sends[1]), SentNote(sends[0]));
    EXPECT_EQ(again.key, sent);
    EXPECT_EQ(printer.prints, 1);
}

// The NF-e's batch was received but its result never came: the row keeps
// the receipt and the next attempt records the note the query finds.
TEST_F(Issue, AnNfeWhoseResultNeverCameIsRecordedByTheNextAttempt) {
    Settings().Geral().SetModeloDF(TqvModeloDF::moNFe);
    Settings().WebServices().SetTimeOut(3000);
    run(QStringLiteral("INSERT INTO venda (vendaI, formapagto, cliente, total, fechada, data) "
                       "VALUES ('V7', 'AV', 21, 80, 'S', '2026-01-15')"));
    run(QStringLiteral("INSERT INTO movestoque (documento, favorecido, produto, data, TipoMov, "
                       "qtd, VlrUnit, VlrTotal) VALUES "
                       "('V7', 21, 101, '2026-01-15', 'SV', 1, 80, 80)"));
    const IssuingFields fields = InvoiceHandOff::saleNfe(connection(), QStringLiteral("V7"));
    authority.CheckRoute(QStringLiteral("/autorizacao"), checks, Answer(BatchReceipt()));
    authority.AnswerOnce(QStringLiteral("/retautorizacao"),
                         qv::test::ScriptedAnswer{200, QByteArray(), std::chrono::seconds(8)});
    const IssueResult lost =
        NfeIssue::btMontarClick(connection(), *component, fields, DrawingOptions());
    EXPECT_FALSE(lost.authorised);
    EXPECT_TRUE(lost.message.contains(QStringLiteral("será consultada")))
        << lost.message.toStdString();
    EXPECT_EQ(text(QStringLiteral("SELECT CONCAT(situacao, '/', recibo) FROM nfe_emissao")),
              QStringLiteral("sem resposta/351000012345678"));
    const QString sent = text(QStringLiteral("SELECT chave FROM nfe_emissao"));

    authority.Answer(QStringLiteral("/consulta"),
                     Answer(QueryAnswer(sent, 100, QStringLiteral("Autorizado o uso da NF-e"),
                                        Protocol(sent, 100, QStringLiteral("Autorizado o uso"),
                                                 QString(), QStringLiteral("135260000000001")))));
    const IssuingFields again = InvoiceHandOff::saleNfe(connection(), QStringLiteral("V7"));
    EXPECT_EQ(again.edNota, fields.edNota);
    const IssueResult found =
        NfeIssue::btMontarClick(connection(), *component, again, DrawingOptions());
    EXPECT_TRUE(found.authorised) << found.message.toStdString();
    EXPECT_EQ(requests("/autorizacao").size(), 1u);
    EXPECT_EQ(text(QStringLiteral("SELECT CONCAT(documento, '/', chaveNfe, '/', protocoloNfe, '/', "
                                  "reciboNfe) FROM nf")),
              fields.edNota + QLatin1Char('/') + sent +
                  QStringLiteral("/135260000000001/351000012345678"));
    EXPECT_EQ(text(QStringLiteral("SELECT nf FROM venda WHERE vendaI = 'V7'")), fields.edNota);
}

// A refusal for duplicity of the very note sent (the authority had it
// already) records that note: it is this sale's own.
TEST_F(Issue, ADuplicityOfTheNoteSentRecordsIt) {
    SaleV000123();
    const IssuingFields fields = nfceFields();
    const QString k = key(65, 42);
    authority.Answer(QStringLiteral("/autorizacao"),
                     Answer(SyncAuthorisation(Protocol(k, 204,
                                                       QStringLiteral("Rejeição: Duplicidade de "
                                                                      "NF-e"),
                                                       QString()))));
    authority.Answer(QStringLiteral("/consulta"),
                     Answer(QueryAnswer(k, 100, QStringLiteral("Autorizado o uso"),
                                        Protocol(k, 100, QStringLiteral("Autorizado"), QString(),
                                                 QStringLiteral("135240000099999")))));
    const IssueResult r =
        NfceIssue::btMontarClick(connection(), *component, fields, PinnedOptions());
    EXPECT_TRUE(r.authorised) << r.message.toStdString();
    EXPECT_EQ(r.key, k);
    EXPECT_EQ(text(QStringLiteral("SELECT MAX(protocolo_nfce) FROM venda")),
              QStringLiteral("135240000099999"));
    EXPECT_EQ(requests("/autorizacao").size(), 1u);
}

// A refusal for duplicity that names another key of the shop's model,
// series and number, which this program never sent (a note issued
// elsewhere): nothing of that note is recorded on the sale, whose items and
// total were never compared with it; the number is marked taken under that
// key, "Atualizar" shows it, and the sale's next attempt takes the next
// number. A key of another issuer or another number is an ordinary refusal.
TEST_F(Issue, ADuplicityRefusalNamingANoteNeverSentHereRecordsNothingOnTheSale) {
    struct Case {
        const char* what;
        QString named;
        bool takenElsewhere;
    };
    const QDateTime now = Clock::now();
    for (const Case& c :
         {Case{"another issuer", BuildAccessKey(35, kOutsideCnpj, 1, 65, 13572468, 1, 42, now),
               false},
          Case{"another number", BuildAccessKey(35, kCnpj, 1, 65, 13572468, 1, 40, now), false},
          // Last: its "Atualizar" asks the authority.
          Case{"issued elsewhere", BuildAccessKey(35, kCnpj, 1, 65, 13572468, 1, 42, now), true}}) {
        SCOPED_TRACE(c.what);
        for (const char* t : {"venda", "movestoque", "nfe_emissao"})
            run(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        run(QStringLiteral("UPDATE parametros SET ultnfce = 41"));
        SaleV000123();
        printer.prints = 0;
        const IssuingFields fields = nfceFields();
        authority.AnswerOnce(QStringLiteral("/autorizacao"),
                             Answer(SyncAuthorisation(
                                 Protocol(key(65, 42), 539,
                                          QStringLiteral("Rejeição: Duplicidade de NF-e, com "
                                                         "diferença na Chave de Acesso [chNFe: ") +
                                              c.named + QStringLiteral("][nProt: 135240000099999]"),
                                          QString()))));
        const IssueResult r =
            NfceIssue::btMontarClick(connection(), *component, fields, PinnedOptions());
        EXPECT_FALSE(r.authorised);
        EXPECT_TRUE(r.message.startsWith(QStringLiteral("539 - "))) << r.message.toStdString();
        EXPECT_TRUE(scalar(QStringLiteral("SELECT MAX(protocolo_nfce) FROM venda")).isNull());
        EXPECT_EQ(scalar(QStringLiteral("SELECT ultnfce FROM parametros")).toInt(), 41);
        EXPECT_EQ(printer.prints, 0);
        EXPECT_TRUE(requests("/consulta").empty()) << "no other note is asked about";
        const QString row =
            QStringLiteral("SELECT CONCAT(documento, '/', situacao, '/', chave) FROM nfe_emissao");
        if (!c.takenElsewhere) {
            EXPECT_EQ(text(row), QStringLiteral("V000123/rejeitada/") + key(65, 42));
            EXPECT_EQ(nfceFields().edNota, QStringLiteral("42")) << "the number stays the sale's";
            continue;
        }
        EXPECT_TRUE(r.message.contains(QStringLiteral("A SEFAZ já tem a NFC-e 42 da série 1 com a "
                                                      "chave ") +
                                       c.named +
                                       QStringLiteral(", que não foi emitida por este "
                                                      "sistema")))
            << r.message.toStdString();
        EXPECT_EQ(text(row), QStringLiteral("/externa/") + c.named);

        // "Atualizar" on that number shows what the authority says of it,
        // and records nothing on the sale.
        authority.AnswerOnce(
            QStringLiteral("/consulta"),
            Answer(QueryAnswer(c.named, 100, QStringLiteral("Autorizado o uso da NF-e"),
                               Protocol(c.named, 100, QStringLiteral("Autorizado o uso"), QString(),
                                        QStringLiteral("135240000099999")))));
        const QStringList told = refreshed(fields);
        ASSERT_EQ(told.size(), 1);
        EXPECT_TRUE(told.first().contains(
            QStringLiteral("não foi emitida por este sistema e não pertence a nenhum documento")))
            << told.first().toStdString();
        EXPECT_TRUE(scalar(QStringLiteral("SELECT MAX(protocolo_nfce) FROM venda")).isNull());
        EXPECT_EQ(text(row), QStringLiteral("/externa/") + c.named);

        // The sale's next attempt takes the next number and is authorised.
        const IssuingFields next = nfceFields();
        EXPECT_EQ(next.edNota, QStringLiteral("43"));
        authority.AnswerOnce(
            QStringLiteral("/autorizacao"),
            Answer(SyncAuthorisation(Protocol(key(65, 43), 100, QStringLiteral("Autorizado"),
                                              QString(), QStringLiteral("135240000000043")))));
        const IssueResult again =
            NfceIssue::btMontarClick(connection(), *component, next, PinnedOptions());
        EXPECT_TRUE(again.authorised) << again.message.toStdString();
        EXPECT_EQ(again.key, key(65, 43));
        EXPECT_EQ(text(QStringLiteral("SELECT MAX(protocolo_nfce) FROM venda")),
                  QStringLiteral("135240000000043"));
        EXPECT_EQ(scalar(QStringLiteral("SELECT ultnfce FROM parametros")).toInt(), 43);
    }
}

// The answer came, but the session died before its record committed (the
// server ends it while the record waits for the sale): nothing prints, the
// note stays to be asked about, and "Atualizar" records what the authority
// says, with its status shown.
TEST_F(Issue, AnAuthorisedNoteWhoseRecordFailedIsRecordedByTheRefresh) {
    SaleV000123();
    const IssuingFields fields = nfceFields();
    const QString k = key(65, 42);
    answerAuthorised(k);
    IssueResult r;
    {
        Connection holder;
        holder.setSettings(qv::test::TestDatabase::shared().settings());
        TransactionGuard held(holder);
        holder.run(QStringLiteral("UPDATE venda SET desconto = 0 WHERE vendaI = 'V000123'"));
        std::atomic<qlonglong> self{scalar(QStringLiteral("SELECT CONNECTION_ID()")).toLongLong()};
        QString killed;
        std::thread killer([&] {
            Connection watcher;
            watcher.setSettings(qv::test::TestDatabase::shared().settings());
            if (qv::test::waitForLockWaits(watcher, {&self}))
                watcher.run(QStringLiteral("KILL ") + QString::number(self.load()));
            else
                killed = QStringLiteral("the record never waited for the sale");
        });
        try {
            r = NfceIssue::btMontarClick(connection(), *component, fields, PinnedOptions());
        } catch (const std::exception& e) {
            r.message = QString::fromUtf8(e.what());
        }
        killer.join();
        EXPECT_TRUE(killed.isEmpty()) << killed.toStdString();
    }
    EXPECT_FALSE(r.authorised);
    EXPECT_TRUE(r.message.contains(QStringLiteral("foi autorizada pela SEFAZ (protocolo "
                                                  "135240000012345), mas não foi registrada")))
        << r.message.toStdString();
    EXPECT_EQ(printer.prints, 0);
    EXPECT_EQ(text(QStringLiteral("SELECT situacao FROM nfe_emissao")),
              QStringLiteral("sem resposta"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT ultnfce FROM parametros")).toInt(), 41);

    authority.Answer(QStringLiteral("/consulta"),
                     Answer(QueryAnswer(k, 100, QStringLiteral("Autorizado o uso da NF-e"),
                                        Protocol(k, 100, QStringLiteral("Autorizado o uso"),
                                                 QString(), QStringLiteral("135240000012345")))));
    AnswerTabs answers;
    MaintenanceCommands commands(*component, answers, nullptr, &connection(), false);
    commands.Fields = [&] { return fields; };
    commands.btatualizarnfeClick();
    EXPECT_EQ(text(QStringLiteral("SELECT MAX(protocolo_nfce) FROM venda")),
              QStringLiteral("135240000012345"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT ultnfce FROM parametros")).toInt(), 42);
    EXPECT_EQ(text(QStringLiteral("SELECT situacao FROM nfe_emissao")),
              QStringLiteral("autorizada"));
    const QString dados = answers.MemoDados->toPlainText();
    EXPECT_TRUE(dados.contains(QStringLiteral("cStat: 100\n"))) << dados.toStdString();
    EXPECT_TRUE(dados.contains(QStringLiteral("Protocolo: 135240000012345")));
    EXPECT_EQ(printer.pdfs, 1);
    EXPECT_EQ(requests("/autorizacao").size(), 1u);
}

// The server ends the record step in a deadlock: the step runs again, and
// the note, sent before the step began, is not sent a second time.
TEST_F(Issue, ADeadlockedRecordRunsAgainWithoutASecondSend) {
    SaleV000123();
    const IssuingFields fields = nfceFields();
    answerAuthorised(key(65, 42));
    std::atomic<qlonglong> self{scalar(QStringLiteral("SELECT CONNECTION_ID()")).toLongLong()};
    std::promise<void> ready;
    QString rawError;
    std::thread raw([&] {
        try {
            Connection c;
            c.setSettings(qv::test::TestDatabase::shared().settings());
            Connection watcher;
            watcher.setSettings(qv::test::TestDatabase::shared().settings());
            TransactionGuard tx(c);
            // Heavier than the record step, so that the server ends that one.
            c.run(QStringLiteral("INSERT INTO rastro (historico) SELECT 'CARGA' FROM "
                                 "seq_1_to_40"));
            c.run(QStringLiteral("UPDATE venda SET desconto = 0 WHERE vendaI = 'V000123'"));
            ready.set_value();
            if (!qv::test::waitForLockWaits(watcher, {&self}))
                rawError = QStringLiteral("the record step never waited for the sale");
            c.run(QStringLiteral("SELECT id FROM nfe_emissao WHERE documento = 'V000123' FOR "
                                 "UPDATE"));
            tx.commit();
        } catch (const std::exception& e) {
            rawError = QString::fromUtf8(e.what());
        }
    });
    ready.get_future().wait();
    const long long retries = TransactionRetries();
    IssueResult r;
    try {
        r = NfceIssue::btMontarClick(connection(), *component, fields, PinnedOptions());
    } catch (const std::exception& e) {
        r.message = QString::fromUtf8(e.what());
    }
    raw.join();
    EXPECT_TRUE(rawError.isEmpty()) << rawError.toStdString();
    EXPECT_TRUE(r.authorised) << r.message.toStdString();
    EXPECT_EQ(TransactionRetries() - retries, 1);
    EXPECT_EQ(requests("/autorizacao").size(), 1u);
    EXPECT_EQ(text(QStringLiteral("SELECT MAX(protocolo_nfce) FROM venda")),
              QStringLiteral("135240000012345"));
    EXPECT_EQ(printer.prints, 1);
}

// Two terminals holding the number 42 at once, while a third holds the
// shop's row: one gets 42, the other is told the next free one.
TEST_F(Issue, TwoTerminalsHoldingOneNumberAtOnceGetTwo) {
    Connection holder;
    holder.setSettings(qv::test::TestDatabase::shared().settings());
    TransactionGuard held(holder);
    ShopParameters::lockCounters(holder);
    NumberHold holds[2];
    const bool waited = qv::test::runTwoWaiting(
        connection(), qv::test::WaitOn::RowLock,
        [&](int i, std::atomic<qlonglong>& id) {
            Connection c;
            c.setSettings(qv::test::TestDatabase::shared().settings());
            id = c.scalar(QStringLiteral("SELECT CONNECTION_ID()")).toLongLong();
            NoteRecord r;
            r.modelo = 65;
            r.serie = 1;
            r.numero = 42;
            r.documento = i == 0 ? QStringLiteral("V1") : QStringLiteral("V2");
            r.tipomov = QStringLiteral("SV");
            holds[i] = NoteRecords::hold(c, r);
        },
        [&] { held.commit(); });
    EXPECT_TRUE(waited);
    EXPECT_NE(holds[0].held, holds[1].held);
    EXPECT_EQ(std::min(holds[0].number, holds[1].number), 42);
    EXPECT_EQ(std::max(holds[0].number, holds[1].number), 43);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM nfe_emissao")).toInt(), 1);
}

// Two counters sending one sale's note at once, of the same model or not:
// the second waits for the first's hold under the same lock, then finds
// the first's note standing for the sale and holds nothing, not even
// another number.
TEST_F(Issue, TwoCountersSendingOneSaleHoldOneNote) {
    struct Case {
        const char* name;
        int models[2];
        int numbers[2];
    };
    for (const Case& c :
         {Case{"NFC-e e NFC-e", {65, 65}, {42, 42}}, Case{"NF-e e NF-e", {55, 55}, {18, 18}},
          Case{"NF-e e NFC-e", {55, 65}, {18, 42}}}) {
        SCOPED_TRACE(c.name);
        run(QStringLiteral("DELETE FROM nfe_emissao"));
        Connection holder;
        holder.setSettings(qv::test::TestDatabase::shared().settings());
        TransactionGuard held(holder);
        ShopParameters::lockCounters(holder);
        NumberHold holds[2];
        const bool waited = qv::test::runTwoWaiting(
            connection(), qv::test::WaitOn::RowLock,
            [&](int i, std::atomic<qlonglong>& id) {
                Connection counter;
                counter.setSettings(qv::test::TestDatabase::shared().settings());
                id = counter.scalar(QStringLiteral("SELECT CONNECTION_ID()")).toLongLong();
                NoteRecord r;
                r.modelo = c.models[i];
                r.serie = 1;
                r.numero = c.numbers[i];
                r.documento = QStringLiteral("V1");
                r.tipomov = QStringLiteral("SV");
                r.chave = key(r.modelo, r.numero);
                holds[i] = NoteRecords::hold(counter, r);
            },
            [&] { held.commit(); });
        EXPECT_TRUE(waited);
        ASSERT_NE(holds[0].held, holds[1].held);
        const NumberHold& first = holds[0].held ? holds[0] : holds[1];
        const NumberHold& second = holds[0].held ? holds[1] : holds[0];
        ASSERT_TRUE(second.standing.has_value()) << "given the number " << second.number;
        EXPECT_EQ(second.standing->id, first.id);
        EXPECT_EQ(second.standing->situacao, QStringLiteral("sem resposta"));
        EXPECT_EQ(second.number, 0);
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM nfe_emissao")).toInt(), 1);
    }
}

// A sale cancelled at another terminal while its note is being held: the
// hold waits for the cancellation's lock on the counters, then finds the sale
// cancelled and holds nothing, so no note goes out for a cancelled sale
// (and a cancellation that comes after the hold finds the note standing).
TEST_F(Issue, ASaleCancelledWhileItsNoteIsHeldTakesNoNote) {
    SaleV000123();
    Connection canceller;
    canceller.setSettings(qv::test::TestDatabase::shared().settings());
    TransactionGuard cancelling(canceller);
    canceller.run(QStringLiteral("SELECT vendaI FROM venda WHERE vendaI = 'V000123' FOR UPDATE"));
    canceller.run(QStringLiteral("UPDATE venda SET fechada = 'C' WHERE vendaI = 'V000123'"));
    ShopParameters::lockCounters(canceller);
    std::atomic<qlonglong> id{0};
    std::atomic<bool> done{false};
    NumberHold hold;
    std::thread counter([&] {
        Connection c;
        c.setSettings(qv::test::TestDatabase::shared().settings());
        id = c.scalar(QStringLiteral("SELECT CONNECTION_ID()")).toLongLong();
        NoteRecord r;
        r.modelo = 65;
        r.serie = 1;
        r.numero = 42;
        r.documento = QStringLiteral("V000123");
        r.tipomov = QStringLiteral("SV");
        r.chave = key(65, 42);
        hold = NoteRecords::hold(c, r);
        done = true;
    });
    const bool waited = qv::test::waitForLockWaits(connection(), {&id}, &done);
    cancelling.commit();
    counter.join();
    EXPECT_TRUE(waited) << "the hold waits for the cancellation";
    EXPECT_FALSE(hold.held);
    EXPECT_TRUE(hold.refusal.contains(QStringLiteral("está cancelada")))
        << hold.refusal.toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM nfe_emissao")).toInt(), 0);
}

// A counter that finds its sale's note being sent by another counter sends
// nothing, asks the authority nothing and takes no number: it says so.
TEST_F(Issue, ASaleWhoseNoteAnotherCounterIsSendingIsNotSentAgain) {
    SaleV000123();
    const IssuingFields fields = nfceFields();
    ASSERT_EQ(fields.edNota, QStringLiteral("42"));
    Connection other;
    other.setSettings(qv::test::TestDatabase::shared().settings());
    ASSERT_EQ(other
                  .scalar(QStringLiteral("SELECT GET_LOCK(?, 0)"),
                          {NoteDelivery::sendLockName(other, QStringLiteral("V000123"),
                                                      QStringLiteral("SV"))})
                  .toInt(),
              1);
    NoteRecord sending;
    sending.modelo = 65;
    sending.serie = 1;
    sending.numero = 42;
    sending.documento = QStringLiteral("V000123");
    sending.tipomov = QStringLiteral("SV");
    sending.chave = key(65, 42);
    ASSERT_TRUE(NoteRecords::hold(other, sending).held);

    const IssueResult r =
        NfceIssue::btMontarClick(connection(), *component, fields, PinnedOptions());
    EXPECT_FALSE(r.authorised);
    EXPECT_EQ(r.message, QStringLiteral("A NFC-e 42 (série 1, chave ") + key(65, 42) +
                             QStringLiteral(") da venda V000123 já está sendo enviada por outro "
                                            "terminal: nada foi enviado."));
    EXPECT_TRUE(authority.Requests().empty());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM nfe_emissao")).toInt(), 1);
}

// A sale has one note: with its NFC-e authorised or under way, its NF-e is
// refused naming that note and its state, when the window would open and
// when a window opened before sends; the same the other way round. Once
// the first is cancelled at the authority, the other model goes.
TEST_F(Issue, ASaleHasOneNoteWhicheverModelCameFirst) {
    SaleV000123();
    const IssuingFields nfe = InvoiceHandOff::saleNfe(connection(), QStringLiteral("V000123"));
    const IssuingFields nfce = nfceFields();
    struct Case {
        int model; // of the note the sale has
        int number;
        const char* situacao;
        const char* state; // as the refusal names it
    };
    const QString protocol = QStringLiteral("135260000000077");
    for (const Case& c : {Case{65, 42, "autorizada", "autorizada (protocolo 135260000000077)"},
                          Case{65, 42, "sem resposta", "enviada e ainda sem resposta da SEFAZ"},
                          Case{55, 18, "autorizada", "autorizada (protocolo 135260000000077)"}}) {
        SCOPED_TRACE(c.model);
        SCOPED_TRACE(c.situacao);
        run(QStringLiteral("DELETE FROM nfe_emissao"));
        connection().run(
            QStringLiteral("INSERT INTO nfe_emissao (modelo, serie, numero, "
                           "documento, tipomov, chave, situacao, protocolo) VALUES "
                           "(?, 1, ?, 'V000123', 'SV', ?, ?, ?)"),
            {c.model, c.number, key(c.model, c.number), QString::fromLatin1(c.situacao), protocol});
        const bool hasNfce = c.model == 65;
        const QString held = hasNfce ? QStringLiteral("NFC-e") : QStringLiteral("NF-e");
        const QString wanted = hasNfce ? QStringLiteral("NF-e") : QStringLiteral("NFC-e");
        // One never answered cannot be cancelled yet: the clerk asks the
        // authority first, by sending the NFC-e again, which asks before it
        // sends.
        const QString refusal =
            QString::fromLatin1(c.situacao) == QLatin1String("autorizada")
                ? QStringLiteral("A venda V000123 já tem a %1 %2 (série 1, chave %3), %4: uma "
                                 "venda tem uma só nota fiscal. Para emitir a %5, cancele antes a "
                                 "%1 (evento de cancelamento). Nada foi enviado.")
                      .arg(held)
                      .arg(c.number)
                      .arg(key(c.model, c.number), QString::fromLatin1(c.state), wanted)
                : QStringLiteral("A venda V000123 já tem a %1 %2 (série 1, chave %3), %4: uma "
                                 "venda tem uma só nota fiscal. Use \"Enviar NFC-e\" de novo na "
                                 "Consulta de Vendas: ele consulta essa NFC-e na SEFAZ antes de "
                                 "qualquer novo envio. Se a SEFAZ a autorizou, cancele-a (evento "
                                 "de cancelamento) antes de emitir a %5; se a rejeitou, a %5 pode "
                                 "ser emitida. Nada foi enviado.")
                      .arg(held)
                      .arg(c.number)
                      .arg(key(c.model, c.number), QString::fromLatin1(c.state), wanted);
        try {
            if (hasNfce)
                InvoiceHandOff::saleNfe(connection(), QStringLiteral("V000123"));
            else
                nfceFields();
            ADD_FAILURE() << "the window was filled";
        } catch (const AppError& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), refusal);
        }
        const IssueResult sent =
            hasNfce ? NfeIssue::btMontarClick(connection(), *component, nfe, PinnedOptions())
                    : NfceIssue::btMontarClick(connection(), *component, nfce, PinnedOptions());
        EXPECT_FALSE(sent.authorised);
        EXPECT_EQ(sent.message, refusal);
        EXPECT_TRUE(authority.Requests().empty());
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM nfe_emissao")).toInt(), 1);
    }
    NoteRecords::cancelled(connection(), key(55, 18));
    EXPECT_EQ(nfceFields().edNota, QStringLiteral("42")) << "the NF-e cancelled, the NFC-e goes";
}

// A note cancelled at the authority is cancelled in every record of it,
// whichever window sent the event or found it so: its row and the
// register's note of its key.
TEST_F(Issue, ANoteCancelledAtTheAuthorityIsCancelledInTheRegisterToo) {
    const QString k = key(55, 18);
    run(QStringLiteral("INSERT INTO nfe_emissao (modelo, serie, numero, documento, tipomov, chave, "
                       "situacao) VALUES (55, 1, 18, 'V1', 'SV', '") +
        k + QStringLiteral("', 'autorizada')"));
    run(QStringLiteral("INSERT INTO nf (documento, tipo, favorecido, serie, chaveNfe) VALUES "
                       "('18', 'S', 20, '1', '") +
        k + QStringLiteral("')"));
    NoteRecords::cancelled(connection(), k);
    EXPECT_EQ(text(QStringLiteral("SELECT situacao FROM nfe_emissao")),
              QStringLiteral("cancelada"));
    EXPECT_EQ(text(QStringLiteral("SELECT cancelada FROM nf")), QStringLiteral("S"));
}

// Notes an earlier version issued, of which the program keeps no row: a
// sale's NFC-e, whose protocol the sale alone keeps, and a sale's NF-e,
// which the register holds under the sale's number, its client and its
// key. Each stands for the sale as the program's own note does: the other
// model is refused naming it, when the window would open and when a window
// opened before sends, and the same model sends nothing.
TEST_F(Issue, ANoteAnEarlierVersionIssuedIsTheSalesOneNote) {
    SaleV000123();
    const IssuingFields nfe = InvoiceHandOff::saleNfe(connection(), QStringLiteral("V000123"));
    const IssuingFields nfce = nfceFields();
    const auto refused = [&](const std::function<void()>& handOff, const QString& refusal) {
        try {
            handOff();
            ADD_FAILURE() << "the window was filled";
        } catch (const AppError& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), refusal);
        }
    };

    run(QStringLiteral("UPDATE venda SET protocolo_nfce = '135250000000059'"));
    const QString earlierNfce = QStringLiteral("NFC-e (protocolo 135250000000059)");
    const QString toNfe =
        QStringLiteral("A venda V000123 já tem a %1, autorizada (protocolo 135250000000059): uma "
                       "venda tem uma só nota fiscal. Para emitir a NF-e, cancele antes a NFC-e "
                       "(evento de cancelamento). Nada foi enviado.")
            .arg(earlierNfce);
    refused([&] { InvoiceHandOff::saleNfe(connection(), QStringLiteral("V000123")); }, toNfe);
    EXPECT_EQ(NfeIssue::btMontarClick(connection(), *component, nfe, PinnedOptions()).message,
              toNfe);
    const QString sentAlready =
        QStringLiteral("A %1 deste documento já foi autorizada (protocolo 135250000000059): nada "
                       "foi enviado.")
            .arg(earlierNfce);
    {
        ScriptedDialogs dialogs;
        dialogs.answer(DialogResult::Ok);
        EXPECT_FALSE(InvoiceHandOff::saleNfce(*db, QStringLiteral("V000123"), QString(),
                                              QStringLiteral("QUORVIN")));
        EXPECT_EQ(dialogs.texts(), QStringList{sentAlready});
    }
    EXPECT_EQ(NfceIssue::btMontarClick(connection(), *component, nfce, PinnedOptions()).message,
              sentAlready);

    const QString k = key(55, 175);
    earlierNfe175("N");
    const QString earlierNfe = QStringLiteral("NF-e 175 (série 1, chave %1)").arg(k);
    const QString toNfce =
        QStringLiteral("A venda V000123 já tem a %1, autorizada (protocolo 135250000000175): uma "
                       "venda tem uma só nota fiscal. Para emitir a NFC-e, cancele antes a NF-e "
                       "(evento de cancelamento). Nada foi enviado.")
            .arg(earlierNfe);
    refused([&] { nfceFields(); }, toNfce);
    EXPECT_EQ(NfceIssue::btMontarClick(connection(), *component, nfce, PinnedOptions()).message,
              toNfce);
    EXPECT_EQ(NfeIssue::btMontarClick(connection(), *component, nfe, PinnedOptions()).message,
              QStringLiteral("A %1 deste documento já foi autorizada (protocolo "
                             "135250000000175): nada foi enviado.")
                  .arg(earlierNfe));

    EXPECT_TRUE(authority.Requests().empty());
    EXPECT_EQ(text(QStringLiteral("SELECT COUNT(*) FROM nfe_emissao")), QStringLiteral("0"));
}

// An NF-e an earlier program cancelled in the register alone, while the
// authority holds it authorised: "Atualizar" with its number asks the
// authority by the key the register keeps, and the register follows what it
// says; the note standing again, the sale's other note is refused. Once the
// authority has it cancelled, the register has it so too. Nothing is sent.
TEST_F(Issue, ARefreshSetsAnEarlierNoteInTheRegisterToWhatTheAuthoritySays) {
    Settings().Geral().SetModeloDF(TqvModeloDF::moNFe);
    SaleV000123();
    const QString k = key(55, 175);
    earlierNfe175("S");
    IssuingFields fields = InvoiceHandOff::saleNfe(connection(), QStringLiteral("V000123"));
    fields.edNota = QStringLiteral("175");
    const QString name = QStringLiteral("NF-e 175 (série 1, chave %1)").arg(k);
    const auto refreshedWindow = [&] { return refreshInWindow(fields); };
    const auto answered = [&](int cStat, const QString& xMotivo) {
        authority.Answer(
            QStringLiteral("/consulta"),
            Answer(QueryAnswer(k, cStat, xMotivo,
                               Protocol(k, 100, QStringLiteral("Autorizado o uso"), QString(),
                                        QStringLiteral("135250000000175")))));
    };

    answered(100, QStringLiteral("Autorizado o uso da NF-e"));
    EXPECT_EQ(refreshedWindow(),
              QStringList{QStringLiteral("A %1 está autorizada na SEFAZ (protocolo "
                                         "135250000000175): estava cancelada no registro de "
                                         "notas fiscais, e lá voltou a valer. Os itens e "
                                         "títulos que aquele cancelamento excluiu não voltaram "
                                         "com ela: confira-os e lance de novo o que faltar.")
                              .arg(name)});
    EXPECT_EQ(text(QStringLiteral("SELECT cancelada FROM nf")), QStringLiteral("N"));
    try {
        nfceFields();
        ADD_FAILURE() << "the NFC-e window was filled";
    } catch (const AppError& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(name)) << e.what();
    }

    answered(101, QStringLiteral("Cancelamento de NF-e homologado"));
    EXPECT_EQ(refreshedWindow(),
              QStringList{QStringLiteral("A %1 está cancelada na SEFAZ: ela passa a constar "
                                         "cancelada também aqui.")
                              .arg(name)});
    EXPECT_EQ(text(QStringLiteral("SELECT cancelada FROM nf")), QStringLiteral("S"));
    // Asked again, nothing changes here: the clerk is told so in words.
    EXPECT_EQ(
        refreshedWindow(),
        QStringList{QStringLiteral("A %1 está cancelada na SEFAZ: nada mudou aqui.").arg(name)});
    EXPECT_TRUE(requests("/autorizacao").empty());
    EXPECT_EQ(text(QStringLiteral("SELECT COUNT(*) FROM nfe_emissao")), QStringLiteral("0"));
}

// A sale's NF-e issued here, which the register's "Cancelar" of an earlier
// program cancelled in the books alone while the authority holds it
// authorised (its row says "autorizada", the register's note "S" with the
// clerk's motive): "Atualizar NFE" with its number sets the register to
// what the authority says, and says what did not come back. Asked again,
// it says in words that nothing changed; once the authority has it
// cancelled, the register says so.
TEST_F(Issue, ARefreshSetsTheRegisterToTheAuthorityForANoteWithItsRow) {
    Settings().Geral().SetModeloDF(TqvModeloDF::moNFe);
    SaleV000123();
    IssuingFields fields = InvoiceHandOff::saleNfe(connection(), QStringLiteral("V000123"));
    ASSERT_EQ(fields.edNota, QStringLiteral("1"));
    ASSERT_FALSE(authorisedAs(fields, 1).isEmpty());
    const QString k = key(55, 1);
    run(QStringLiteral("UPDATE nf SET cancelada = 'S', motivo = 'VALOR ERRADO', obs = ''"));
    const QString name = QStringLiteral("NF-e 1 (série 1, chave %1)").arg(k);
    const auto answered = [&](int cStat, const QString& xMotivo) {
        authority.Answer(
            QStringLiteral("/consulta"),
            Answer(QueryAnswer(k, cStat, xMotivo,
                               Protocol(k, 100, QStringLiteral("Autorizado o uso"), QString(),
                                        QStringLiteral("135260000000001")))));
    };
    const QString register_ =
        QStringLiteral("SELECT CONCAT(cancelada, '/', COALESCE(motivo, '')) FROM nf");

    answered(100, QStringLiteral("Autorizado o uso da NF-e"));
    EXPECT_EQ(refreshed(fields, true),
              QStringList{QStringLiteral("A %1 está autorizada na SEFAZ (protocolo "
                                         "135260000000001): estava cancelada no registro de "
                                         "notas fiscais, e lá voltou a valer. Os itens e "
                                         "títulos que aquele cancelamento excluiu não voltaram "
                                         "com ela: confira-os e lance de novo o que faltar.")
                              .arg(name)});
    EXPECT_EQ(text(register_), QStringLiteral("N/VALOR ERRADO"));
    EXPECT_EQ(refreshed(fields, true),
              QStringList{QStringLiteral("A %1 está autorizada na SEFAZ (protocolo "
                                         "135260000000001): nada mudou aqui.")
                              .arg(name)});

    answered(101, QStringLiteral("Cancelamento de NF-e homologado"));
    const QStringList told = refreshed(fields, true);
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told.first().startsWith(QStringLiteral("A %1 está cancelada na SEFAZ").arg(name)))
        << told.first().toStdString();
    EXPECT_EQ(text(register_), QStringLiteral("S/CANCELADA NA SEFAZ"));
    EXPECT_EQ(requests("/autorizacao").size(), 1u);
}

// An NF-e an earlier version issued for the sale, which the register alone
// keeps: cancelled there by the register's "Cancelar" (the clerk's motive)
// and not by the authority, it still speaks for the sale until "Atualizar"
// says what the authority holds; cancelled by its event (the flag an
// earlier program's event wrote, or the authority's word here), it does
// not.
TEST_F(Issue, AnEarlierNoteTheBooksAloneCancelledStandsForTheSale) {
    Settings().Geral().SetModeloDF(TqvModeloDF::moNFe);
    SaleV000123();
    const QString k = key(55, 175);
    const QString name = QStringLiteral("NF-e 175 (série 1, chave %1)").arg(k);
    struct Case {
        const char* what;
        QVariant motivo;
        bool stands;
    } cases[] = {{"cancelled in the register", QStringLiteral("NOTA ERRADA"), true},
                 {"cancelled by an earlier event", QVariant(), false},
                 {"cancelled at the authority", QStringLiteral("CANCELADA NA SEFAZ"), false},
                 {"denied by the authority", QStringLiteral("USO DENEGADO 302"), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        run(QStringLiteral("DELETE FROM nf"));
        earlierNfe175("S");
        connection().run(QStringLiteral("UPDATE nf SET motivo = ?"), {c.motivo});
        const std::optional<LiveNote> live =
            LiveNotes::ofSale(connection(), QStringLiteral("V000123"));
        EXPECT_EQ(live.has_value(), c.stands);
        if (live) {
            EXPECT_EQ(live->name(), name);
        }
    }

    // Standing, the sale's "N.F.E." sends nothing; "Atualizar" finds it
    // cancelled at the authority, and the sale is free for another note.
    run(QStringLiteral("UPDATE nf SET motivo = 'NOTA ERRADA'"));
    IssuingFields fields = InvoiceHandOff::saleNfe(connection(), QStringLiteral("V000123"));
    EXPECT_EQ(NfeIssue::btMontarClick(connection(), *component, fields, PinnedOptions()).message,
              QStringLiteral("A %1 deste documento já foi autorizada (protocolo "
                             "135250000000175): nada foi enviado. O registro de notas fiscais a "
                             "tem cancelada, mas a SEFAZ não registrou o cancelamento: "
                             "\"Atualizar NFE\" na janela Emissão de NF-e, com o número dela, "
                             "põe no registro o que a SEFAZ diz.")
                  .arg(name));
    EXPECT_TRUE(authority.Requests().empty());
    authority.Answer(QStringLiteral("/consulta"),
                     Answer(QueryAnswer(k, 101, QStringLiteral("Cancelamento de NF-e homologado"),
                                        Protocol(k, 100, QStringLiteral("Autorizado o uso"),
                                                 QString(), QStringLiteral("135250000000175")))));
    fields.edNota = QStringLiteral("175");
    EXPECT_EQ(refreshInWindow(fields),
              QStringList{QStringLiteral("A %1 está cancelada na SEFAZ: ela passa a constar "
                                         "cancelada também aqui.")
                              .arg(name)});
    EXPECT_FALSE(LiveNotes::ofSale(connection(), QStringLiteral("V000123")));
    EXPECT_TRUE(requests("/autorizacao").empty());
}

// The sale's NF-e sent with the number of the NF-e an earlier version
// issued for it, which the register keeps flagged cancelled while the
// authority holds it authorised: the authority refuses it for duplicity
// naming that note, which is the sale's own note. It is recorded as the
// sale's, the register's note stands again, and the sale takes no second
// note.
TEST_F(Issue, ADuplicityRefusalNamingTheSalesEarlierNoteRecordsItAsTheSales) {
    Settings().Geral().SetModeloDF(TqvModeloDF::moNFe);
    SaleV000123();
    // Another numeric code than this program's notes draw.
    const QString earlier = BuildAccessKey(35, kCnpj, 1, 55, 13572468, 1, 175, Clock::now());
    run(QStringLiteral("UPDATE venda SET nf = 175"));
    connection().run(QStringLiteral("INSERT INTO nf (documento, favorecido, tipo, serie, "
                                    "chaveNfe, protocoloNfe, cancelada) VALUES ('175', 20, 'S', "
                                    "'1', ?, '135250000000175', 'S')"),
                     {earlier});
    const IssuingFields fields = InvoiceHandOff::saleNfe(connection(), QStringLiteral("V000123"));
    ASSERT_EQ(fields.edNota, QStringLiteral("175"));
    authority.Answer(QStringLiteral("/autorizacao"), Answer(BatchReceipt()));
    authority.Answer(
        QStringLiteral("/retautorizacao"),
        Answer(ReceiptAnswer(
            104, QStringLiteral("Lote processado"),
            Protocol(key(55, 175), 539,
                     QStringLiteral("Rejeição: Duplicidade de NF-e, com diferença na Chave de "
                                    "Acesso [chNFe: ") +
                         earlier + QStringLiteral("][nProt: 135250000000175]"),
                     QString()))));
    authority.Answer(QStringLiteral("/consulta"),
                     Answer(QueryAnswer(earlier, 100, QStringLiteral("Autorizado o uso da NF-e"),
                                        Protocol(earlier, 100, QStringLiteral("Autorizado o uso"),
                                                 QString(), QStringLiteral("135250000000175")))));
    const IssueResult r =
        NfeIssue::btMontarClick(connection(), *component, fields, PinnedOptions());
    EXPECT_TRUE(r.authorised) << r.message.toStdString();
    EXPECT_FALSE(r.message.contains(QStringLiteral("não foi emitida por este sistema")))
        << r.message.toStdString();
    EXPECT_EQ(text(QStringLiteral("SELECT CONCAT(documento, '/', situacao, '/', chave) FROM "
                                  "nfe_emissao")),
              QStringLiteral("V000123/autorizada/") + earlier);
    EXPECT_EQ(text(QStringLiteral("SELECT cancelada FROM nf")), QStringLiteral("N"));
    const std::optional<LiveNote> live = LiveNotes::ofSale(connection(), QStringLiteral("V000123"));
    ASSERT_TRUE(live);
    EXPECT_EQ(live->chave, earlier);
    // The next "N.F.E." sends nothing.
    EXPECT_FALSE(
        NfeIssue::btMontarClick(connection(), *component,
                                InvoiceHandOff::saleNfe(connection(), QStringLiteral("V000123")),
                                PinnedOptions())
            .authorised);
    EXPECT_EQ(requests("/autorizacao").size(), 1u);
}

// A cancelled sale has no note: "Enviar NFC-e" says so before anything is
// asked, and a window opened before the sale was cancelled sends nothing.
TEST_F(Issue, ACancelledSaleHasNoNote) {
    SaleV000123();
    const IssuingFields nfe = InvoiceHandOff::saleNfe(connection(), QStringLiteral("V000123"));
    run(QStringLiteral("UPDATE venda SET fechada = 'C' WHERE vendaI = 'V000123'"));
    const QString refusal = QStringLiteral("A venda V000123 está cancelada: uma venda cancelada "
                                           "não tem nota fiscal. Nada foi montado nem enviado.");
    ScriptedDialogs dialogs;
    try {
        InvoiceHandOff::saleNfce(*db, QStringLiteral("V000123"), QString(),
                                 QStringLiteral("QUORVIN"));
        ADD_FAILURE() << "the sale's NFC-e was filled";
    } catch (const AppError& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), refusal);
    }
    EXPECT_TRUE(dialogs.asked().empty());
    const IssueResult sent =
        NfeIssue::btMontarClick(connection(), *component, nfe, PinnedOptions());
    EXPECT_EQ(sent.message, refusal);
    EXPECT_TRUE(authority.Requests().empty());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM nfe_emissao")).toInt(), 0);
}

// A number given again after its note was cancelled is that note's: the
// clerk is told which note it is and the number the new note took.
TEST_F(Issue, ACancelledNotesNumberGivenAgainNamesThatNote) {
    SaleV000123();
    IssuingFields fields = nfceFields();
    answerAuthorised(key(65, 42), 100, QStringLiteral("135260000000042"));
    ASSERT_TRUE(
        NfceIssue::btMontarClick(connection(), *component, fields, PinnedOptions()).authorised);
    NoteRecords::cancelled(connection(), key(65, 42));
    EXPECT_EQ(text(QStringLiteral("SELECT protocolo_nfce FROM venda WHERE vendaI = 'V000123' "
                                  "LIMIT 1")),
              QStringLiteral("CANCELADA"));
    answerAuthorised(key(65, 43), 100, QStringLiteral("135260000000043"));
    const IssueResult again =
        NfceIssue::btMontarClick(connection(), *component, fields, PinnedOptions());
    EXPECT_TRUE(again.authorised) << again.message.toStdString();
    EXPECT_EQ(again.message, QStringLiteral("O número 42 é da NFC-e 42 (série 1, chave ") +
                                 key(65, 42) +
                                 QStringLiteral(") da venda V000123, cancelada: um número usado "
                                                "não volta a servir. Esta nota recebeu o número "
                                                "43."));
    EXPECT_EQ(text(QStringLiteral("SELECT protocolo_nfce FROM venda WHERE vendaI = 'V000123' "
                                  "LIMIT 1")),
              QStringLiteral("135260000000043"));
}

// A refused note keeps its number for its own sale's next attempt; another
// sale is offered the next number, and one issued with a number proposed
// before gets the next free one. A number typed over the kept one is not
// used, and the clerk is told why.
TEST_F(Issue, ARefusedNoteKeepsItsNumberForItsSale) {
    SaleV000123();
    run(QStringLiteral("INSERT INTO venda (vendaI, formapagto, cliente, subtotal, desconto, total, "
                       "fechada, data) VALUES ('V000124', 'AV', 20, 50, 0, 50, 'S', "
                       "'2026-01-15')"));
    run(QStringLiteral("INSERT INTO movestoque (documento, favorecido, produto, data, TipoMov, "
                       "qtd, VlrUnit, VlrTotal, und) VALUES "
                       "('V000124', 20, 101, '2026-01-15', 'SV', 1, 50, 50, 'UN')"));
    IssuingFields first = nfceFields();
    const IssuingFields stale = nfceFields(QStringLiteral("V000124"));
    ASSERT_EQ(stale.edNota, QStringLiteral("42"));
    authority.AnswerOnce(
        QStringLiteral("/autorizacao"),
        Answer(SyncAuthorisation(Protocol(key(65, 42), 225,
                                          QStringLiteral("Rejeição: Falha no Schema "
                                                         "XML"),
                                          QString()))));
    EXPECT_EQ(NfceIssue::btMontarClick(connection(), *component, first, PinnedOptions()).message,
              QStringLiteral("225 - Rejeição: Falha no Schema XML"));
    EXPECT_EQ(nfceFields(QStringLiteral("V000124")).edNota, QStringLiteral("43"));

    authority.AnswerOnce(
        QStringLiteral("/autorizacao"),
        Answer(SyncAuthorisation(Protocol(key(65, 43), 100, QStringLiteral("Autorizado"), QString(),
                                          QStringLiteral("135240000000043")))));
    const IssueResult other =
        NfceIssue::btMontarClick(connection(), *component, stale, PinnedOptions());
    EXPECT_TRUE(other.authorised) << other.message.toStdString();
    EXPECT_EQ(other.key, key(65, 43));

    // Typed: the sale's own number is used, and the clerk is told so, after
    // the refusal when there is one.
    first.edNota = QStringLiteral("44");
    const QString kept = QStringLiteral("O número 42 é o desta venda V000123 desde a tentativa "
                                        "anterior, que não foi autorizada: a nota usou esse "
                                        "número, e não o 44 digitado.");
    authority.AnswerOnce(
        QStringLiteral("/autorizacao"),
        Answer(SyncAuthorisation(Protocol(
            key(65, 42), 225, QStringLiteral("Rejeição: Falha no Schema XML"), QString()))));
    EXPECT_EQ(NfceIssue::btMontarClick(connection(), *component, first, PinnedOptions()).message,
              QStringLiteral("225 - Rejeição: Falha no Schema XML\n\n") + kept);
    authority.AnswerOnce(
        QStringLiteral("/autorizacao"),
        Answer(SyncAuthorisation(Protocol(key(65, 42), 100, QStringLiteral("Autorizado"), QString(),
                                          QStringLiteral("135240000000042")))));
    const IssueResult again =
        NfceIssue::btMontarClick(connection(), *component, first, PinnedOptions());
    EXPECT_TRUE(again.authorised) << again.message.toStdString();
    EXPECT_EQ(again.key, key(65, 42));
    EXPECT_EQ(again.message, kept);
    EXPECT_EQ(text(QStringLiteral("SELECT protocolo_nfce FROM venda WHERE vendaI = 'V000123' "
                                  "LIMIT 1")),
              QStringLiteral("135240000000042"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT ultnfce FROM parametros")).toInt(), 43);
}

// Nothing of the note left the machine: the row says so, the clerk is told
// the real cause and that nothing was sent, and the next attempt sends the
// note at once, with no query first. Whatever may have reached the server
// (a time-out) stays unknown and is asked about (the tests above).
TEST_F(Issue, ANoteThatNeverLeftIsSentOnTheNextAttemptWithoutAQuery) {
    const QString goodIni = ServicesIniFor(authority);
    const QString goodPort = QStringLiteral(":%1/").arg(authority.Port());
    const auto movedTo = [&](quint16 port) {
        return QString(goodIni).replace(goodPort, QStringLiteral(":%1/").arg(port));
    };
    const qv::test::RefusingPort closed;
    const quint16 closedPort = closed.Port();
    qv::test::FakeAuthority::Options misnamed;
    misnamed.CertPem = qv::test::TestPki::Get().OtherServerCertPem;
    misnamed.KeyPem = qv::test::TestPki::Get().OtherServerKeyPem;
    qv::test::FakeAuthority otherName(misnamed);
    HandshakeRefuser refuser;
    struct Case {
        const char* what;
        QString ini;
        QString caFile;
        QString cause;
    };
    const QString untrusted = QStringLiteral(
        "O certificado do servidor 127.0.0.1:%1 não é confiável ou é de outro endereço: nada foi "
        "enviado.");
    const Case cases[] = {
        {"untrusted certificate", goodIni, qv::test::TestPki::Get().OtherServerCertPem,
         untrusted.arg(authority.Port())},
        {"certificate of another name", movedTo(otherName.Port()), QString(),
         untrusted.arg(otherName.Port())},
        {"handshake refused", movedTo(refuser.Port()), QString(),
         QStringLiteral("Não foi possível estabelecer a conexão segura com o servidor "
                        "127.0.0.1:%1.")
             .arg(refuser.Port())},
        {"http address",
         QString(goodIni).replace(QStringLiteral("https://"), QStringLiteral("http://")), QString(),
         QStringLiteral("Endereço recusado: http://127.0.0.1:%1/autorizacao. A comunicação com "
                        "o webservice só é feita por HTTPS.")
             .arg(authority.Port())},
        {"connection refused", movedTo(closedPort), QString(),
         QStringLiteral("Não foi possível conectar ao servidor 127.0.0.1:%1.").arg(closedPort)},
    };
    const QString caFile = qv::test::TestPki::Get().CaPem;
    const auto route = [&](const QString& ini, const QString& ca) {
        Settings().WebServices().SetParams(ini.split(QLatin1Char('\n')));
        component->LoadServicesIni(false);
        Settings().WebServices().SetArquivoCA(ca);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* t : {"venda", "movestoque", "nfe_emissao"})
            run(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        run(QStringLiteral("UPDATE parametros SET ultnfce = 41"));
        SaleV000123();
        const std::size_t before = authority.Requests().size();
        route(c.ini, c.caFile.isEmpty() ? caFile : c.caFile);
        const IssueResult lost =
            NfceIssue::btMontarClick(connection(), *component, nfceFields(), PinnedOptions());
        EXPECT_FALSE(lost.authorised);
        const QStringList lines = lost.message.split(QLatin1Char('\n'));
        EXPECT_EQ(lines.value(0), c.cause) << lost.message.toStdString();
        EXPECT_TRUE(lines.value(1).startsWith(QStringLiteral("Nada foi enviado à SEFAZ: a NFC-e "
                                                             "42 (série 1")))
            << lost.message.toStdString();
        EXPECT_FALSE(lost.message.contains(QStringLiteral("desconhecida")));
        EXPECT_EQ(text(QStringLiteral("SELECT situacao FROM nfe_emissao")),
                  QStringLiteral("não enviada"));
        EXPECT_EQ(authority.Requests().size(), before) << "nothing reached the authority";

        route(goodIni, caFile);
        const IssuingFields next = nfceFields();
        EXPECT_EQ(next.edNota, QStringLiteral("42")) << "the number stays the sale's";
        answerAuthorised(key(65, 42));
        const IssueResult sent =
            NfceIssue::btMontarClick(connection(), *component, next, PinnedOptions());
        EXPECT_TRUE(sent.authorised) << sent.message.toStdString();
        EXPECT_EQ(authority.Requests().size(), before + 1) << "sent at once, with no query";
        EXPECT_EQ(text(QStringLiteral("SELECT situacao FROM nfe_emissao")),
                  QStringLiteral("autorizada"));
    }
}

// "Atualizar" on a note the authority does not know (217): one that never
// left is told it goes on the next attempt, one sent without an answer that
// it goes again under its key; either way the row stays as it was, so the
// next attempt still knows whether to ask first.
TEST_F(Issue, ARefreshOfANoteTheAuthorityDoesNotKnowLeavesItsRowAsItWas) {
    const QString goodIni = ServicesIniFor(authority);
    const qv::test::RefusingPort closed;
    const quint16 closedPort = closed.Port();
    const auto route = [&](const QString& ini) {
        Settings().WebServices().SetParams(ini.split(QLatin1Char('\n')));
        component->LoadServicesIni(false);
    };
    const struct {
        QString situacao;
        QString told;
    } cases[] = {
        {NoteRecord::naoEnviada(),
         QStringLiteral("A %1 não foi enviada à SEFAZ: ela será enviada na próxima tentativa.")},
        {NoteRecord::semResposta(),
         QStringLiteral("A %1 não consta na base da SEFAZ: ela será enviada de novo, com a mesma "
                        "chave, na próxima tentativa.")},
    };
    const QString row = QStringLiteral(
        "SELECT CONCAT_WS('/', situacao, numero, chave, MD5(xml), IFNULL(cstat, '-'), "
        "IFNULL(xmotivo, '-'), IFNULL(protocolo, '-')) FROM nfe_emissao");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.situacao.toStdString());
        for (const char* t : {"venda", "movestoque", "nfe_emissao"})
            run(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        run(QStringLiteral("UPDATE parametros SET ultnfce = 41"));
        SaleV000123();
        const IssuingFields fields = nfceFields();
        route(QString(goodIni).replace(QStringLiteral(":%1/").arg(authority.Port()),
                                       QStringLiteral(":%1/").arg(closedPort)));
        EXPECT_FALSE(
            NfceIssue::btMontarClick(connection(), *component, fields, PinnedOptions()).authorised);
        ASSERT_EQ(text(QStringLiteral("SELECT situacao FROM nfe_emissao")),
                  NoteRecord::naoEnviada());
        // A time-out leaves the same row "sem resposta".
        run(QStringLiteral("UPDATE nfe_emissao SET situacao = '%1'").arg(c.situacao));
        const QString before = text(row);
        const QString k = text(QStringLiteral("SELECT chave FROM nfe_emissao"));

        route(goodIni);
        const std::size_t sent = requests("/autorizacao").size();
        authority.Answer(QStringLiteral("/consulta"),
                         Answer(QueryAnswer(k, 217,
                                            QStringLiteral("Rejeição: NF-e não consta na base de "
                                                           "dados da SEFAZ"))));
        EXPECT_EQ(refreshed(fields),
                  QStringList{c.told.arg(QStringLiteral("NFC-e 42 (série 1, chave ") + k +
                                         QLatin1Char(')'))});
        EXPECT_EQ(text(row), before);
        EXPECT_EQ(requests("/autorizacao").size(), sent) << "a refresh sends nothing";
    }
}

// The NF-e window of sale B with the number of sale A's unanswered NF-e
// typed, then "Atualizar NFE": A's note is recorded for sale A, with A's
// client and A's values as its own XML states them, and the clerk is told
// whose note it is.
TEST_F(Issue, ARefreshRecordsANoteForItsOwnSaleWhateverWindowIsOpen) {
    Settings().Geral().SetModeloDF(TqvModeloDF::moNFe);
    run(QStringLiteral("INSERT INTO venda (vendaI, formapagto, cliente, total, fechada, data) "
                       "VALUES ('V20', 'AV', 20, 459, 'S', '2026-01-15'), "
                       "('V21', 'AV', 21, 1029, 'S', '2026-01-15')"));
    run(QStringLiteral("INSERT INTO movestoque (documento, favorecido, produto, data, TipoMov, "
                       "qtd, VlrUnit, VlrTotal) VALUES "
                       "('V20', 20, 101, '2026-01-15', 'SV', 1, 459, 459), "
                       "('V21', 21, 102, '2026-01-15', 'SV', 3, 343, 1029)"));
    const IssuingFields a = InvoiceHandOff::saleNfe(connection(), QStringLiteral("V20"));
    ASSERT_EQ(a.edNota, QStringLiteral("1"));
    // The batch was processed, but its answer holds no protocol of the note.
    authority.Answer(QStringLiteral("/autorizacao"), Answer(BatchReceipt()));
    authority.AnswerOnce(QStringLiteral("/retautorizacao"),
                         Answer(ReceiptAnswer(104, QStringLiteral("Lote processado"))));
    const IssueResult lost = NfeIssue::btMontarClick(connection(), *component, a, PinnedOptions());
    EXPECT_FALSE(lost.authorised);
    EXPECT_TRUE(lost.message.startsWith(
        QStringLiteral("Nota(s) não confirmadas: Nota 1: a SEFAZ não informou o resultado desta "
                       "nota (o retorno não traz o protocolo dela).\nA situação da NF-e 1 ")))
        << lost.message.toStdString();
    const QString sentA = text(QStringLiteral("SELECT chave FROM nfe_emissao"));
    ASSERT_EQ(sentA.size(), 44);

    IssuingFields b = InvoiceHandOff::saleNfe(connection(), QStringLiteral("V21"));
    EXPECT_EQ(b.edNota, QStringLiteral("2")) << "the note under way holds 1";
    b.edNota = a.edNota;
    authority.Answer(QStringLiteral("/consulta"),
                     Answer(QueryAnswer(sentA, 100, QStringLiteral("Autorizado o uso da NF-e"),
                                        Protocol(sentA, 100, QStringLiteral("Autorizado o uso"),
                                                 QString(), QStringLiteral("135260000000001")))));
    const QStringList told = refreshed(b, true);
    EXPECT_EQ(text(QStringLiteral("SELECT CONCAT(documento, '/', serie, '/', favorecido, '/', "
                                  "vlrcontabil, '/', basecalculo, '/', emissao, '/', chaveNfe, "
                                  "'/', protocoloNfe) FROM nf")),
              QStringLiteral("1/1/20/459/459/2026-01-15/") + sentA +
                  QStringLiteral("/135260000000001"));
    EXPECT_EQ(text(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(vendaI, ':', IFNULL(nf, '-')) ORDER "
                                  "BY vendaI) FROM venda")),
              QStringLiteral("V20:1,V21:-"));
    EXPECT_EQ(told,
              QStringList{QStringLiteral("A NF-e 1 (série 1, chave ") + sentA +
                          QStringLiteral(") é da venda V20, não deste documento (venda V21): ela "
                                         "foi registrada na venda V20.")});
}

// The same with a stock document's note: the clerk reads "do documento de
// estoque", as the words agree with it.
TEST_F(Issue, ARefreshNamesAStockDocumentAsItsOwner) {
    Settings().Geral().SetModeloDF(TqvModeloDF::moNFe);
    run(QStringLiteral("INSERT INTO venda (vendaI, formapagto, cliente, total, fechada, data) "
                       "VALUES ('V21', 'AV', 21, 1029, 'S', '2026-01-15')"));
    run(QStringLiteral("INSERT INTO movestoque (documento, favorecido, produto, data, TipoMov, "
                       "qtd, VlrUnit, VlrTotal) VALUES "
                       "('D1', 21, 101, '2026-01-15', 'SD', 1, 40, 40), "
                       "('V21', 21, 102, '2026-01-15', 'SV', 3, 343, 1029)"));
    IssuingFields d =
        InvoiceHandOff::stockNfe(connection(), QStringLiteral("D1"),
                                 QStringLiteral("SD - SAÍDA POR DEVOLUÇÃO"), QStringLiteral("21"));
    authority.Answer(QStringLiteral("/autorizacao"), Answer(BatchReceipt()));
    authority.AnswerOnce(QStringLiteral("/retautorizacao"),
                         Answer(ReceiptAnswer(104, QStringLiteral("Lote processado"))));
    d.edchaveNE = key(55, 900); // the entry note it returns
    const IssueResult lost = NfeIssue::btMontarClick(connection(), *component, d, PinnedOptions());
    EXPECT_FALSE(lost.authorised);
    const QString sentD = text(QStringLiteral("SELECT chave FROM nfe_emissao"));
    ASSERT_EQ(sentD.size(), 44) << lost.message.toStdString();

    IssuingFields b = InvoiceHandOff::saleNfe(connection(), QStringLiteral("V21"));
    b.edNota = d.edNota;
    authority.Answer(QStringLiteral("/consulta"),
                     Answer(QueryAnswer(sentD, 100, QStringLiteral("Autorizado o uso da NF-e"),
                                        Protocol(sentD, 100, QStringLiteral("Autorizado o uso"),
                                                 QString(), QStringLiteral("135260000000001")))));
    EXPECT_EQ(refreshed(b, true),
              QStringList{QStringLiteral("A NF-e 1 (série 1, chave ") + sentD +
                          QStringLiteral(") é do documento de estoque D1, não deste documento "
                                         "(venda V21): ela foi registrada no documento de "
                                         "estoque D1.")});
}

// Numbers another terminal or another sale holds are never sent twice: the
// next NF-e number passes the notes under way, and a note issued with a
// number taken meanwhile (held by a note under way, or on another sale)
// goes out with the next free one, and the clerk is told so.
TEST_F(Issue, AnNfeNumberTakenMeanwhileGoesOutAsTheNextAndTheClerkIsTold) {
    Settings().Geral().SetModeloDF(TqvModeloDF::moNFe);
    run(QStringLiteral("INSERT INTO venda (vendaI, formapagto, cliente, total, fechada, data, nf) "
                       "VALUES ('V6', 'AV', 20, 10, 'S', '2026-01-10', 17), "
                       "('V7', 'AV', 21, 80, 'S', '2026-01-15', NULL), "
                       "('V8', 'AV', 20, 50, 'S', '2026-01-15', NULL), "
                       "('V9', 'AV', 20, 30, 'S', '2026-01-15', NULL)"));
    run(QStringLiteral("INSERT INTO movestoque (documento, favorecido, produto, data, TipoMov, "
                       "qtd, VlrUnit, VlrTotal) VALUES "
                       "('V7', 21, 101, '2026-01-15', 'SV', 1, 80, 80), "
                       "('V8', 20, 101, '2026-01-15', 'SV', 1, 50, 50), "
                       "('V9', 20, 102, '2026-01-15', 'SV', 1, 30, 30)"));
    const IssuingFields v7 = InvoiceHandOff::saleNfe(connection(), QStringLiteral("V7"));
    IssuingFields v8 = InvoiceHandOff::saleNfe(connection(), QStringLiteral("V8"));
    ASSERT_EQ(v7.edNota, QStringLiteral("18"));
    ASSERT_EQ(v8.edNota, QStringLiteral("18")) << "both windows open at once";

    // V7's note goes out first and its answer does not come.
    authority.Answer(QStringLiteral("/autorizacao"), Answer(BatchReceipt()));
    authority.AnswerOnce(QStringLiteral("/retautorizacao"),
                         Answer(ReceiptAnswer(104, QStringLiteral("Lote processado"))));
    EXPECT_FALSE(NfeIssue::btMontarClick(connection(), *component, v7, PinnedOptions()).authorised);
    EXPECT_EQ(InvoiceHandOff::saleNfe(connection(), QStringLiteral("V8")).edNota,
              QStringLiteral("19"))
        << "a window opened now is offered the number after the note under way";

    // V8, sent with the 18 its window showed, goes out as 19.
    authority.AnswerOnce(
        QStringLiteral("/retautorizacao"),
        Answer(ReceiptAnswer(104, QStringLiteral("Lote processado"),
                             Protocol(key(55, 19), 100, QStringLiteral("Autorizado o uso"),
                                      QString(), QStringLiteral("135260000000019")))));
    const IssueResult r8 = NfeIssue::btMontarClick(connection(), *component, v8, PinnedOptions());
    EXPECT_TRUE(r8.authorised) << r8.message.toStdString();
    EXPECT_EQ(r8.key, key(55, 19));
    EXPECT_EQ(r8.message, QStringLiteral("O número 18 já foi tomado por outra nota (outro terminal "
                                         "ou outra venda): esta nota recebeu o número 19."));
    EXPECT_EQ(text(QStringLiteral("SELECT nf FROM venda WHERE vendaI = 'V8'")),
              QStringLiteral("19"));

    // 17, typed for V9, is sale V6's: V9's note takes the next free number.
    IssuingFields v9 = InvoiceHandOff::saleNfe(connection(), QStringLiteral("V9"));
    v9.edNota = QStringLiteral("17");
    authority.AnswerOnce(
        QStringLiteral("/retautorizacao"),
        Answer(ReceiptAnswer(104, QStringLiteral("Lote processado"),
                             Protocol(key(55, 20), 100, QStringLiteral("Autorizado o uso"),
                                      QString(), QStringLiteral("135260000000020")))));
    const IssueResult r9 = NfeIssue::btMontarClick(connection(), *component, v9, PinnedOptions());
    EXPECT_TRUE(r9.authorised) << r9.message.toStdString();
    EXPECT_EQ(r9.key, key(55, 20));
    EXPECT_EQ(text(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(vendaI, ':', IFNULL(nf, '-')) ORDER "
                                  "BY vendaI) FROM venda")),
              QStringLiteral("V6:17,V7:-,V8:19,V9:20"));
}

// A denied NF-e carries a protocol but has no fiscal value: its number is
// used, its register row is flagged cancelled with the denial, the sale
// gets no number and nothing prints.
TEST_F(Issue, ADeniedNfeIsRegisteredWithoutFiscalValue) {
    Settings().Geral().SetModeloDF(TqvModeloDF::moNFe);
    for (const int cStat : {110, 301, 302}) {
        SCOPED_TRACE(cStat);
        for (const char* t : {"venda", "movestoque", "nfe_emissao", "nf"})
            run(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        run(QStringLiteral("INSERT INTO venda (vendaI, formapagto, cliente, total, fechada, data) "
                           "VALUES ('V7', 'AV', 21, 80, 'S', '2026-01-15')"));
        run(QStringLiteral("INSERT INTO movestoque (documento, favorecido, produto, data, "
                           "TipoMov, qtd, VlrUnit, VlrTotal) VALUES "
                           "('V7', 21, 101, '2026-01-15', 'SV', 1, 80, 80)"));
        printer.prints = 0;
        const IssuingFields fields = InvoiceHandOff::saleNfe(connection(), QStringLiteral("V7"));
        authority.Answer(QStringLiteral("/autorizacao"), Answer(BatchReceipt()));
        authority.AnswerOnce(
            QStringLiteral("/retautorizacao"),
            Answer(ReceiptAnswer(104, QStringLiteral("Lote processado"),
                                 Protocol(key(55, 1), cStat, QStringLiteral("Uso Denegado"),
                                          QString(), QStringLiteral("135260000000001")))));
        const IssueResult r =
            NfeIssue::btMontarClick(connection(), *component, fields, PinnedOptions());
        EXPECT_FALSE(r.authorised);
        EXPECT_TRUE(
            r.message.startsWith(QStringLiteral("Uso denegado pela SEFAZ: %1 - ").arg(cStat)))
            << r.message.toStdString();
        EXPECT_EQ(text(QStringLiteral("SELECT CONCAT(documento, '/', IFNULL(cancelada, '-'), '/', "
                                      "motivo, '/', protocoloNfe) FROM nf")),
                  QStringLiteral("1/S/USO DENEGADO %1/135260000000001").arg(cStat));
        EXPECT_TRUE(scalar(QStringLiteral("SELECT nf FROM venda WHERE vendaI = 'V7'")).isNull());
        EXPECT_EQ(text(QStringLiteral("SELECT situacao FROM nfe_emissao")),
                  QStringLiteral("denegada"));
        EXPECT_EQ(printer.prints, 0);
    }
}

// An NF-e issued at 22:00 in São Paulo on a month's last day, on a machine
// whose clock runs on UTC (01:00 of the next month there): the note, its
// key, its register row are of the shop's day and month.
TEST_F(Issue, AnNfeOfAMonthsLastEveningIsOfTheShopsDayWhateverTheMachinesZone) {
    Settings().Geral().SetModeloDF(TqvModeloDF::moNFe);
    Settings().WebServices().TimeZoneConf.SetModoDeteccao(tzSistema);
    const QDateTime shop(QDate(2026, 1, 31), QTime(22, 0), QTimeZone(-3 * 3600));
    Clock::setFixed(shop.toLocalTime());
    UseShopClock(ShopParameters::heading(connection()).uf); // as the program does once started
    run(QStringLiteral("INSERT INTO venda (vendaI, formapagto, cliente, total, fechada, data) "
                       "VALUES ('V7', 'AV', 21, 80, 'S', '2026-01-31')"));
    run(QStringLiteral("INSERT INTO movestoque (documento, favorecido, produto, data, TipoMov, "
                       "qtd, VlrUnit, VlrTotal) VALUES "
                       "('V7', 21, 101, '2026-01-31', 'SV', 1, 80, 80)"));
    const IssuingFields fields = InvoiceHandOff::saleNfe(connection(), QStringLiteral("V7"));
    EXPECT_EQ(fields.edEmissao, QStringLiteral("31/01/2026"));
    const QString k = BuildAccessKey(35, kCnpj, 1, 55, 24681357, 1, 1, shop);
    authority.Answer(QStringLiteral("/autorizacao"), Answer(BatchReceipt()));
    authority.Answer(QStringLiteral("/retautorizacao"),
                     Answer(ReceiptAnswer(104, QStringLiteral("Lote processado"),
                                          Protocol(k, 100, QStringLiteral("Autorizado o uso"),
                                                   QString(), QStringLiteral("135260000000001")))));
    const IssueResult r =
        NfeIssue::btMontarClick(connection(), *component, fields, PinnedOptions());
    ASSERT_TRUE(r.authorised) << r.message.toStdString();
    EXPECT_EQ(r.key, k) << "the key's month is the shop's";
    const QString sent = SentNote(request("/autorizacao"));
    EXPECT_TRUE(sent.contains(QStringLiteral("<dhEmi>2026-01-31T22:00:00-03:00</dhEmi>")))
        << sent.toStdString();
    EXPECT_EQ(text(QStringLiteral("SELECT CONCAT(emissao, '/', recepcao) FROM nf")),
              QStringLiteral("2026-01-31/2026-01-31"));
    EXPECT_EQ(text(QStringLiteral("SELECT CONCAT(criada, '/', DATE(atualizada)) FROM "
                                  "nfe_emissao")),
              QStringLiteral("2026-01-31 22:00:00/2026-01-31"));
}

// The register's exit row is worth what the client pays, the note's total
// after a discount, on its products' total as the base.
TEST_F(Issue, TheRegisterRowIsWorthTheNotesTotalOnItsProductsTotal) {
    Settings().Geral().SetModeloDF(TqvModeloDF::moNFe);
    const struct {
        const char* what;
        double discount;
        QString row;
    } cases[] = {{"discount", 10, QStringLiteral("90/100")},
                 {"none", 0, QStringLiteral("100/100")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* t : {"venda", "movestoque", "nfe_emissao", "nf"})
            run(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        const IssuingFields fields = saleOf100(c.discount);
        authority.Answer(QStringLiteral("/autorizacao"), Answer(BatchReceipt()));
        authority.AnswerOnce(
            QStringLiteral("/retautorizacao"),
            Answer(ReceiptAnswer(104, QStringLiteral("Lote processado"),
                                 Protocol(key(55, 1), 100, QStringLiteral("Autorizado o uso"),
                                          QString(), QStringLiteral("135260000000001")))));
        const IssueResult r =
            NfeIssue::btMontarClick(connection(), *component, fields, PinnedOptions());
        ASSERT_TRUE(r.authorised) << r.message.toStdString();
        EXPECT_EQ(text(QStringLiteral("SELECT CONCAT(vlrcontabil + 0, '/', basecalculo + 0) "
                                      "FROM nf")),
                  c.row);
    }
}

// A sale of 459,00 and 570,00 with a discount of 100,00, its exits worth
// what the closing spread leaves them, goes out as the authority sums it:
// each item at its price with its share of the discount, the products'
// total at 1.029,00 less 100,00 of discount making the note's 929,00, paid
// whole; the register books 929 on 1029.
TEST_F(Issue, ADiscountedSalesNfeCarriesItsDiscountAndAddsUp) {
    Settings().Geral().SetModeloDF(TqvModeloDF::moNFe);
    discountedSaleV7();
    const IssuingFields fields = InvoiceHandOff::saleNfe(connection(), QStringLiteral("V7"));
    EXPECT_EQ(fields.edValorProdutos, QStringLiteral("1029,00"));
    EXPECT_EQ(fields.edValorNota, QStringLiteral("929,00"));
    firstNfeAuthorised();
    const IssueResult r =
        NfeIssue::btMontarClick(connection(), *component, fields, PinnedOptions());
    ASSERT_TRUE(r.authorised) << r.message.toStdString();
    const auto sent = authority.Requests().front();
    EXPECT_TRUE(sent.Check.Ok()) << sent.Check.Problems.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(sent.Refusals.isEmpty());
    const QString wire = QString::fromUtf8(sent.Body);
    for (const char* part :
         {"<vUnCom>459.0000000000</vUnCom><vProd>459.00</vProd>", "<vDesc>44.61</vDesc>",
          "<vUnCom>285.0000000000</vUnCom><vProd>570.00</vProd>", "<vDesc>55.39</vDesc>",
          "<vProd>1029.00</vProd><vFrete>0.00</vFrete><vSeg>0.00</vSeg><vDesc>100.00</vDesc>",
          "<vNF>929.00</vNF>", "<tPag>01</tPag><vPag>929.00</vPag>"})
        EXPECT_TRUE(wire.contains(QLatin1String(part))) << part;
    EXPECT_EQ(text(QStringLiteral("SELECT CONCAT(vlrcontabil + 0, '/', basecalculo + 0) FROM nf")),
              QStringLiteral("929/1029"));
}

// A sale of 929,00 in three titles (and a title of another sale that
// shares its digits) is billed as it was sold: each of its titles a
// duplicate with its due date and value, the invoice worth the note, and
// the note paid whole as the window's payment choice gives it.
TEST_F(Issue, ASaleInInstalmentsIsBilledAsItWasSold) {
    Settings().Geral().SetModeloDF(TqvModeloDF::moNFe);
    run(QStringLiteral("INSERT INTO venda (vendaI, formapagto, cliente, subtotal, desconto, total, "
                       "fechada, data) VALUES ('V7', 'FD', 21, 929, 0, 929, 'S', '2026-01-15')"));
    run(QStringLiteral("INSERT INTO movestoque (documento, favorecido, produto, data, TipoMov, "
                       "qtd, VlrUnit, VlrTotal) VALUES "
                       "('V7', 21, 101, '2026-01-15', 'SV', 1, 459, 459), "
                       "('V7', 21, 102, '2026-01-15', 'SV', 2, 235, 470)"));
    run(QStringLiteral("INSERT INTO docreceber (cliente, tipo, doc, emissao, vencto, valor, "
                       "liquido) VALUES "
                       "(21, 'FD', 'V7-1', '2026-01-15', '2026-02-14', 309.67, 309.67), "
                       "(21, 'FD', 'V7-2', '2026-01-15', '2026-03-16', 309.67, 309.67), "
                       "(21, 'FD', 'V7-3', '2026-01-15', '2026-04-15', 309.66, 309.66), "
                       "(21, 'FD', 'V70', '2026-01-15', '2026-02-14', 50, 50)"));
    const IssuingFields fields = InvoiceHandOff::saleNfe(connection(), QStringLiteral("V7"));
    EXPECT_EQ(fields.cbPagamento, QStringLiteral("1 - À prazo"));
    ASSERT_EQ(fields.parcelas.size(), 3);
    EXPECT_EQ(fields.edvlrfatura, QStringLiteral("929,00"));
    EXPECT_EQ(fields.edvlrdescfatura, QStringLiteral("0,00"));
    EXPECT_EQ(fields.edvlrliqfatura, QStringLiteral("929,00"));
    EXPECT_EQ(fields.edvenctofatura, QStringLiteral("14/02/2026"));
    firstNfeAuthorised();
    const IssueResult r =
        NfeIssue::btMontarClick(connection(), *component, fields, PinnedOptions());
    ASSERT_TRUE(r.authorised) << r.message.toStdString();
    const auto sent = authority.Requests().front();
    EXPECT_TRUE(sent.Check.Ok()) << sent.Check.Problems.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(sent.Refusals.isEmpty());
    const QString wire = QString::fromUtf8(sent.Body);
    EXPECT_TRUE(wire.contains(QStringLiteral(
        "<cobr><fat><nFat>1</nFat><vOrig>929.00</vOrig><vDesc>0.00</vDesc><vLiq>929.00</vLiq>"
        "</fat><dup><nDup>001</nDup><dVenc>2026-02-14</dVenc><vDup>309.67</vDup></dup>"
        "<dup><nDup>002</nDup><dVenc>2026-03-16</dVenc><vDup>309.67</vDup></dup>"
        "<dup><nDup>003</nDup><dVenc>2026-04-15</dVenc><vDup>309.66</vDup></dup></cobr>")))
        << wire.mid(wire.indexOf(QStringLiteral("<cobr>")), 500).toStdString();
    EXPECT_TRUE(wire.contains(QStringLiteral("<tPag>05</tPag><vPag>929.00</vPag>")));
    EXPECT_EQ(wire.count(QStringLiteral("<detPag>")), 1);
}

// A group of the note as it went out, from its opening to its closing tag;
// empty when the note has none.
QString Group(const QString& wire, const QString& name) {
    const qsizetype start = wire.indexOf(QLatin1Char('<') + name + QLatin1Char('>'));
    const QString close = QStringLiteral("</") + name + QLatin1Char('>');
    const qsizetype end = wire.indexOf(close, start);
    return start < 0 || end < 0 ? QString() : wire.mid(start, end + close.size() - start);
}

// A sale of 929,00's NF-e says how the sale was paid: each kind it was
// closed with its own payment of what that kind paid (cash 01, credit card
// 03 and debit card 04 with the card's group, the shop's own credit, billed
// or a promissory note, 05), and only the titles
// the buyer owes billed as the note's duplicates, the invoice worth their
// value less what the client's terms keep. A card operator's titles are
// never the buyer's duplicates, and a sale in several kinds goes to its
// buyer, not to the card operator named by its card part. The authority
// checks each note and authorises it.
TEST_F(Issue, ASalesNfeDeclaresEachKindItWasPaidInAndBillsWhatTheBuyerOwes) {
    Settings().Geral().SetModeloDF(TqvModeloDF::moNFe);
    // Card operator 12 (its titles due in 30 days, 3 % less) and buyer 21.
    run(QStringLiteral("INSERT INTO clientes (codigo, tipo, cpf, nome, endereco, bairro, cidade, "
                       "estado, cep, dias, perc) VALUES (12, 'J', '04712500000107', 'REDE DE "
                       "CARTOES', 'AV C', 'CENTRO', 'SAO PAULO', 'SP', '01001000', 30, 3)"));
    AuthoriseEveryNote(authority);
    const QString pag1 = QStringLiteral("<detPag><tPag>%1</tPag><vPag>%2</vPag>%3</detPag>");
    const auto pag = [&](std::initializer_list<std::pair<const char*, const char*>> kinds) {
        QString out = QStringLiteral("<pag>");
        for (const auto& [tPag, vPag] : kinds) {
            const bool card = !qstrcmp(tPag, "03") || !qstrcmp(tPag, "04");
            out += pag1.arg(QLatin1String(tPag), QLatin1String(vPag),
                            card ? QStringLiteral("<card><tpIntegra>2</tpIntegra></card>")
                                 : QString());
        }
        return out + QStringLiteral("</pag>");
    };
    // The bill of note `nFat`: its invoice and its duplicates, due and worth.
    const auto cobr = [](const char* fat,
                         std::initializer_list<std::pair<const char*, const char*>> dups) {
        QString out = QStringLiteral("<cobr><fat><nFat>%1</nFat>") + QLatin1String(fat) +
                      QStringLiteral("</fat>");
        int n = 0;
        for (const auto& [dVenc, vDup] : dups)
            out += QStringLiteral("<dup><nDup>00%1</nDup><dVenc>%2</dVenc><vDup>%3</vDup></dup>")
                       .arg(++n)
                       .arg(QLatin1String(dVenc), QLatin1String(vDup));
        return out + QStringLiteral("</cobr>");
    };
    struct Case {
        const char* what;
        QString vendaI;
        QString rows;   // its closed rows: kind, client, total
        QString titles; // its titles: client, kind, doc, due, value, net
        QString cbPagamento;
        QString pag;
        QString cobr; // with %1 for the note's number; empty for none
    };
    const Case cases[] = {
        {"a credit card in three, owed by the card operator", QStringLiteral("V11"),
         QStringLiteral("('CC', 21, 929)"),
         QStringLiteral("(12, 'CC', 'V11-1', '2026-02-14', 309.67, 300.38), "
                        "(12, 'CC', 'V11-2', '2026-03-16', 309.67, 300.38), "
                        "(12, 'CC', 'V11-3', '2026-04-15', 309.66, 300.37)"),
         QStringLiteral("0 - À vista"), pag({{"03", "929.00"}}), QString()},
        {"two promissory notes", QStringLiteral("V12"), QStringLiteral("('NP', 21, 929)"),
         QStringLiteral("(21, 'NP', 'V12-1', '2026-02-14', 464.50, 464.50), "
                        "(21, 'NP', 'V12-2', '2026-03-16', 464.50, 464.50)"),
         QStringLiteral("1 - À prazo"), pag({{"05", "929.00"}}),
         cobr("<vOrig>929.00</vOrig><vDesc>0.00</vDesc><vLiq>929.00</vLiq>",
              {{"2026-02-14", "464.50"}, {"2026-03-16", "464.50"}})},
        {"a cash entry and the rest billed", QStringLiteral("V13"),
         QStringLiteral("('AV', 21, 100), ('FD', 21, 829)"),
         QStringLiteral("(21, 'FD', 'V13-1', '2026-02-14', 414.50, 414.50), "
                        "(21, 'FD', 'V13-2', '2026-03-16', 414.50, 414.50)"),
         QStringLiteral("1 - À prazo"), pag({{"05", "829.00"}, {"01", "100.00"}}),
         cobr("<vOrig>829.00</vOrig><vDesc>0.00</vDesc><vLiq>829.00</vLiq>",
              {{"2026-02-14", "414.50"}, {"2026-03-16", "414.50"}})},
        {"four kinds, each card's part owed by its operator", QStringLiteral("V14"),
         QStringLiteral("('AV', 21, 100), ('CC', 12, 300), ('CD', 12, 100), ('NP', 21, 429)"),
         QStringLiteral("(12, 'CC', 'V14-1', '2026-02-14', 150, 145.50), "
                        "(12, 'CC', 'V14-2', '2026-03-16', 150, 145.50), "
                        "(12, 'CD', 'V14', '2026-01-16', 100, 100), "
                        "(21, 'NP', 'V14-1', '2026-02-14', 214.50, 214.50), "
                        "(21, 'NP', 'V14-2', '2026-03-16', 214.50, 214.50)"),
         QStringLiteral("1 - À prazo"),
         pag({{"05", "429.00"}, {"04", "100.00"}, {"03", "300.00"}, {"01", "100.00"}}),
         cobr("<vOrig>429.00</vOrig><vDesc>0.00</vDesc><vLiq>429.00</vLiq>",
              {{"2026-02-14", "214.50"}, {"2026-03-16", "214.50"}})},
        {"titles worth less than their value under the client's terms", QStringLiteral("V15"),
         QStringLiteral("('FD', 21, 929)"),
         QStringLiteral("(21, 'FD', 'V15-1', '2026-02-14', 309.67, 303.48), "
                        "(21, 'FD', 'V15-2', '2026-03-16', 309.67, 303.48), "
                        "(21, 'FD', 'V15-3', '2026-04-15', 309.66, 303.47)"),
         QStringLiteral("1 - À prazo"), pag({{"05", "929.00"}}),
         cobr("<vOrig>929.00</vOrig><vDesc>18.57</vDesc><vLiq>910.43</vLiq>",
              {{"2026-02-14", "303.48"}, {"2026-03-16", "303.48"}, {"2026-04-15", "303.47"}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QString rows = c.rows;
        rows.replace(QStringLiteral("('"), QStringLiteral("('%1', '"))
            .replace(QStringLiteral(")"), QStringLiteral(", 'S', '2026-01-15')"));
        run(QStringLiteral("INSERT INTO venda (vendaI, formapagto, cliente, total, fechada, data) "
                           "VALUES ") +
            rows.arg(c.vendaI));
        run(QStringLiteral("INSERT INTO movestoque (documento, favorecido, produto, data, TipoMov, "
                           "qtd, VlrUnit, VlrTotal) VALUES ('%1', 21, 101, '2026-01-15', 'SV', 1, "
                           "929, 929)")
                .arg(c.vendaI));
        QString titles = c.titles;
        titles.replace(QStringLiteral("', '2026-"), QStringLiteral("', '2026-01-15', '2026-"));
        run(QStringLiteral("INSERT INTO docreceber (cliente, tipo, doc, emissao, vencto, valor, "
                           "liquido) VALUES ") +
            titles);
        const IssuingFields fields = InvoiceHandOff::saleNfe(connection(), c.vendaI);
        EXPECT_EQ(fields.cliente, 21);
        EXPECT_EQ(fields.edtDestCNPJ, QStringLiteral("11444777000161"));
        EXPECT_EQ(fields.cbPagamento, c.cbPagamento);
        const IssueResult r =
            NfeIssue::btMontarClick(connection(), *component, fields, PinnedOptions());
        ASSERT_TRUE(r.authorised) << r.message.toStdString();
        qv::test::RecordedRequest sent;
        for (const auto& request : authority.Requests())
            if (request.Path == "/autorizacao")
                sent = request;
        EXPECT_TRUE(sent.Check.Ok()) << sent.Check.Problems.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(sent.Refusals.isEmpty());
        const QString wire = QString::fromUtf8(sent.Body);
        EXPECT_EQ(Group(wire, QStringLiteral("pag")), c.pag);
        EXPECT_EQ(Group(wire, QStringLiteral("cobr")),
                  c.cobr.isEmpty() ? QString() : c.cobr.arg(fields.edNota));
    }
}

// A sale whose discount was spread over its exits gets an NFC-e of its net
// items: each item worth what its exit is, no discount on the items or the
// total, the note worth the sale; the authority sums it so.
TEST_F(Issue, ADiscountedSalesNfceCarriesItsNetItems) {
    discountedSaleV7();
    const IssuingFields fields = nfceFields(QStringLiteral("V7"));
    EXPECT_EQ(fields.edValorProdutos, QStringLiteral("929,00"));
    answerAuthorised(key(65, 42));
    const IssueResult r =
        NfceIssue::btMontarClick(connection(), *component, fields, PinnedOptions());
    ASSERT_TRUE(r.authorised) << r.message.toStdString();
    const auto sent = authority.Requests().front();
    EXPECT_TRUE(sent.Refusals.isEmpty()) << sent.Refusals.value(0).XMotivo.toStdString();
    const QString wire = QString::fromUtf8(sent.Body);
    for (const char* part : {"<vProd>414.39</vProd>", "<vProd>514.61</vProd>",
                             "<vProd>929.00</vProd><vFrete>0.00</vFrete><vSeg>0.00</vSeg>"
                             "<vDesc>0.00</vDesc>",
                             "<vNF>929.00</vNF>", "<vPag>929.00</vPag>"})
        EXPECT_TRUE(wire.contains(QLatin1String(part))) << part;
    EXPECT_FALSE(wire.contains(QStringLiteral("<vDesc>44.61</vDesc>")));
    EXPECT_FALSE(wire.contains(QStringLiteral("<vDesc>55.39</vDesc>")));
}

// Typed values the items cannot make stop the note before a number is held
// or anything signed, naming the fields that disagree: products typed at
// the sale's total after its discount, a note's total typed apart from the
// products' (the window has no freight or other charges), exits whose
// discount was never spread, a bill that pays less than the note.
TEST_F(Issue, TypedValuesTheItemsCannotMakeAreRefusedBeforeAnythingIsHeld) {
    Settings().Geral().SetModeloDF(TqvModeloDF::moNFe);
    const QString tail = QStringLiteral("\nCorrija os valores: nada foi enviado.");
    const QString head = QStringLiteral("Os valores da nota não conferem com os seus itens:\n");
    struct Case {
        const char* what;
        double exitValue;
        std::function<void(IssuingFields&)> type;
        QString told;
    };
    const Case cases[] = {
        {"products at the sale's total", 90,
         [](IssuingFields& f) { f.edValorProdutos = QStringLiteral("90,00"); },
         head + QStringLiteral("\"Valor Produtos\" é 90,00, e os produtos da nota somam 100,00.") +
             tail},
        {"a note's total apart from its products", 100,
         [](IssuingFields& f) { f.edValorNota = QStringLiteral("115,00"); },
         head +
             QStringLiteral("\"Valor Nota\" é 115,00, e a nota vale 100,00, o total dos "
                            "produtos.") +
             tail},
        {"a discount never spread over the exit", 100, [](IssuingFields&) {},
         head +
             QStringLiteral("\"Valor Nota\" é 90,00, e a nota vale 100,00, o total dos "
                            "produtos.") +
             tail},
        {"both fields", 90,
         [](IssuingFields& f) {
             f.edValorProdutos = QStringLiteral("90");
             f.edValorNota = QStringLiteral("80");
         },
         head +
             QStringLiteral("\"Valor Produtos\" é 90,00, e os produtos da nota somam 100,00.\n"
                            "\"Valor Nota\" é 80,00, e a nota vale 90,00 (produtos 100,00 "
                            "menos desconto 10,00).") +
             tail},
        {"a bill short of a note typed by hand", 90,
         [](IssuingFields& f) {
             f.pagamentos.clear(); // not the sale's: the window's payment
             f.cbPagamento = QStringLiteral("1 - À prazo");
             f.edvlrfatura = f.edvlrliqfatura = QStringLiteral("60,00");
             f.edvenctofatura = QStringLiteral("14/02/2026");
         },
         QStringLiteral("O pagamento não confere com o total da nota: \"Valor Liquido\" da "
                        "fatura é 60,00, e a nota vale 90,00.") +
             tail},
        {"a sale's instalments apart from the invoice", 90,
         [](IssuingFields& f) {
             f.cbPagamento = QStringLiteral("1 - À prazo");
             f.parcelas = {{QDate(2026, 2, 14), 60}, {QDate(2026, 3, 16), 30}};
             f.edvlrfatura = f.edvlrliqfatura = QStringLiteral("80,00");
         },
         QStringLiteral("As parcelas da venda somam 90,00, e o \"Valor Liquido\" da fatura é "
                        "80,00.") +
             tail},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* t : {"venda", "movestoque", "nfe_emissao", "nf"})
            run(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        IssuingFields fields = saleOf100(10);
        run(QStringLiteral("UPDATE movestoque SET VlrTotal = %1").arg(c.exitValue));
        c.type(fields);
        QString told;
        try {
            NfeIssue::btMontarClick(connection(), *component, fields, PinnedOptions());
        } catch (const AppError& e) {
            told = e.message();
        }
        EXPECT_EQ(told, c.told);
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM nfe_emissao")).toInt(), 0);
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM nf")).toInt(), 0);
        EXPECT_TRUE(scalar(QStringLiteral("SELECT nf FROM venda")).isNull());
    }
    EXPECT_TRUE(authority.Requests().empty());
}

// A series-2 NF-e whose answer never came, refreshed ("Atualizar") the
// next day from a window showing series 1 and that day: the register
// books the note's own day, series and total, not the window's, and its
// sale's buyer.
TEST_F(Issue, ARefreshBooksTheNotesOwnDayAndSeriesNotTheWindows) {
    Settings().Geral().SetModeloDF(TqvModeloDF::moNFe);
    IssuingFields fields = saleOf100(10);
    fields.edSerie = QStringLiteral("2");
    authority.Answer(QStringLiteral("/autorizacao"), Answer(BatchReceipt()));
    authority.AnswerOnce(QStringLiteral("/retautorizacao"),
                         Answer(ReceiptAnswer(104, QStringLiteral("Lote processado"))));
    EXPECT_FALSE(
        NfeIssue::btMontarClick(connection(), *component, fields, PinnedOptions()).authorised);
    const QString sent = text(QStringLiteral("SELECT chave FROM nfe_emissao"));
    ASSERT_EQ(sent, BuildAccessKey(35, kCnpj, 2, 55, 24681357, 1, 1, Clock::now()));

    Clock::setFixed(Clock::now().addDays(3));
    const IssuingFields window = InvoiceHandOff::saleNfe(connection(), QStringLiteral("V7"));
    ASSERT_EQ(window.edSerie, QStringLiteral("1"));
    ASSERT_NE(window.edEmissao, fields.edEmissao);
    authority.Answer(QStringLiteral("/consulta"),
                     Answer(QueryAnswer(sent, 100, QStringLiteral("Autorizado o uso da NF-e"),
                                        Protocol(sent, 100, QStringLiteral("Autorizado o uso"),
                                                 QString(), QStringLiteral("135260000000001")))));
    // The sale was paid by credit and debit card, each part owed by its
    // operator, and its emission row was held before the row kept its
    // party: the register books the note to the buyer all the same.
    run(QStringLiteral("UPDATE venda SET formapagto = 'CC', cliente = 9017, total = 60, "
                       "comprador = 21 WHERE vendaI = 'V7'"));
    run(QStringLiteral("INSERT INTO venda (vendaI, formapagto, cliente, total, fechada, data, "
                       "comprador) VALUES ('V7', 'CD', 9018, 30, 'S', '2026-01-15', 21)"));
    run(QStringLiteral("UPDATE nfe_emissao SET cliente = NULL"));
    refreshed(window, true);
    EXPECT_EQ(text(QStringLiteral("SELECT CONCAT(documento, '/', serie, '/', emissao, '/', "
                                  "vlrcontabil + 0, '/', basecalculo + 0, '/', favorecido) FROM "
                                  "nf")),
              QStringLiteral("1/2/2026-01-15/90/100/21"));
}

// NF-e numbers are counted per series: a sale's number of series 1 leaves
// the same number free in series 2, a series-2 number held by another
// sale's refused note gives the next free one of series 2, and notes of
// series 2 never move the next number of series 1.
TEST_F(Issue, NfeNumbersAreHeldAndCountedPerSeries) {
    Settings().Geral().SetModeloDF(TqvModeloDF::moNFe);
    run(QStringLiteral("INSERT INTO venda (vendaI, formapagto, cliente, total, fechada, data, nf) "
                       "VALUES ('V6', 'AV', 20, 10, 'S', '2026-01-10', 10), "
                       "('V7', 'AV', 21, 80, 'S', '2026-01-15', NULL), "
                       "('V8', 'AV', 20, 50, 'S', '2026-01-15', NULL), "
                       "('V9', 'AV', 20, 30, 'S', '2026-01-15', NULL)"));
    run(QStringLiteral("INSERT INTO movestoque (documento, favorecido, produto, data, TipoMov, "
                       "qtd, VlrUnit, VlrTotal) VALUES "
                       "('V7', 21, 101, '2026-01-15', 'SV', 1, 80, 80), "
                       "('V8', 20, 101, '2026-01-15', 'SV', 1, 50, 50)"));
    run(QStringLiteral("INSERT INTO nfe_emissao (modelo, serie, numero, documento, tipomov, "
                       "chave, situacao) VALUES (55, 2, 11, 'V5', 'SV', '', 'rejeitada')"));
    EXPECT_EQ(issuedInSeriesTwo(QStringLiteral("V7"), QStringLiteral("10"), 10), QString())
        << "sale V6's 10 is of series 1";
    EXPECT_EQ(issuedInSeriesTwo(QStringLiteral("V8"), QStringLiteral("11"), 12),
              QStringLiteral("O número 11 já foi tomado por outra nota (outro terminal ou outra "
                             "venda): esta nota recebeu o número 12."));
    EXPECT_EQ(text(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(serie, ':', documento) ORDER BY "
                                  "serie, documento + 0) FROM nf")),
              QStringLiteral("2:10,2:12"));
    EXPECT_EQ(InvoiceHandOff::saleNfe(connection(), QStringLiteral("V9")).edNota,
              QStringLiteral("11"))
        << "series 1 goes on after sale V6's 10";
}

// A number is held in its own series. A sale's number refused in series 1
// stays there, kept for the sale, when its note goes out in series 2 with
// the number typed. One number is held at once in two series: by another
// sale, or by the same sale, whose refused row of the other series is left
// as it was.
TEST_F(Issue, ANumberIsHeldInItsOwnSeries) {
    Settings().Geral().SetModeloDF(TqvModeloDF::moNFe);
    // Both numbers are typed past the next free one of their series.
    ScriptedDialogs dialogs;
    dialogs.answer(DialogResult::Yes);
    dialogs.answer(DialogResult::Yes);
    IssuingFields fields = saleOf100(0);
    fields.edNota = QStringLiteral("14");
    authority.Answer(QStringLiteral("/autorizacao"), Answer(BatchReceipt()));
    authority.AnswerOnce(QStringLiteral("/retautorizacao"),
                         Answer(ReceiptAnswer(104, QStringLiteral("Lote processado"),
                                              Protocol(key(55, 14), 225,
                                                       QStringLiteral("Rejeição: Falha no "
                                                                      "Schema XML"),
                                                       QString()))));
    ASSERT_FALSE(
        NfeIssue::btMontarClick(connection(), *component, fields, PinnedOptions()).authorised);
    fields.edSerie = QStringLiteral("2");
    fields.edNota = QStringLiteral("20");
    const QString k = BuildAccessKey(35, kCnpj, 2, 55, 24681357, 1, 20, Clock::now());
    authority.AnswerOnce(
        QStringLiteral("/retautorizacao"),
        Answer(ReceiptAnswer(104, QStringLiteral("Lote processado"),
                             Protocol(k, 100, QStringLiteral("Autorizado o uso"), QString(),
                                      QStringLiteral("135260000000020")))));
    const IssueResult r =
        NfeIssue::btMontarClick(connection(), *component, fields, PinnedOptions());
    EXPECT_TRUE(r.authorised) << r.message.toStdString();
    EXPECT_EQ(r.key, k);
    EXPECT_EQ(r.message, QString());
    const QString rows = QStringLiteral(
        "SELECT GROUP_CONCAT(CONCAT(serie, ':', numero, ':', documento, ':', situacao) "
        "ORDER BY serie, numero) FROM nfe_emissao");
    EXPECT_EQ(text(rows), QStringLiteral("1:14:V7:rejeitada,2:20:V7:autorizada"));

    // The holds themselves: number 30 of series 1 refused for sale V8, then
    // 30 in series 2 for sale V9 and in series 3 for V8.
    run(QStringLiteral("DELETE FROM nfe_emissao"));
    const auto hold = [&](int serie, const char* documento) {
        NoteRecord r;
        r.modelo = 55;
        r.serie = serie;
        r.numero = 30;
        r.documento = QLatin1String(documento);
        r.tipomov = QStringLiteral("SV");
        r.chave = BuildAccessKey(35, kCnpj, serie, 55, 24681357, 1, 30, Clock::now());
        const NumberHold held = NoteRecords::hold(connection(), r);
        EXPECT_TRUE(held.held) << serie << documento;
        EXPECT_EQ(held.number, 30);
        r.id = held.id;
        return r;
    };
    NoteRecord refused = hold(1, "V8");
    refused.situacao = NoteRecord::rejeitada();
    NoteRecords::answer(connection(), refused);
    hold(2, "V9");
    EXPECT_NE(hold(3, "V8").id, refused.id);
    EXPECT_EQ(text(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(serie, ':', documento, ':', "
                                  "situacao) ORDER BY serie) FROM nfe_emissao")),
              QStringLiteral("1:V8:rejeitada,2:V9:sem resposta,3:V8:sem resposta"));
}

// A sale's number moves the next number of its own series only: a sale of
// series 1 numbered above every number of series 2 leaves series 2 where
// it is, and a sale authorised in series 2 above every number of series 1
// leaves series 1 where it is.
TEST_F(Issue, ASalesNumberMovesTheNextNumberOfItsOwnSeriesOnly) {
    Settings().Geral().SetModeloDF(TqvModeloDF::moNFe);
    run(QStringLiteral("INSERT INTO venda (vendaI, formapagto, cliente, total, fechada, data, nf) "
                       "VALUES ('V6', 'AV', 20, 10, 'S', '2026-01-10', 40), "
                       "('V7', 'AV', 21, 80, 'S', '2026-01-15', NULL), "
                       "('V8', 'AV', 20, 50, 'S', '2026-01-15', NULL)"));
    run(QStringLiteral("INSERT INTO movestoque (documento, favorecido, produto, data, TipoMov, "
                       "qtd, VlrUnit, VlrTotal) VALUES "
                       "('V7', 21, 101, '2026-01-15', 'SV', 1, 80, 80), "
                       "('V8', 20, 101, '2026-01-15', 'SV', 1, 50, 50)"));
    const auto next = [&] {
        return QStringLiteral("%1/%2")
            .arg(NoteNumbers::nextNfe(connection(), 1))
            .arg(NoteNumbers::nextNfe(connection(), 2));
    };
    EXPECT_EQ(issuedInSeriesTwo(QStringLiteral("V7"), QStringLiteral("5"), 5, true), QString());
    EXPECT_EQ(next(), QStringLiteral("41/6")) << "sale V6's 40 is of series 1";
    EXPECT_EQ(issuedInSeriesTwo(QStringLiteral("V8"), QStringLiteral("90"), 90, true), QString());
    EXPECT_EQ(next(), QStringLiteral("41/91")) << "sale V8's 90 is of series 2";
    EXPECT_EQ(text(QStringLiteral("SELECT GROUP_CONCAT(CONCAT(vendaI, ':', nf) ORDER BY vendaI) "
                                  "FROM venda")),
              QStringLiteral("V6:40,V7:5,V8:90"));
}

// The note's row is committed (another session sees it) by the time the
// authority has the note in hand, so a crash during the send loses nothing.
TEST_F(Issue, TheNoteUnderWayIsCommittedBeforeTheAuthorityHasIt) {
    SaleV000123();
    const IssuingFields fields = nfceFields();
    const QString k = key(65, 42);
    answerAuthorised(k);
    QString seen;
    authority.OnRequest([&](const qv::test::RecordedRequest& r) {
        if (r.Path == "/autorizacao")
            seen = committed(QStringLiteral("SELECT CONCAT(situacao, '/', chave, '/', "
                                            "LENGTH(xml) > 0) FROM nfe_emissao WHERE documento = "
                                            "'V000123'"));
    });
    const IssueResult r =
        NfceIssue::btMontarClick(connection(), *component, fields, PinnedOptions());
    authority.OnRequest(nullptr);
    EXPECT_TRUE(r.authorised) << r.message.toStdString();
    EXPECT_EQ(seen, QStringLiteral("sem resposta/") + k + QStringLiteral("/1"));
}

// A number typed past the next free one asks first, naming the numbers it
// leaves behind, for the NFC-e and the NF-e alike: answered no, nothing is
// held or sent; answered yes, the note goes out with the number typed.
TEST_F(Issue, ANumberTypedPastTheNextFreeOneAsksNamingTheGap) {
    SaleV000123();
    IssuingFields nfce = nfceFields();
    ASSERT_EQ(nfce.edNota, QStringLiteral("42"));
    nfce.edNota = QStringLiteral("100");
    IssuingFields nfe = saleOf100(0);
    ASSERT_EQ(nfe.edNota, QStringLiteral("1"));
    nfe.edNota = QStringLiteral("2");
    const struct {
        IssuingFields fields;
        int modelo;
        int typed;
        QString question;
    } cases[] = {
        {nfce, 65, 100,
         QStringLiteral("O número 100 digitado passa do próximo número livre da NFC-e série 1, o "
                        "42: os números 42 a 99 ficam sem nota e terão de ser inutilizados na "
                        "SEFAZ (\"Inutilizar Numeração\"), a não ser que outro sistema da loja os "
                        "tenha usado.\nEmitir a nota com o número 100?")},
        {nfe, 55, 2,
         QStringLiteral("O número 2 digitado passa do próximo número livre da NF-e série 1, o 1: "
                        "o número 1 fica sem nota e terá de ser inutilizado na SEFAZ "
                        "(\"Inutilizar Numeração\"), a não ser que outro sistema da loja o tenha "
                        "usado.\nEmitir a nota com o número 2?")},
    };
    const auto send = [&](const IssuingFields& fields, int modelo) {
        return modelo == 65
                   ? NfceIssue::btMontarClick(connection(), *component, fields, PinnedOptions())
                   : NfeIssue::btMontarClick(connection(), *component, fields, PinnedOptions());
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.modelo);
        const std::size_t sent = authority.Requests().size();
        {
            ScriptedDialogs dialogs;
            dialogs.answer(DialogResult::No);
            const IssueResult declined = send(c.fields, c.modelo);
            EXPECT_FALSE(declined.authorised);
            EXPECT_EQ(dialogs.texts(), QStringList{c.question});
            EXPECT_EQ(declined.message, QStringLiteral("Nada foi enviado."));
        }
        EXPECT_EQ(authority.Requests().size(), sent) << "nothing sent";
        EXPECT_EQ(
            scalar(
                QStringLiteral("SELECT COUNT(*) FROM nfe_emissao WHERE modelo = %1").arg(c.modelo))
                .toInt(),
            0)
            << "nothing held";

        ScriptedDialogs dialogs;
        dialogs.answer(DialogResult::Yes);
        const QString k = key(c.modelo, c.typed);
        if (c.modelo == 65) {
            answerAuthorised(k);
        } else {
            authority.Answer(QStringLiteral("/autorizacao"), Answer(BatchReceipt()));
            authority.AnswerOnce(
                QStringLiteral("/retautorizacao"),
                Answer(ReceiptAnswer(104, QStringLiteral("Lote processado"),
                                     Protocol(k, 100, QStringLiteral("Autorizado o uso"), QString(),
                                              QStringLiteral("135260000000002")))));
        }
        const IssueResult issued = send(c.fields, c.modelo);
        EXPECT_TRUE(issued.authorised) << issued.message.toStdString();
        EXPECT_EQ(issued.key, k);
        EXPECT_EQ(dialogs.texts(), QStringList{c.question});
    }
}

// A note the authority refused (805) holds its number for its sale; the
// sale is cancelled, so no note will ever carry it. "Inutilizar Numeração"
// of the NF-e window proposes it; once the authority voids it the row
// says so, nothing is left to void, and the clerk reads which note let its
// number go. The NFC-e and the NF-e alike.
TEST_F(Issue, TheNumberOfARefusedNoteOfACancelledSaleIsProposedForVoiding) {
    const QString refusal = QStringLiteral("Rejeição: A SEFAZ do destinatário não permite "
                                           "contribuinte isento de Inscrição Estadual");
    for (const int modelo : {65, 55}) {
        SCOPED_TRACE(modelo);
        for (const char* t : {"venda", "movestoque", "nfe_emissao", "nf"})
            run(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        run(QStringLiteral("UPDATE parametros SET ultnfce = 41"));
        const int numero = modelo == 65 ? 42 : 1;
        const QString k = key(modelo, numero);
        const QString vendaI = modelo == 65 ? QStringLiteral("V000123") : QStringLiteral("V7");
        IssueResult refused;
        if (modelo == 65) {
            SaleV000123();
            authority.AnswerOnce(QStringLiteral("/autorizacao"),
                                 Answer(SyncAuthorisation(Protocol(k, 805, refusal, QString()))));
            refused =
                NfceIssue::btMontarClick(connection(), *component, nfceFields(), PinnedOptions());
        } else {
            const IssuingFields fields = saleOf100(0);
            authority.Answer(QStringLiteral("/autorizacao"), Answer(BatchReceipt()));
            authority.AnswerOnce(QStringLiteral("/retautorizacao"),
                                 Answer(ReceiptAnswer(104, QStringLiteral("Lote processado"),
                                                      Protocol(k, 805, refusal, QString()))));
            refused = NfeIssue::btMontarClick(connection(), *component, fields, PinnedOptions());
        }
        ASSERT_FALSE(refused.authorised);
        ASSERT_EQ(refused.key, k);
        EXPECT_TRUE(NumbersToVoid::of(connection(), modelo).isEmpty())
            << "the sale's next send uses it";
        // As the sale's cancellation leaves it.
        run(QStringLiteral("UPDATE venda SET fechada = 'C' WHERE vendaI = '%1'").arg(vendaI));
        const QString model = modelo == 65 ? QStringLiteral("NFC-e") : QStringLiteral("NF-e");
        const QList<NumberToVoid> left = NumbersToVoid::of(connection(), modelo);
        ASSERT_EQ(left.size(), 1);
        EXPECT_EQ(left.first().description(),
                  QStringLiteral("%1 %2 (série 1) da venda %3, recusada pela SEFAZ (805 - %4)")
                      .arg(model)
                      .arg(numero)
                      .arg(vendaI, refusal));
        EXPECT_TRUE(NumbersToVoid::of(connection(), modelo == 65 ? 55 : 65).isEmpty());

        ScriptedDialogs dialogs;
        const QStringList proposed{QStringLiteral("26"),
                                   QString::number(modelo),
                                   QStringLiteral("1"),
                                   QString::number(numero),
                                   QString::number(numero),
                                   QStringLiteral("Numeração não utilizada: nota não autorizada "
                                                  "pela SEFAZ")};
        for (const QString& text : proposed)
            dialogs.answerInput(text);
        dialogs.answer(DialogResult::Ok);
        AnswerTabs answers;
        // The NF-e window, which every clerk opens, proposes the NFC-e's
        // number as well as the NF-e's.
        MaintenanceCommands commands(*component, answers, nullptr, &connection(), true);
        commands.EmitterCnpj = [] { return kCnpj; };
        commands.btnInutilizarClick();
        QStringList shown;
        for (const InputRequest& asked : dialogs.asked())
            shown << asked.defaultText;
        EXPECT_EQ(shown, proposed);
        EXPECT_TRUE(answers.MemoDados->toPlainText().contains(QStringLiteral("cStat: 102")))
            << answers.MemoDados->toPlainText().toStdString();
        EXPECT_EQ(dialogs.texts(),
                  QStringList{QStringLiteral("A SEFAZ inutilizou os números %1 a %1 da %2 série "
                                             "1. Estas notas, que não foram autorizadas, perdem "
                                             "o número; um novo envio do seu documento usa "
                                             "outro:\n- %2 %1 (série 1, chave %3) da venda %4")
                                  .arg(numero)
                                  .arg(model, k, vendaI)});
        EXPECT_EQ(text(QStringLiteral("SELECT CONCAT_WS('/', numero, documento, situacao, cstat) "
                                      "FROM nfe_emissao")),
                  QStringLiteral("%1/%2/inutilizada/102").arg(numero).arg(vendaI));
        EXPECT_TRUE(NumbersToVoid::of(connection(), modelo).isEmpty());
    }
}

// A note sent and never answered holds its sale: the sale cannot be
// cancelled under it. Its number voided at the authority, the sale is
// free: voided here, the row says so and the next send takes the next
// number at once; voided by another program, the next send asks about the
// note, sends it again, is refused 206 for the voided number, and the one
// after takes the next number. Either way no attempt is refused for ever.
TEST_F(Issue, AVoidedNumberFreesItsDocumentToTakeAnother) {
    Settings().Geral().SetModeloDF(TqvModeloDF::moNFe);
    for (const bool recordedHere : {true, false}) {
        SCOPED_TRACE(recordedHere ? "voided here" : "voided by another program");
        for (const char* t : {"venda", "movestoque", "nfe_emissao", "nf"})
            run(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        qv::test::FakeAuthority authority;
        Settings().WebServices().SetParams(ServicesIniFor(authority).split(QLatin1Char('\n')));
        component->LoadServicesIni(false);
        const auto sends = [&] {
            int n = 0;
            for (const auto& r : authority.Requests())
                n += r.Path == "/autorizacao";
            return n;
        };

        const IssuingFields fields = saleOf100(0);
        ASSERT_EQ(fields.edNota, QStringLiteral("1"));
        authority.AnswerOnce(QStringLiteral("/autorizacao"), qv::test::ScriptedAnswer{503, {}});
        EXPECT_FALSE(
            NfeIssue::btMontarClick(connection(), *component, fields, PinnedOptions()).authorised);
        ASSERT_EQ(text(QStringLiteral("SELECT situacao FROM nfe_emissao")),
                  NoteRecord::semResposta());
        EXPECT_TRUE(LiveNotes::ofSale(connection(), QStringLiteral("V7")).has_value())
            << "the sale is held by its unanswered note";

        ScriptedDialogs dialogs;
        for (const char* typed :
             {"26", "55", "1", "1", "1", "Nota enviada sem resposta e nunca recebida"})
            dialogs.answerInput(QString::fromUtf8(typed));
        if (recordedHere)
            dialogs.answer(DialogResult::Ok);
        AnswerTabs answers;
        MaintenanceCommands commands(*component, answers, nullptr,
                                     recordedHere ? &connection() : nullptr, true);
        commands.EmitterCnpj = [] { return kCnpj; };
        commands.btnInutilizarClick();
        ASSERT_TRUE(answers.MemoDados->toPlainText().contains(QStringLiteral("cStat: 102")))
            << answers.MemoDados->toPlainText().toStdString();

        const QString voided =
            QStringLiteral("206 - Rejeição: NF-e já está inutilizada na Base de dados da SEFAZ\n"
                           "O número 1 da NF-e série 1 está inutilizado na SEFAZ: nenhuma nota o "
                           "usa. Nada foi registrado na venda V7, e a próxima tentativa usará "
                           "outro número.");
        if (!recordedHere) {
            // Asked about first: unknown to the authority, it goes again.
            authority.Answer(QStringLiteral("/consulta"),
                             Answer(QueryAnswer(key(55, 1), 217,
                                                QStringLiteral("Rejeição: NF-e não consta na "
                                                               "base de dados da SEFAZ"))));
            const IssueResult refused =
                NfeIssue::btMontarClick(connection(), *component, fields, PinnedOptions());
            EXPECT_FALSE(refused.authorised);
            EXPECT_EQ(refused.message, voided);
            EXPECT_EQ(sends(), 2);
        }
        EXPECT_EQ(text(QStringLiteral("SELECT CONCAT_WS('/', numero, documento, situacao) FROM "
                                      "nfe_emissao WHERE numero = 1")),
                  QStringLiteral("1/V7/inutilizada"));
        EXPECT_FALSE(LiveNotes::ofSale(connection(), QStringLiteral("V7")).has_value())
            << "the sale may be cancelled";
        EXPECT_EQ(InvoiceHandOff::saleNfe(connection(), QStringLiteral("V7")).edNota,
                  QStringLiteral("2"));

        // The window still shows 1: the note goes out as 2.
        const int before = sends();
        authority.Answer(QStringLiteral("/autorizacao"), Answer(BatchReceipt()));
        authority.AnswerOnce(
            QStringLiteral("/retautorizacao"),
            Answer(ReceiptAnswer(104, QStringLiteral("Lote processado"),
                                 Protocol(key(55, 2), 100, QStringLiteral("Autorizado o uso"),
                                          QString(), QStringLiteral("135260000000002")))));
        const IssueResult issued =
            NfeIssue::btMontarClick(connection(), *component, fields, PinnedOptions());
        EXPECT_TRUE(issued.authorised) << issued.message.toStdString();
        EXPECT_EQ(issued.key, key(55, 2));
        EXPECT_EQ(issued.message, QStringLiteral("O número 1 está inutilizado na SEFAZ: nenhuma "
                                                 "nota o usa. Esta nota recebeu o número 2."));
        EXPECT_EQ(sends(), before + 1);
        EXPECT_EQ(text(QStringLiteral("SELECT nf FROM venda WHERE vendaI = 'V7'")),
                  QStringLiteral("2"));
    }
}

} // namespace
