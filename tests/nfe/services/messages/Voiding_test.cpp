// The voiding of a range of note numbers: the request with its identifier
// and checks, and the answer, bare or inside a processed voiding file.
#include "nfe/services/messages/TRetInutNFe.h"
#include "nfe/services/messages/TinutNFe.h"
#include "tests/nfe/services/messages/MessageSamples.h"
#include "tests/support/CannedAnswers.h"
#include "tests/support/nfe/SchemaCheck.h"

#include <gtest/gtest.h>

using namespace qv::nfe;
using namespace qv::nfe::samples;

namespace {

// Gives a request that WriteXml accepts, so a test that changes one field knows where an alert
// comes from. The CNPJ goes in with its punctuation and the year with four digits; the text
// carries 11222333000181 and 19. No signature is set here: WriteXml succeeds without one, and only
// the tests that check a schema need it.
void FillRange(TinutNFe& request) {
    request.Versao = QStringLiteral("4.00");
    request.tpAmb = TqvTipoAmbiente::taHomologacao;
    request.cUF = 35;
    request.ano = 2019;
    request.CNPJ = QStringLiteral("11.222.333/0001-81");
    request.mod = 55;
    request.serie = 1;
    request.nNFIni = 10;
    request.nNFFin = 15;
    request.xJust = QStringLiteral("Numeracao pulada por falha do sistema");
}

// The identifier of the range in FillRange, piece by piece: ID, state 35, year 19, the 14 digits
// of the CNPJ, model 55, series 001, then 000000010 and 000000015. The series is padded to three
// digits and each number to nine, which makes 2+2+2+14+2+3+9+9 = 43 characters. A change to
// FillRange has to be carried over here.
const QString kId = QStringLiteral("ID35191122233300018155001000000010000000015");

} // namespace

TEST(VoidingRequest, IdentifierFieldsAndSchema) {
    TinutNFe request;
    FillRange(request);
    // The signature has to be filled before WriteXml for the text to pass the schema check below.
    // request.Id is still unset at this point, so the expected identifier is passed instead.
    FakeSignature(request.signature, kId);
    EXPECT_TRUE(request.WriteXml()) << request.Gerador.ListaDeAlertas.join('\n').toStdString();
    const QString& xml = request.Gerador.ArquivoFormatoXML;

    EXPECT_EQ(request.Id, kId);
    EXPECT_EQ(request.Id.size(), 43);
    EXPECT_EQ(request.ano, 19); // a four-digit year is left with two
    // Compared as one run of text, so that the order of the elements, the missing whitespace and
    // the bare digits of the CNPJ are all fixed. The justification and the signature that follow
    // are left to the schema check.
    EXPECT_TRUE(xml.startsWith(QStringLiteral("<inutNFe ") + kNamespace +
                               QStringLiteral(" versao=\"4.00\"><infInut Id=\"") + kId +
                               QStringLiteral("\"><tpAmb>2</tpAmb><xServ>INUTILIZAR</xServ>"
                                              "<cUF>35</cUF><ano>19</ano><CNPJ>11222333000181"
                                              "</CNPJ><mod>55</mod><serie>1</serie><nNFIni>10"
                                              "</nNFIni><nNFFin>15</nNFFin>")))
        << xml.toStdString();
    EXPECT_EQ(qv::test::SchemaErrors(QStringLiteral("PL_009_V4/inutNFe_v4.00.xsd"), xml),
              QString());

    // A two-digit year gives the same request.
    TinutNFe twoDigits;
    FillRange(twoDigits);
    twoDigits.ano = 19;
    FakeSignature(twoDigits.signature, kId);
    twoDigits.WriteXml();
    // The whole text is compared, so the identifier built from the year 19 must also match the one
    // built from 2019.
    EXPECT_EQ(twoDigits.Gerador.ArquivoFormatoXML, xml);
}

TEST(VoidingRequest, JustificationLineBreaksAndEscaping) {
    TinutNFe request;
    FillRange(request);
    // The pair \r\n becomes a single semicolon, not two, and the ampersand is escaped. Neither
    // raises an alert, so WriteXml still returns true.
    request.xJust = QStringLiteral("Falha no sistema\r\nnumeros 10 a 15 & outros");
    EXPECT_TRUE(request.WriteXml());
    EXPECT_TRUE(request.Gerador.ArquivoFormatoXML.contains(
        QLatin1String("<xJust>Falha no sistema;numeros 10 a 15 &amp; outros</xJust>")));
}

// WriteXml returning false does not mean that there is no text: the faulty value is still in it,
// so a caller has to look at the result before using the XML.
TEST(VoidingRequest, ProblemsAreAlertsAndTheTextIsStillWritten) {
    struct Case {
        const char* name;
        void (*change)(TinutNFe&);
        const char* code;
        const char* message;
        const char* written;
    };
    // Each case spoils one field of the valid range: a final number of 9 against a first of 10, or
    // a justification of 14 characters where the layout asks for at least 15. The last column
    // shows that the value is written as given, neither corrected nor dropped.
    const Case cases[] = {
        {"final number below the first", [](TinutNFe& r) { r.nNFFin = 9; }, "DP13",
         "O numero final não pode ser menor que o inicial", "<nNFFin>9</nNFFin>"},
        {"state code not in use", [](TinutNFe& r) { r.cUF = 99; }, "DP07", "Conteúdo inválido",
         "<cUF>99</cUF>"},
        {"a CPF where the CNPJ goes", [](TinutNFe& r) { r.CNPJ = QStringLiteral("12345678909"); },
         "DP04", "ID de inutilização inválido", "<CNPJ>12345678909</CNPJ>"},
        {"short justification", [](TinutNFe& r) { r.xJust = QStringLiteral("14 caracteres!"); },
         "CP14", "Tamanho menor que o mínimo permitido", "<xJust>14 caracteres!</xJust>"},
    };
    for (const Case& c : cases) {
        TinutNFe request;
        FillRange(request);
        c.change(request);
        EXPECT_FALSE(request.WriteXml()) << c.name;
        // The alerts are first narrowed to the field's code, so the same message raised for
        // another field does not satisfy the case.
        EXPECT_TRUE(AlertsOf(request.Gerador.ListaDeAlertas, QString::fromUtf8(c.code))
                        .contains(QString::fromUtf8(c.message)))
            << c.name << ": " << request.Gerador.ListaDeAlertas.join('\n').toStdString();
        EXPECT_TRUE(request.Gerador.ArquivoFormatoXML.contains(QString::fromUtf8(c.written)))
            << c.name;
    }

    // The 11-digit document shortens the identifier and fails its own length.
    TinutNFe cpf;
    FillRange(cpf);
    cpf.CNPJ = QStringLiteral("12345678909");
    cpf.WriteXml();
    // Three digits fewer than a CNPJ: 43 - 3 = 40. The document is not padded to 14, so one wrong
    // field raises alerts under two codes, DP04 for the identifier and DP09 here.
    EXPECT_EQ(cpf.Id.size(), 40);
    EXPECT_FALSE(AlertsOf(cpf.Gerador.ListaDeAlertas, QStringLiteral("DP09")).isEmpty());

    TinutNFe federal;
    FillRange(federal);
    // Code 91 passes the same check that refuses 99 in the cases above.
    federal.cUF = 91;
    EXPECT_TRUE(federal.WriteXml());
}

TEST(VoidingAnswer, BareAnswerAndProcessedFile) {
    TRetInutNFe bare;
    bare.Leitor.Arquivo = qv::test::CannedAnswer(QStringLiteral("retInutNFe-102.xml"));
    // An assertion, since the field checks below mean nothing if the answer was not read.
    ASSERT_TRUE(bare.ReadXml());
    EXPECT_EQ(bare.cStat, 102);
    EXPECT_EQ(bare.xMotivo, QStringLiteral("Inutilização de número homologado"));
    EXPECT_EQ(bare.versao, QStringLiteral("4.00"));
    EXPECT_EQ(bare.tpAmb, TqvTipoAmbiente::taHomologacao);
    EXPECT_EQ(bare.ano, 19);
    EXPECT_EQ(bare.CNPJ, kShopCnpj);
    EXPECT_EQ(bare.mod, 55);
    EXPECT_EQ(bare.serie, 1);
    EXPECT_EQ(bare.nNFIni, 10);
    EXPECT_EQ(bare.nNFFin, 15);
    EXPECT_EQ(bare.nProt, QStringLiteral("135190000000301"));
    // The bare answer gives no identifier and no justification; both stay empty here and are
    // filled below, where the request is read along with the answer.
    EXPECT_TRUE(bare.Id.isEmpty());
    EXPECT_TRUE(bare.xJust.isEmpty());

    // The processed file holds the signed request, then the answer.
    TinutNFe request;
    FillRange(request);
    FakeSignature(request.signature, kId);
    request.WriteXml();
    // The root is built by hand around two finished pieces: the request as the writer left it and
    // the retInutNFe element cut out of the canned answer. The schema check then shows that the
    // joined text is a valid file before it is read back.
    const QString processed = QStringLiteral("<ProcInutNFe versao=\"4.00\" ") + kNamespace +
                              QLatin1Char('>') + request.Gerador.ArquivoFormatoXML +
                              Element(bare.Leitor.Arquivo, QStringLiteral("retInutNFe")) +
                              QStringLiteral("</ProcInutNFe>");
    EXPECT_EQ(qv::test::SchemaErrors(QStringLiteral("PL_009_V4/procInutNFe_v4.00.xsd"), processed),
              QString());
    TRetInutNFe file;
    file.Leitor.Arquivo = processed;
    ASSERT_TRUE(file.ReadXml());
    // One ReadXml call collects from both halves: the identifier and the justification come from
    // the request, the status and the protocol from the answer.
    EXPECT_EQ(file.Id, kId);
    EXPECT_EQ(file.xJust, request.xJust);
    EXPECT_EQ(file.cStat, 102);
    EXPECT_EQ(file.nProt, QStringLiteral("135190000000301"));
}
