// The requests of the status, receipt, protocol, taxpayer, security-code and
// distribution services: their exact text, the alerts under the field codes,
// and their schemas.
#include "nfe/services/messages/MessageFields.h"
#include "nfe/services/messages/TAdmCSCNFCe.h"
#include "nfe/services/messages/TConsCad.h"
#include "nfe/services/messages/TConsReciDFe.h"
#include "nfe/services/messages/TConsSitNFe.h"
#include "nfe/services/messages/TConsStatServ.h"
#include "nfe/services/messages/TDistDFeInt.h"
#include "tests/nfe/services/messages/MessageSamples.h"
#include "tests/support/nfe/SchemaCheck.h"

#include <gtest/gtest.h>

#include <functional>

using namespace qv::nfe;
using namespace qv::nfe::samples;
using qv::test::SchemaErrors;

namespace {

// Compares the XML of the smaller service requests with the exact text expected, including the
// alerts raised for bad values. Status and Distribution build requests with usual values, and
// Result writes a record and copies its text, alerts and outcome into a Written, which stays valid
// when the record is changed and written again. A value that breaks a rule is normally still
// written, so the tests look at the outcome and the text separately. Some texts are also run
// through their schemas.
const TqvTipoAmbiente kHomologation = TqvTipoAmbiente::taHomologacao;

// What one writing left: the text, the alerts and the result.
struct Written {
    QString xml;
    QStringList alerts;
    bool ok = false;

    // The member hides the helper of the same name, so the call has to be qualified with samples.
    QString AlertsOf(const char* code) const { return samples::AlertsOf(alerts, code); }
    std::string AllAlerts() const { return alerts.join(QLatin1Char('\n')).toStdString(); }
};

template <class Record> Written Result(Record& record) {
    // Writing has to finish before the return statement reads the Gerador. The initializers in the
    // braces are evaluated left to right, so calling WriteXml there as the last one would copy the
    // text and alerts of the previous write.
    const bool ok = record.WriteXml();
    return {record.Gerador.ArquivoFormatoXML, record.Gerador.ListaDeAlertas, ok};
}

// With writeCUF false the state element is left out whatever cUF holds.
Written Status(int cUF, bool writeCUF = true) {
    TConsStatServ request(QStringLiteral("4.00"), NFeNamespaceAttribute(), QString(), writeCUF);
    request.tpAmb = kHomologation;
    request.cUF = cUF;
    return Result(request);
}

// messageGroup names an element wrapped around the request. An empty name leaves distDFeInt as the
// root, which the tests use when they validate against the schema.
TDistDFeInt Distribution(const QString& messageGroup = QStringLiteral("nfeDadosMsg")) {
    TDistDFeInt request(QStringLiteral("1.01"), NFeNamespaceAttribute(), messageGroup,
                        QStringLiteral("consChNFe"), QStringLiteral("chNFe"), true);
    request.tpAmb = kHomologation;
    request.cUFAutor = 35;
    request.CNPJCPF = QStringLiteral("11.222.333/0001-81");
    return request;
}

} // namespace

TEST(RequestWriters, StatusRequestExactlyAsTheAuthorityExpects) {
    // The complete text is compared, so attribute order and the absence of whitespace between
    // elements are part of the expectation.
    const Written sp = Status(35);
    EXPECT_TRUE(sp.ok) << sp.AllAlerts();
    EXPECT_EQ(sp.xml, QStringLiteral("<consStatServ xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
                                     "versao=\"4.00\"><tpAmb>2</tpAmb><cUF>35</cUF>"
                                     "<xServ>STATUS</xServ></consStatServ>"));

    // The state code always takes two digits; 0 is a value, not a missing one.
    EXPECT_TRUE(Status(5).xml.contains(QLatin1String("<cUF>05</cUF>")));
    const Written zero = Status(0);
    EXPECT_TRUE(zero.ok);
    EXPECT_TRUE(zero.xml.contains(QLatin1String("<cUF>00</cUF>")));
    EXPECT_FALSE(Status(35, false).xml.contains(QLatin1String("cUF")));

    // 123 does not fit two digits: it raises an alert that quotes the value, and WriteXml returns
    // false.
    const Written tooLong = Status(123);
    EXPECT_FALSE(tooLong.ok);
    EXPECT_TRUE(tooLong.AlertsOf("FP04").contains(
        QStringLiteral("Tamanho maior que o máximo permitido [123]")));
}

TEST(RequestWriters, ReceiptAndProtocolQueries) {
    // The last argument ends up in the root element's name: "NFe" gives consReciNFe.
    TConsReciDFe receipt(QStringLiteral("4.00"), NFeNamespaceAttribute(), QStringLiteral("NFe"));
    receipt.tpAmb = kHomologation;
    // A receipt number has 15 digits; the shortened one further down has 14.
    receipt.nRec = QStringLiteral("351000012345678");
    Written w = Result(receipt);
    EXPECT_TRUE(w.ok) << w.AllAlerts();
    EXPECT_EQ(w.xml, QStringLiteral("<consReciNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
                                    "versao=\"4.00\"><tpAmb>2</tpAmb><nRec>351000012345678</nRec>"
                                    "</consReciNFe>"));
    EXPECT_EQ(SchemaErrors(QStringLiteral("PL_009_V4/consReciNFe_v4.00.xsd"), w.xml), QString());

    // A receipt one digit short is still written, with its alert.
    receipt.nRec = QStringLiteral("35100001234567");
    w = Result(receipt);
    EXPECT_FALSE(w.ok);
    EXPECT_TRUE(w.xml.contains(QLatin1String("<nRec>35100001234567</nRec>")));
    EXPECT_TRUE(
        w.AlertsOf("BP04").contains(QStringLiteral("Tamanho menor que o mínimo permitido")));
    // Writing again after the correction starts from a clean slate.
    receipt.nRec = QStringLiteral("351000012345678");
    EXPECT_TRUE(Result(receipt).ok);

    // The namespace is not set here as it is for the receipt query, yet it is expected in the
    // text.
    TConsSitNFe query;
    query.tpAmb = kHomologation;
    query.Versao = QStringLiteral("4.00");
    query.chNFe = kKey;
    w = Result(query);
    EXPECT_TRUE(w.ok) << w.AllAlerts();
    EXPECT_EQ(w.xml, QStringLiteral("<consSitNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
                                    "versao=\"4.00\"><tpAmb>2</tpAmb><xServ>CONSULTAR</xServ>"
                                    "<chNFe>") +
                         kKey + QStringLiteral("</chNFe></consSitNFe>"));
    EXPECT_EQ(SchemaErrors(QStringLiteral("PL_009_V4/consSitNFe_v4.00.xsd"), w.xml), QString());

    // Dropping the check digit leaves 43 digits. The alert comes under EP05 and the short key is
    // still written.
    query.chNFe = kKey.left(43);
    w = Result(query);
    EXPECT_FALSE(w.ok);
    EXPECT_FALSE(w.AlertsOf("EP05").isEmpty());
    EXPECT_TRUE(w.xml.contains(kKey.left(43)));
}

TEST(RequestWriters, StatusRequestValidates) {
    EXPECT_EQ(SchemaErrors(QStringLiteral("PL_009_V4/consStatServ_v4.00.xsd"), Status(35).xml),
              QString());
}

// The order of preference is IE, then CNPJ, then CPF. The digit count of the CNPJ property decides
// which element it is written as.
TEST(RequestWriters, TaxpayerQueryWritesOneIdentificationChosenByItsDigits) {
    struct Case {
        const char* name;
        const char* ie;
        const char* cnpj;
        const char* cpf;
        const char* element; // the identification written
        const char* alertCode;
    };
    // The 13 digits 1222333000181 are padded to 01222333000181 and win over the CPF that is also
    // given. The zero moves every digit one place, the check digits no longer fit, and GP07
    // reports it. Eleven digits in the CNPJ property become a CPF element. 12345678900 ends in 00
    // where the valid CPF ends in 09, and its alert carries the code "CNPJ", not one for the CPF.
    const Case cases[] = {
        {"IE wins over CNPJ", "110042490114", "11222333000181", "", "<IE>110042490114</IE>",
         nullptr},
        {"CNPJ", "", "11.222.333/0001-81", "", "<CNPJ>11222333000181</CNPJ>", nullptr},
        {"13-digit CNPJ zero-filled", "", "1222333000181", "12345678909",
         "<CNPJ>01222333000181</CNPJ>", "GP07"},
        {"a CPF in the CNPJ property", "", "123.456.789-09", "", "<CPF>12345678909</CPF>", nullptr},
        {"a bad CPF in the CNPJ property alerts under CNPJ", "", "12345678900", "",
         "<CPF>12345678900</CPF>", "CNPJ"},
        {"CPF", "", "", "123.456.789-09", "<CPF>12345678909</CPF>", nullptr},
    };
    for (const Case& c : cases) {
        TConsCad request;
        request.Versao = QStringLiteral("2.00");
        request.UF = QStringLiteral("SP");
        request.IE = QString::fromUtf8(c.ie);
        request.CNPJ = QString::fromUtf8(c.cnpj);
        request.CPF = QString::fromUtf8(c.cpf);
        const Written w = Result(request);
        // Built as the whole document, so a second identification next to the chosen one would
        // make the comparison fail.
        const QString expected =
            QStringLiteral("<ConsCad xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"2.00\">"
                           "<infCons><xServ>CONS-CAD</xServ><UF>SP</UF>") +
            QString::fromUtf8(c.element) + QStringLiteral("</infCons></ConsCad>");
        EXPECT_EQ(w.xml, expected) << c.name;
        if (c.alertCode) {
            EXPECT_FALSE(w.ok) << c.name;
            EXPECT_TRUE(w.AlertsOf(c.alertCode).contains(QStringLiteral("Conteúdo inválido")))
                << c.name << ": " << w.AllAlerts();
        } else {
            EXPECT_TRUE(w.ok) << c.name << ": " << w.AllAlerts();
        }
    }
}

TEST(RequestWriters, SecurityCodeAdministration) {
    TAdmCSCNFCe request;
    request.Versao = QStringLiteral("1.00");
    request.tpAmb = kHomologation;
    request.raizCNPJ = QStringLiteral("11222333");
    // The code's number and value are filled from the start, though only revoking writes them.
    request.idCsc = 1;
    request.codigoCsc = QStringLiteral("A1B2C3D4E5F6G7H8");

    const QString head =
        QStringLiteral("<admCscNFCe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\">"
                       "<tpAmb>2</tpAmb><indOp>%1</indOp><raizCNPJ>11222333</raizCNPJ>");
    // For querying and for a new code the text ends right after raizCNPJ: the filled idCsc and
    // codigoCsc must not leak into it.
    for (const TqvIndOp op : {TqvIndOp::ioConsultaCSC, TqvIndOp::ioNovoCSC}) {
        request.indOp = op;
        const Written w = Result(request);
        EXPECT_TRUE(w.ok);
        EXPECT_EQ(w.xml, head.arg(IndOpToText(op)) + QStringLiteral("</admCscNFCe>"));
    }
    // The same record with only the operation changed now has a dadosCsc group, with the number 1
    // padded to six digits.
    request.indOp = TqvIndOp::ioRevogaCSC;
    Written w = Result(request);
    EXPECT_TRUE(w.ok) << w.AllAlerts();
    EXPECT_EQ(w.xml, head.arg(QStringLiteral("3")) +
                         QStringLiteral("<dadosCsc><idCsc>000001</idCsc><codigoCsc>"
                                        "A1B2C3D4E5F6G7H8</codigoCsc></dadosCsc></admCscNFCe>"));

    // Seven digits exceed the six allowed. The number is written in full, not cut, and AP07
    // reports the length.
    request.idCsc = 1234567;
    w = Result(request);
    EXPECT_TRUE(w.xml.contains(QLatin1String("<idCsc>1234567</idCsc>")));
    EXPECT_TRUE(
        w.AlertsOf("AP07").contains(QStringLiteral("Tamanho maior que o máximo permitido")));
}

TEST(RequestWriters, DistributionRequestInItsThreeForms) {
    TDistDFeInt request = Distribution();
    // An NSU is padded with zeros to 15 digits, so 123 becomes 000000000000123.
    request.ultNSU = QStringLiteral("123");
    Written w = Result(request);
    EXPECT_TRUE(w.ok) << w.AllAlerts();
    EXPECT_EQ(w.xml, QStringLiteral("<nfeDadosMsg><distDFeInt xmlns=\"http://www.portalfiscal.inf."
                                    "br/nfe\" versao=\"1.01\"><tpAmb>2</tpAmb><cUFAutor>35</"
                                    "cUFAutor><CNPJ>11222333000181</CNPJ><distNSU><ultNSU>"
                                    "000000000000123</ultNSU></distNSU></distDFeInt></"
                                    "nfeDadosMsg>"));

    struct Case {
        const char* name;
        QString ultNSU;
        QString nsu;
        QString key;
        const char* expected;
    };
    // A single NSU is preferred over a key, and a key over the last NSU: with 9, 77 and a key all
    // given, only 77 is asked for. 2147483648 is one more than the largest signed 32-bit integer,
    // and is written as zeros without an alert, which asks from the beginning just as an empty
    // value does.
    const Case cases[] = {
        {"empty last NSU", {}, {}, {}, "<distNSU><ultNSU>000000000000000</ultNSU></distNSU>"},
        {"beyond a 32-bit integer counts as 0",
         QStringLiteral("2147483648"),
         {},
         {},
         "<distNSU><ultNSU>000000000000000</ultNSU></distNSU>"},
        {"one NSU wins over the key", QStringLiteral("9"), QStringLiteral("77"), kNFeKey,
         "<consNSU><NSU>000000000000077</NSU></consNSU>"},
        {"one key", QStringLiteral("9"), {}, kNFeKey, "<consChNFe><chNFe>"},
    };
    for (const Case& c : cases) {
        // Starts from a new request each time, since a leftover NSU or key would change which form
        // is written.
        TDistDFeInt form = Distribution(QString());
        form.ultNSU = c.ultNSU;
        form.NSU = c.nsu;
        form.chDFe = c.key;
        w = Result(form);
        EXPECT_TRUE(w.ok) << c.name << ": " << w.AllAlerts();
        EXPECT_TRUE(w.xml.contains(QString::fromUtf8(c.expected))) << c.name;
        EXPECT_EQ(SchemaErrors(QStringLiteral("DistDFe_v1.01/distDFeInt_v1.01.xsd"), w.xml),
                  QString())
            << c.name;
    }
}

TEST(RequestWriters, DistributionRequestProblemsAreAlerts) {
    TDistDFeInt request = Distribution(QString());
    // The length stays 44, but kNFeKey ends in 6, so the 0 makes the check digit wrong.
    request.chDFe = kNFeKey.left(43) + QLatin1Char('0');
    Written w = Result(request);
    EXPECT_FALSE(w.ok);
    EXPECT_TRUE(w.AlertsOf("A12").contains(QStringLiteral("Chave do DFe inválida")));

    // No interested party: fourteen zeros, required and zero-filled; no
    // state when it is 0.
    request = Distribution(QString());
    request.CNPJCPF.clear();
    request.cUFAutor = 0;
    w = Result(request);
    // CNPJ directly after tpAmb shows that cUFAutor was left out. This differs from the status
    // request, where a state of 0 is written as 00.
    EXPECT_TRUE(w.xml.contains(QLatin1String("<tpAmb>2</tpAmb><CNPJ>00000000000000</CNPJ>")));
}
