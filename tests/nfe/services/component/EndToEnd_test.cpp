// Notes signed by the component, posted in a batch through the security
// façade to the fake authority, which checks schema, signatures and the
// NFC-e QR hash as the tax authority does.
#include "nfe/services/component/XmlFileText.h"
#include "tests/nfe/services/component/ComponentSamples.h"
#include "tests/support/nfe/FakeAuthority.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qv::nfe;
using qv::test::CheckSettings;
using qv::test::FakeAuthority;
using qv::test::ScriptedAnswer;

namespace {

// Used both to register the route at the fake authority and to build the address the component
// posts to, so the two cannot differ.
const QString kRoute = QStringLiteral("/ws/NFeAutorizacao4.asmx");

QString BatchEnvelope(const QStringList& signedNotes) {
    QString batch = QStringLiteral("<enviNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
                                   "versao=\"4.00\"><idLote>1</idLote><indSinc>0</indSinc>");
    // Each signed text starts with its own XML declaration, which is allowed only at the start of
    // a document, so it is taken off before nesting. Nothing else may be altered, as the signature
    // covers the note's content.
    for (const QString& note : signedNotes)
        batch += WithoutDeclaration(note);
    batch += QStringLiteral("</enviNFe>");
    return kUtf8Declaration +
           QStringLiteral(
               "<soap12:Envelope xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\">"
               "<soap12:Body><nfeDadosMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/"
               "NFeAutorizacao4\">") +
           batch + QStringLiteral("</nfeDadosMsg></soap12:Body></soap12:Envelope>");
}

} // namespace

TEST(ComponentEndToEnd, SignedNotesPassTheAuthoritysChecks) {
    QTemporaryDir dir;
    auto component = samples::MakeComponent(dir.path());
    // This reference is still used after the second note is appended, so the collection must not
    // move its notes when it grows.
    NotaFiscal& nfe = samples::AddNFe(*component);
    NotaFiscal& nfce = samples::AddNFCe(*component);
    // Signing comes first because the validation works on the signed text.
    component->NotasFiscais.SignAllNotes();
    component->NotasFiscais.ValidateAllNotes();

    FakeAuthority authority;
    CheckSettings checks;
    checks.TrustedCaPem = qv::test::TestPki::Get().CaPem;
    // Token 1 is the component's "000001" read as a number; with another key the authority could
    // not recompute the QR hash.
    checks.CscByToken.insert(1, samples::kCsc);
    authority.CheckRoute(kRoute, checks, ScriptedAnswer{200, "<retorno/>"});
    const QString url = authority.Url(kRoute);
    const QString action = QStringLiteral(
        "http://www.portalfiscal.inf.br/nfe/wsdl/NFeAutorizacao4/nfeAutorizacaoLote");

    QString soap = BatchEnvelope({nfe.SignedXml(), nfce.SignedXml()});
    EXPECT_EQ(component->SSL().Send(soap, url, action), QStringLiteral("<retorno/>"));
    // Copied, because the next sending adds to the list of requests.
    const qv::test::RecordedRequest accepted = authority.Requests().back();
    EXPECT_TRUE(accepted.Check.Ok())
        << accepted.Check.Problems.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(accepted.Check.Message, QStringLiteral("enviNFe"));
    // Two notes give two signatures but a single QR code, which belongs to the NFC-e.
    EXPECT_EQ(accepted.Check.Signatures, 2);
    EXPECT_EQ(accepted.Check.QrCodes, 1);
    EXPECT_EQ(accepted.ClientCn, QStringLiteral("EMPRESA TESTE LTDA:11222333000181"));

    // The NFC-e changed after it was signed.
    QString changed = nfce.SignedXml();
    changed.replace(QStringLiteral("<natOp>VENDA</natOp>"),
                    QStringLiteral("<natOp>VENDA A PRAZO</natOp>"));
    // Proves the replacement found its text. Without it, an unchanged note would be accepted and
    // the failure below would point at the wrong place.
    ASSERT_NE(changed, nfce.SignedXml());
    soap = BatchEnvelope({changed});
    EXPECT_THROW(component->SSL().Send(soap, url, action), EQvDFeException);
    // A refused request is recorded as well, so the last entry holds the reasons behind the
    // exception.
    const qv::test::CheckResult refused = authority.Requests().back().Check;
    EXPECT_TRUE(
        refused.Problems.join(QLatin1Char('\n')).contains(QStringLiteral("assinatura 1: inválida")))
        << refused.Problems.join(QLatin1Char('\n')).toStdString();
    qv::SetDataFolder(QString());
}
