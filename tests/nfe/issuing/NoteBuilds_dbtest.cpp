// What the NFC-e and NF-e builds put into a note from the shop's sale, and
// what a note that breaks the schema gets: its totals (the ICMS of the
// items added up, never a rate over the summed base), its payments (adding
// up to the note's total), its environment (the settings'), and a note that
// does not validate never reaches the authority.
#include "nfe/issuing/InvoiceHandOff.h"
#include "nfe/issuing/NfceBuild.h"
#include "nfe/issuing/NfceIssue.h"
#include "nfe/issuing/NfeBuild.h"
#include "nfe/model/AccessKey.h"
#include "nfe/services/component/NotaFiscal.h"
#include "tests/nfe/issuing/IssuingFixture.h"
#include "tests/nfe/services/webservices/WebServiceSamples.h"
#include "tests/support/ScriptedDialogs.h"

using namespace qv;
using namespace qv::nfe;
using namespace qv::nfe::samples;
using qv::test::ScriptedDialogs;

namespace {

// Adds up vPag over the payment rows as plain doubles, so a note without payments gives 0; the
// caller compares the sum with EXPECT_DOUBLE_EQ, which allows for rounding in the additions.
double Paid(const TNFe& n) {
    double sum = 0;
    for (int i = 0; i < n.pag.Count(); ++i)
        sum += n.pag[i].vPag.ToDouble();
    return sum;
}

// Joins the test authority and the shop's database in one fixture, so that a test can write a
// sale, build a note from it through component and look at what was sent and what was recorded.
class NoteBuilds : public AuthorityTest, public ShopDatabase {
protected:
    void SetUp() override {
        AuthorityTest::SetUp();
        checks.TrustedCaPem = qv::test::TestPki::Get().CaPem;
        checks.CscByToken.insert(1, kCsc);
    }
    // Overrides the base's TearDown and so has to call it itself, after component is released.
    void TearDown() override {
        component.reset();
        AuthorityTest::TearDown();
    }
    // A closed sale of two products of 12,25 each, paid by the rows given.
    void SaleOfTwoItems(const QString& vendaI, const QString& payments) {
        // payments is pasted in as whole VALUES tuples, so one sale may have several rows. Each
        // tuple lists the eight columns in this order and repeats vendaI, because the stock rows
        // below are tied to the sale by that number alone.
        run(QStringLiteral("INSERT INTO venda (vendaI, formapagto, cliente, subtotal, desconto, "
                           "total, fechada, data) VALUES ") +
            payments);
        // One arg call fills both %1 marks, since QString::arg replaces every occurrence of the
        // lowest-numbered mark. The items come to 24,50, so the payments passed in have to total
        // that, less any discount.
        run(QStringLiteral("INSERT INTO movestoque (documento, favorecido, produto, data, "
                           "TipoMov, qtd, VlrUnit, VlrTotal, und) VALUES "
                           "('%1', 20, 101, '2026-01-15', 'SV', 1, 12.25, 12.25, 'UN'), "
                           "('%1', 20, 102, '2026-01-15', 'SV', 1, 12.25, 12.25, 'UN')")
                .arg(vendaI));
    }
    // The answer is queued before saleNfce runs, as the hand-off asks for the note's number on the
    // way. The 42 proposed is one past the 41 that parametros holds as the last number.
    IssuingFields nfceFields(const QString& vendaI) {
        ScriptedDialogs dialogs;
        dialogs.answerInput(std::nullopt); // keeps the proposed 42
        return *InvoiceHandOff::saleNfce(*db, vendaI, QString(), QStringLiteral("QUORVIN"));
    }
    // Cuts the XML from <ICMSTot> up to, but without, <vBCST>. The second search starts at the
    // first hit, because an item earlier in the note may have a <vBCST> of its own.
    static QString IcmsTotal(const NotaFiscal& note) {
        const QString xml = note.CurrentXml();
        const qsizetype at = xml.indexOf(QStringLiteral("<ICMSTot>"));
        return xml.mid(at, xml.indexOf(QStringLiteral("<vBCST>"), at) - at);
    }

    // Filled in SetUp and handed to CheckRoute by the tests that register a route.
    qv::test::CheckSettings checks;
};

TEST_F(NoteBuilds, TheIcmsTotalIsTheSumOfTheItemsIcmsInBothBuilds) {
    // 10 % of 12,25 is 1,225, rounded to even 1,22 on each item: the note
    // declares 2,44, where 10 % of the summed 24,50 would give 2,45.
    SaleOfTwoItems(QStringLiteral("V1"),
                   QStringLiteral("('V1', 'AV', 20, 24.50, 0, 24.50, 'S', '2026-01-15')"));
    IssuingFields nfce = nfceFields(QStringLiteral("V1"));
    IssuingFields nfe = InvoiceHandOff::saleNfe(connection(), QStringLiteral("V1"));
    // Pointers, so that the edits below land in nfce and nfe themselves, and so that the address
    // can tell which build to call.
    for (IssuingFields* fields : {&nfce, &nfe}) {
        SCOPED_TRACE(fields->edModelo.toStdString());
        fields->rbCRT = 0; // normal regime
        fields->edAliquota = QStringLiteral("10");
        // Empties the list between passes, so that the NFC-e built first is not still there beside
        // the NF-e.
        component->NotasFiscais.Clear();
        const NotaFiscal& note =
            fields == &nfce
                ? NfceBuild::BuildNfce(connection(), *component, *fields, PinnedOptions())
                : NfeBuild::BuildNfe(connection(), *component, *fields, PinnedOptions());
        const TNFe& n = note.Document;
        ASSERT_EQ(n.det.Count(), 2);
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(n.det[i].imposto.ICMS.vICMS.ToDouble(), 1.22);
        EXPECT_EQ(n.total.ICMSTot.vBC.ToDouble(), 24.50);
        EXPECT_EQ(n.total.ICMSTot.vICMS.ToDouble(), 2.44);
        // The written XML is checked as well as the fields, since the totals must also come out
        // there with two decimals.
        EXPECT_TRUE(IcmsTotal(note).startsWith(
            QStringLiteral("<ICMSTot><vBC>24.50</vBC><vICMS>2.44</vICMS>")))
            << IcmsTotal(note).toStdString();
    }
}

// Two closed rows of one sale, 14,50 and 10, stand against two items of 12,25. A build that passed
// over the VF row would pay 14,50 on a note of 24,50.
TEST_F(NoteBuilds, NfcePaymentsAddUpToTheTotalWhateverKindsTheSaleWasClosedWith) {
    // A row of the several-kinds code among the closed rows is paid money
    // all the same.
    SaleOfTwoItems(QStringLiteral("V2"),
                   QStringLiteral("('V2', 'CC', 20, 14.50, 0, 14.50, 'S', '2026-01-15'), "
                                  "('V2', 'VF', 20, 10, 0, 10, 'S', '2026-01-15')"));
    const IssuingFields fields = nfceFields(QStringLiteral("V2"));
    const TNFe& n =
        NfceBuild::BuildNfce(connection(), *component, fields, PinnedOptions()).Document;
    EXPECT_EQ(n.total.ICMSTot.vNF.ToDouble(), 24.50);
    EXPECT_DOUBLE_EQ(Paid(n), 24.50);
}

TEST_F(NoteBuilds, AnNfePaidAtOnceInProductionPaysTheNoteTotal) {
    // A sale with a discount spread over its exits: the cash payment is
    // the note's total, not the products'.
    Settings().WebServices().Ambiente = TqvTipoAmbiente::taProducao;
    SaleOfTwoItems(QStringLiteral("V3"),
                   QStringLiteral("('V3', 'AV', 20, 24.50, 2.50, 22, 'S', '2026-01-15')"));
    // Only VlrTotal changes: each item keeps its unit price of 12,25 and now totals 11, a discount
    // of 1,25. Twice that is the 2,50 of the sale, and 24,50 less 2,50 leaves the 22 to be paid.
    run(QStringLiteral("UPDATE movestoque SET VlrTotal = 11 WHERE documento = 'V3'"));
    const IssuingFields fields = InvoiceHandOff::saleNfe(connection(), QStringLiteral("V3"));
    // The premise of the test: were the sale not handed over as paid at once, the payment checks
    // below would be about another case.
    ASSERT_EQ(fields.cbPagamento, QStringLiteral("0 - À vista"));
    const NotaFiscal& note = NfeBuild::BuildNfe(connection(), *component, fields, PinnedOptions());
    const TNFe& n = note.Document;
    EXPECT_EQ(n.total.ICMSTot.vProd.ToDouble(), 24.50);
    EXPECT_EQ(n.total.ICMSTot.vDesc.ToDouble(), 2.50);
    ASSERT_EQ(n.pag.Count(), 1);
    EXPECT_EQ(n.pag[0].tPag, TqvTPag::fpDinheiro);
    EXPECT_EQ(n.pag[0].vPag.ToDouble(), 22.00);
    EXPECT_TRUE(note.CurrentXml().contains(QStringLiteral("<vPag>22.00</vPag>")));
    EXPECT_EQ(n.ide.tpAmb, TqvTipoAmbiente::taProducao);
}

TEST_F(NoteBuilds, AnNfceIssuedInProductionSaysSoInTheNoteAndItsQrCode) {
    Settings().WebServices().Ambiente = TqvTipoAmbiente::taProducao;
    // Renames the sections ending in _H] to _P], so that the test authority's addresses are the
    // ones found under production too.
    Settings().WebServices().SetParams(ServicesIniFor(authority)
                                           .replace(QStringLiteral("_H]"), QStringLiteral("_P]"))
                                           .split(QLatin1Char('\n')));
    SaleV000123();
    const IssuingFields fields = nfceFields(QStringLiteral("V000123"));
    // Worked out before anything is sent, because the answer's protocol has to name the note. It
    // must therefore be made from the same values as the build, among them number 42 and model 65.
    const QString key = BuildAccessKey(35, kCnpj, 1, 65, 24681357, 1, 42, Clock::now());
    // Status 104 speaks for the batch and the protocol's 100 for the note itself. The replace
    // applies to the Protocol text alone, which is written for environment 2.
    authority.CheckRoute(
        QStringLiteral("/autorizacao"), checks,
        Answer(
            QStringLiteral("<retEnviNFe versao=\"4.00\" xmlns=\"") + kNs +
            QStringLiteral("\"><tpAmb>1</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic><cStat>"
                           "104</cStat><xMotivo>Lote processado</xMotivo><cUF>35</cUF>"
                           "<dhRecbto>2026-01-15T10:00:05-03:00</dhRecbto>") +
            Protocol(key, 100, QStringLiteral("Autorizado o uso"), QString(),
                     QStringLiteral("135260000000042"))
                .replace(QStringLiteral("<tpAmb>2</tpAmb>"), QStringLiteral("<tpAmb>1</tpAmb>")) +
            QStringLiteral("</retEnviNFe>")));
    const IssueResult result =
        NfceIssue::btMontarClick(connection(), *component, fields, PinnedOptions());
    EXPECT_TRUE(result.authorised) << result.message.toStdString();
    const auto requests = authority.Requests();
    // Exactly one request is expected, and the assertion also guards the indexing below.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_TRUE(requests[0].Check.Ok())
        << requests[0].Check.Problems.join(QLatin1Char('\n')).toStdString();
    const QString sent = QString::fromUtf8(requests[0].Body);
    // Including the <finNFe> that follows ties the match to the note's identification group, not
    // to a <tpAmb> elsewhere in the message.
    EXPECT_TRUE(sent.contains(QStringLiteral("<tpAmb>1</tpAmb><finNFe>")));
    // The QR code's text runs access key, QR version 2, environment; a homologation note would
    // read |2|2| here.
    EXPECT_TRUE(sent.contains(key + QStringLiteral("|2|1|"))) << "the QR code's environment";
}

TEST_F(NoteBuilds, ANoteThatBreaksTheSchemaNeverReachesTheAuthority) {
    // An NCM of seven digits, as a product registered by hand may carry.
    run(QStringLiteral("UPDATE produtos SET ncm = '9003110' WHERE codigo = 101"));
    SaleV000123();
    // Registered although no call is expected, so that the empty request list at the end shows
    // that nothing was sent, not that there was nowhere to send it.
    authority.CheckRoute(QStringLiteral("/autorizacao"), checks, Answer(QString()));

    // Straight through the component.
    const IssuingFields fields = nfceFields(QStringLiteral("V000123"));
    Settings().Geral().SetModeloDF(TqvModeloDF::moNFCe);
    // The returned note is not needed: the build leaves it in component, from where SendBatch
    // takes it.
    NfceBuild::BuildNfce(connection(), *component, fields, PinnedOptions());
    const QString refused = FailureMessage([&] { component->SendBatch(1, false, true, false); });
    // The refusal has to name the field, so that a failure for some other reason does not pass for
    // this one.
    EXPECT_TRUE(refused.contains(QStringLiteral("NCM"))) << refused.toStdString();

    // And through the NFC-e command, which records nothing.
    QString shown;
    // The command may report the refusal in its result or by throwing; either way the text ends up
    // in shown. For an AppError its own message replaces what().
    try {
        shown = NfceIssue::btMontarClick(connection(), *component, fields, PinnedOptions()).message;
    } catch (const std::exception& e) {
        shown = QString::fromUtf8(e.what());
        if (const auto* ours = dynamic_cast<const AppError*>(&e))
            shown = ours->message();
    }
    EXPECT_TRUE(shown.contains(QStringLiteral("NCM"))) << shown.toStdString();
    EXPECT_TRUE(authority.Requests().empty());
    // MAX skips nulls, so a null result means that no sale at all has a protocol.
    EXPECT_TRUE(scalar(QStringLiteral("SELECT MAX(protocolo_nfce) FROM venda")).isNull());
    // Still 41: the refused note did not use up number 42.
    EXPECT_EQ(scalar(QStringLiteral("SELECT ultnfce FROM parametros")).toInt(), 41);
}

} // namespace
