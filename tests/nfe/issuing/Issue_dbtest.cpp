// Issuing a sale's NFC-e and NF-e against the fake tax authority: the note
// the authority receives, what is recorded in one transaction, and that the
// print comes only after the record (a failing printer loses nothing).
#include "nfe/issuing/InvoiceHandOff.h"
#include "nfe/issuing/NfceIssue.h"
#include "nfe/issuing/NfeIssue.h"
#include "nfe/model/AccessKey.h"
#include "nfe/services/component/DanfePrinter.h"
#include "nfe/services/component/NotaFiscal.h"
#include "platform/core/AppError.h"
#include "tests/nfe/issuing/IssuingFixture.h"
#include "tests/nfe/services/webservices/WebServiceSamples.h"
#include "tests/support/ScriptedDialogs.h"

using namespace qv;
using namespace qv::nfe;
using namespace qv::nfe::samples;
using qv::test::ScriptedDialogs;

namespace {

const QString kCnpj = QStringLiteral("11222333000181");

QString SyncAnswer(const QString& protocol) {
    return QStringLiteral("<retEnviNFe versao=\"4.00\" xmlns=\"") + kNs +
           QStringLiteral("\"><tpAmb>2</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic><cStat>104"
                          "</cStat><xMotivo>Lote processado</xMotivo><cUF>35</cUF>"
                          "<dhRecbto>2026-01-15T10:00:05-03:00</dhRecbto>") +
           protocol + QStringLiteral("</retEnviNFe>");
}

class RecordingPrinter : public DanfePrinter {
public:
    TqvTipoImpressao TipoDANFE() const override { return TqvTipoImpressao::tiNFCe; }
    void ImprimirDANFE(TNFe*) override {
        ++prints;
        if (fails)
            throw AppError(QStringLiteral("Impressora desligada"));
    }
    void ImprimirDANFEPDF(TNFe*) override { ++pdfs; }
    int prints = 0;
    int pdfs = 0;
    bool fails = false;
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
        AuthorityTest::TearDown();
    }
    IssuingFields nfceFields() {
        ScriptedDialogs dialogs;
        dialogs.answerInput(std::nullopt); // keeps the proposed 42
        return *InvoiceHandOff::saleNfce(*db, QStringLiteral("V000123"), QString(),
                                         QStringLiteral("QUORVIN"));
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

    RecordingPrinter printer;
    qv::test::CheckSettings checks;
};

TEST_F(Issue, AnAuthorisedNfceIsRecordedBeforeItsReceiptPrints) {
    SaleV000123();
    const IssuingFields fields = nfceFields();
    const QString k = key(65, 42);
    authority.CheckRoute(
        QStringLiteral("/autorizacao"), checks,
        Answer(SyncAnswer(Protocol(k, 100, QStringLiteral("Autorizado o uso"), QString(),
                                   QStringLiteral("135240000012345")))));
    printer.fails = true;
    const IssueResult result =
        NfceIssue::btMontarClick(connection(), *component, fields, PinnedOptions());
    EXPECT_TRUE(result.authorised) << result.message.toStdString();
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
        Answer(SyncAnswer(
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
    IssueResult result = NfeIssue::btMontarClick(connection(), *component, fields, PinnedOptions());
    ASSERT_TRUE(result.authorised) << result.message.toStdString();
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
                  NfeIssue::keyRequired());
    }
    EXPECT_TRUE(authority.Requests().empty());
}

} // namespace
