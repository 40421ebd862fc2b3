// The event request: identifiers, the common fields with the author
// document, the details by event type, the schemas of each event package,
// and reading a written event back.
#include "nfe/services/messages/TEventoNFe.h"
#include "nfe/services/messages/TRetEventoNFe.h"
#include "tests/nfe/services/messages/MessageSamples.h"
#include "tests/support/nfe/SchemaCheck.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace qv::nfe;
using namespace qv::nfe::samples;
using qv::test::SchemaErrors;

namespace {

// Checks the text an event request writes and what reading that text back yields. The fixture
// holds one request: Add appends an event with the common fields, Cancellation puts its details on
// top, and WriteSigned leaves the final text for the tests to compare, validate against schemas or
// cut up for the reader. Tests that run through a list of cases build a fresh request for each
// one, so events and alerts do not carry over. Details have to be filled before writing; text and
// alerts are then taken from the request's Gerador. The offsets of the written times depend on a
// shared time zone configuration, which the fixture sets before each test and resets afterwards.
const QDateTime kWhen(QDate(2024, 1, 15), QTime(10, 20, 30));

// The date and clock time of a moment read back, without its offset.
QDateTime Reading(const QDateTime& moment) {
    // The rebuilt value is a local time, as kWhen is. QDateTime compares instants, so a moment
    // read with -03:00 would differ from kWhen on a machine in another zone, although both show
    // 10:20:30.
    return QDateTime(moment.date(), moment.time());
}

class EventRequest : public ::testing::Test {
protected:
    void SetUp() override {
        // Has to come before the first write: the expected texts contain fixed offsets such as
        // -03:00, which must not vary with the zone of the machine running the tests.
        UseStateTimeZones();
        request.idLote = 1;
        request.Versao = QStringLiteral("1.00");
    }
    // The configuration outlives the fixture, so it is put back to a default-constructed one.
    // Values that were in place before SetUp are not restored.
    void TearDown() override { GetTimeZoneConf().Assign(TTimeZoneConf()); }

    // Returns a reference into the request, so callers complete the event in place.
    // AWrittenEventReadsBack goes on using its second event after adding a third, which relies on
    // the collection not moving its items as it grows. cOrgao and CNPJ stay unset here, so the
    // writer takes both from the key unless a test fills them.
    TInfEventoCollectionItem& Add(TqvTpEvento type, const QString& key = kKey, int sequence = 1) {
        TInfEventoCollectionItem& item = request.Evento.AppendItem();
        item.InfEvento.tpAmb = TqvTipoAmbiente::taHomologacao;
        item.InfEvento.chNFe = key;
        item.InfEvento.dhEvento = kWhen;
        item.InfEvento.tpEvento = type;
        item.InfEvento.nSeqEvento = sequence;
        return item;
    }
    TDetEvento& Cancellation(const QString& key = kKey) {
        TDetEvento& det = Add(TqvTpEvento::teCancelamento, key).InfEvento.detEvento;
        det.nProt = QStringLiteral("135240000000123");
        det.xJust = QStringLiteral("Venda cancelada a pedido do cliente");
        return det;
    }
    // Writes once to learn the identifiers, then again with signatures made
    // for them, as the schemas ask for a signed request.
    bool WriteSigned() {
        // The result of this pass is dropped; what matters is that it fills each InfEvento.Id.
        // Signing before it would make a reference to an identifier that is still empty.
        request.WriteXml();
        for (int i = 0; i < request.Evento.Count(); ++i)
            FakeSignature(request.Evento.ItemAt(i).signature,
                          request.Evento.ItemAt(i).InfEvento.Id);
        // Only this pass decides the result. The Id depends on the event type, key and sequence,
        // so changing one of them later leaves the signature pointing at the old Id until
        // WriteSigned runs again.
        return request.WriteXml();
    }
    QString Xml() const { return request.Gerador.ArquivoFormatoXML; }
    // AlertsOf matches the code between "ID:" and a slash, so the whole code has to be given:
    // "HP1" would not find the alerts of HP10.
    QString Alerts(const char* code) const {
        return AlertsOf(request.Gerador.ListaDeAlertas, QString::fromUtf8(code));
    }
    std::string AllAlerts() const {
        return request.Gerador.ListaDeAlertas.join(QLatin1Char('\n')).toStdString();
    }

    TEventoNFe request;
};

} // namespace

TEST_F(EventRequest, CancellationIdentifierFieldsAndSchemas) {
    Cancellation();
    EXPECT_TRUE(WriteSigned()) << AllAlerts();

    const QString id = request.Evento.ItemAt(0).InfEvento.Id;
    // The parts are "ID", the event type 110111, the 44 digits of the key and the sequence padded
    // to two digits, 01.
    EXPECT_EQ(id, QStringLiteral("ID1101113524011122233300018165001000000123112345678301"));
    // 2 + 6 + 44 + 2 characters.
    EXPECT_EQ(id.size(), 54);
    // With no author given, the issuer's CNPJ comes from the key; the
    // receiving body, and the offset of the event's time, from its state.
    EXPECT_TRUE(Xml().contains(
        QStringLiteral("<evento ") + kNamespace +
        QStringLiteral(" versao=\"1.00\"><infEvento Id=\"") + id +
        QStringLiteral("\"><cOrgao>35</cOrgao><tpAmb>2</tpAmb><CNPJ>11222333000181</CNPJ><chNFe>") +
        kKey +
        QStringLiteral("</chNFe><dhEvento>2024-01-15T10:20:30-03:00</dhEvento><tpEvento>110111"
                       "</tpEvento><nSeqEvento>1</nSeqEvento><verEvento>1.00</verEvento>"
                       "<detEvento versao=\"1.00\"><descEvento>Cancelamento</descEvento><nProt>"
                       "135240000000123</nProt><xJust>Venda cancelada a pedido do cliente"
                       "</xJust></detEvento></infEvento><Signature")))
        << Xml().toStdString();
    EXPECT_TRUE(Xml().startsWith(QStringLiteral("<envEvento ") + kNamespace +
                                 QStringLiteral(" versao=\"1.00\"><idLote>1</idLote><evento ")));
    // Both schemas get the same text, so the cancellation has to satisfy the event envelope and
    // the cancellation's own package at once.
    EXPECT_EQ(SchemaErrors(QStringLiteral("PL_009_V4/envEvento_v1.00.xsd"), Xml()), QString());
    EXPECT_EQ(SchemaErrors(QStringLiteral("PL_009_V4/envEventoCancNFe_v1.00.xsd"), Xml()),
              QString());
}

TEST_F(EventRequest, SequenceOfThreeDigitsFailsItsLengthNotTheIdentifier) {
    Cancellation();
    // Set after Cancellation, which leaves the sequence at 1. Three digits no longer fit the
    // two-digit padding, so the identifier grows from 54 to 55 characters instead of losing a
    // digit.
    request.Evento.ItemAt(0).InfEvento.nSeqEvento = 100;
    EXPECT_FALSE(request.WriteXml());
    EXPECT_EQ(request.Evento.ItemAt(0).InfEvento.Id.size(), 55);
    // The longer identifier passes its own check; the complaint comes from the sequence field,
    // under HP15.
    EXPECT_TRUE(Alerts("HP07").isEmpty());
    EXPECT_TRUE(Alerts("HP15").contains(QStringLiteral("Tamanho maior que o máximo permitido")));

    // An unknown event type has no code: the identifier falls short.
    TEventoNFe other;
    other.Versao = QStringLiteral("1.00");
    // The key is cut to 40 digits too, so both the missing code and the missing digits shorten the
    // identifier.
    other.Evento.AppendItem().InfEvento.chNFe = kKey.left(40);
    other.WriteXml();
    EXPECT_TRUE(AlertsOf(other.Gerador.ListaDeAlertas, QStringLiteral("HP07"))
                    .contains(QStringLiteral("ID de Evento inválido")));
}

// The writer picks CNPJ or CPF by counting the author's digits, then looks at the key's series and
// the event type for documents that could be either.
TEST_F(EventRequest, AuthorDocumentByDigitsSeriesAndType) {
    struct Case {
        const char* name;
        const char* author;
        QString key;
        TqvTpEvento type;
        const char* written; // "" when neither CNPJ nor CPF
    };
    // In kCpfIssuerKey the 14-digit issuer field is 00012345678909 and the series is 920. A
    // cancellation drops the three leading zeros and writes the 11-digit CPF. A manifestation with
    // the same author and key keeps all 14 digits as a CNPJ, since its author is not the issuer.
    // Punctuation does not count: 11.222.333/0001-81 gives 14 digits.
    const Case cases[] = {
        {"key's issuer", "", kKey, TqvTpEvento::teCancelamento, "<CNPJ>11222333000181</CNPJ>"},
        {"formatted CNPJ", "11.222.333/0001-81", kKey, TqvTpEvento::teCancelamento,
         "<CNPJ>11222333000181</CNPJ>"},
        {"CPF issuer's key, empty author", "", kCpfIssuerKey, TqvTpEvento::teCancelamento,
         "<CPF>12345678909</CPF>"},
        {"14 digits on a CPF issuer's key: the CPF", "00012345678909", kCpfIssuerKey,
         TqvTpEvento::teCancelamento, "<CPF>12345678909</CPF>"},
        {"14 digits on a CPF issuer's key, manifestation: the CNPJ", "00012345678909",
         kCpfIssuerKey, TqvTpEvento::teManifDestConfirmacao, "<CNPJ>00012345678909</CNPJ>"},
        {"12 digits: neither", "123456789012", kKey, TqvTpEvento::teCancelamento, ""},
    };
    for (const Case& c : cases) {
        TEventoNFe one;
        one.Versao = QStringLiteral("1.00");
        TInfEvento& event = one.Evento.AppendItem().InfEvento;
        event.CNPJ = QString::fromUtf8(c.author);
        event.chNFe = c.key;
        event.tpEvento = c.type;
        event.nSeqEvento = 1;
        // The result is not checked, because these events lack fields such as the event's time;
        // only the author element matters here.
        one.WriteXml();
        const QString& xml = one.Gerador.ArquivoFormatoXML;
        if (*c.written) {
            EXPECT_TRUE(xml.contains(QString::fromUtf8(c.written))) << c.name;
        } else {
            // Twelve digits match neither the 14 of a CNPJ nor the 11 of a CPF. The element is
            // left out without an alert under either field's code, so a caller cannot learn of it
            // from HP10 or HP11.
            EXPECT_FALSE(xml.contains(QLatin1String("<CNPJ>")) ||
                         xml.contains(QLatin1String("<CPF>")))
                << c.name;
            EXPECT_TRUE(AlertsOf(one.Gerador.ListaDeAlertas, QStringLiteral("HP10")).isEmpty());
            EXPECT_TRUE(AlertsOf(one.Gerador.ListaDeAlertas, QStringLiteral("HP11")).isEmpty());
        }
    }
}

TEST_F(EventRequest, ReceivingBodyOfTheNationalEnvironmentTakesTheFederalDistrictZone) {
    Cancellation().nProt = QStringLiteral("135240000000123");
    // A body given explicitly wins over the 35 that the key starts with.
    request.Evento.ItemAt(0).InfEvento.cOrgao = 91;
    // The clock time must come out as 09:00:00, unshifted; only the offset differs, -02:00 instead
    // of the -03:00 seen for January 2024.
    request.Evento.ItemAt(0).InfEvento.dhEvento = QDateTime(QDate(2018, 12, 1), QTime(9, 0));
    request.WriteXml();
    // Summer time was kept in the Federal District then.
    EXPECT_TRUE(Xml().contains(QLatin1String("<cOrgao>91</cOrgao>")));
    EXPECT_TRUE(Xml().contains(QLatin1String("<dhEvento>2018-12-01T09:00:00-02:00</dhEvento>")));
}

TEST_F(EventRequest, CorrectionLetterConditionTextAndSchema) {
    TDetEvento& det = Add(TqvTpEvento::teCCe, kNFeKey).InfEvento.detEvento;
    det.xCorrecao = QStringLiteral("Endereço do destinatário: Rua B, 120");
    // An empty argument selects the standard condition text, as the check on its opening words
    // below shows. The details then hold that text, so the expected XML can be built from
    // det.xCondUso().
    det.SetxCondUso(QString());
    EXPECT_TRUE(WriteSigned()) << AllAlerts();
    EXPECT_TRUE(det.xCondUso().startsWith(
        QLatin1String("A Carta de Correcao e disciplinada pelo paragrafo 1o-A")));
    // The correction was entered with accents and is expected without them: "Endereço" becomes
    // "Endereco". Comparing the written text with the original field would therefore fail.
    EXPECT_TRUE(
        Xml().contains(QStringLiteral("<descEvento>Carta de Correcao</descEvento><xCorrecao>"
                                      "Endereco do destinatario: Rua B, 120</xCorrecao>"
                                      "<xCondUso>") +
                       det.xCondUso() + QStringLiteral("</xCondUso>")));
    EXPECT_EQ(SchemaErrors(QStringLiteral("PL_009_V4/envCCe_v1.00.xsd"), Xml()), QString());

    // Exactly 14 characters, which is under the minimum length. The alert makes WriteXml return
    // false, yet the text is written unchanged, so a caller has to look at the result and not at
    // whether there is XML.
    det.xCorrecao = QStringLiteral("14 caracteres!");
    EXPECT_FALSE(request.WriteXml());
    EXPECT_TRUE(Alerts("HP20").contains(QStringLiteral("Tamanho menor que o mínimo permitido")));
    EXPECT_TRUE(Xml().contains(QLatin1String("<xCorrecao>14 caracteres!</xCorrecao>")));
}

TEST_F(EventRequest, RecipientManifestationsValidate) {
    const TqvTpEvento types[] = {
        TqvTpEvento::teManifDestConfirmacao, TqvTpEvento::teManifDestCiencia,
        TqvTpEvento::teManifDestDesconhecimento, TqvTpEvento::teManifDestOperNaoRealizada};
    // Each type gets its own request, so one type's failure cannot hide behind another's and the
    // type code in the message names the culprit.
    for (const TqvTpEvento type : types) {
        TEventoNFe one;
        one.Versao = QStringLiteral("1.00");
        TInfEventoCollectionItem& item = one.Evento.AppendItem();
        item.InfEvento.tpAmb = TqvTipoAmbiente::taHomologacao;
        item.InfEvento.cOrgao = 91;
        // The author is the recipient, whose CNPJ differs from the issuer's in the key. Left
        // empty, the field would be filled with the issuer's 11222333000181.
        item.InfEvento.CNPJ = QStringLiteral("99888777000100");
        item.InfEvento.chNFe = kNFeKey;
        item.InfEvento.dhEvento = kWhen;
        item.InfEvento.tpEvento = type;
        item.InfEvento.nSeqEvento = 1;
        // Filled for all four types; the written request has to satisfy the schema for each of
        // them with this field set.
        item.InfEvento.detEvento.xJust = QStringLiteral("Mercadoria nunca foi entregue");
        // The same write, sign, write sequence as WriteSigned, repeated because that helper works
        // on the fixture's request only.
        one.WriteXml();
        FakeSignature(item.signature, item.InfEvento.Id);
        EXPECT_TRUE(one.WriteXml()) << TpEventoToCode(type).toStdString();
        EXPECT_EQ(SchemaErrors(QStringLiteral("Evento_ManifDest_v1.00/envConfRecebto_v1.00.xsd"),
                               one.Gerador.ArquivoFormatoXML),
                  QString())
            << TpEventoToCode(type).toStdString();
    }
}

TEST_F(EventRequest, PriorIssueEventOfAnNFeHoldsItsValuesInsideTheRecipient) {
    TInfEvento& event = Add(TqvTpEvento::teEPECNFe, kNFeKey).InfEvento;
    // Two bodies appear in this event: 91 receives it, while cOrgaoAutor 35 is the state of its
    // author.
    event.cOrgao = 91;
    TDetEvento& det = event.detEvento;
    det.cOrgaoAutor = 35;
    det.tpAutor = TqvTpAutor::taEmpresaEmitente;
    det.verAplic = QStringLiteral("QUORVIN 1.0");
    det.dhEmi = kWhen;
    det.tpNF = TqvTpNF::tnSaida;
    det.IE = QStringLiteral("110042490114");
    det.dest.UF = QStringLiteral("SP");
    // Punctuation is stripped and the 11 remaining digits select CPF over CNPJ inside dest.
    det.dest.CNPJCPF = QStringLiteral("123.456.789-09");
    // Amounts are written with two decimals: 1250.9 becomes 1250.90, and the zero of vST below is
    // written as 0.00 and not left out.
    det.vNF = Fixed4(1250.9);
    det.vICMS = Fixed4(225.16);
    det.vST = Fixed4(0);
    EXPECT_TRUE(WriteSigned()) << AllAlerts();
    // The three amounts stand before the closing tag of dest.
    // PriorIssueEventOfAnNFCeWithoutRecipient checks the other layout, where they follow it.
    EXPECT_TRUE(Xml().contains(QLatin1String(
        "<descEvento>EPEC</descEvento><cOrgaoAutor>35</cOrgaoAutor><tpAutor>1</tpAutor>"
        "<verAplic>QUORVIN 1.0</verAplic><dhEmi>2024-01-15T10:20:30-03:00</dhEmi><tpNF>1</tpNF>"
        "<IE>110042490114</IE><dest><UF>SP</UF><CPF>12345678909</CPF><vNF>1250.90</vNF>"
        "<vICMS>225.16</vICMS><vST>0.00</vST></dest></detEvento>")))
        << Xml().toStdString();
    EXPECT_EQ(SchemaErrors(QStringLiteral("Evento_EPEC_v1.00/envEPEC_v1.00.xsd"), Xml()),
              QString());
}

TEST_F(EventRequest, PriorIssueEventOfAnNFCeWithoutRecipient) {
    // The event type is the same as for an NF-e; what differs is the key, whose model digits are
    // 65 and not 55.
    TDetEvento& det = Add(TqvTpEvento::teEPECNFe, kKey).InfEvento.detEvento;
    det.cOrgaoAutor = 35;
    det.verAplic = QStringLiteral("QUORVIN 1.0");
    det.dhEmi = kWhen;
    det.IE = QStringLiteral("110042490114");
    det.vNF = Fixed4(89.9);
    det.vICMS = Fixed4(16.18);
    // Set to a non-zero value so that its absence from the XML shows the field is left out for
    // this model, not merely skipped as empty.
    det.vST = Fixed4(3);
    EXPECT_TRUE(request.WriteXml()) << AllAlerts();
    EXPECT_FALSE(Xml().contains(QLatin1String("<dest>")));
    EXPECT_FALSE(Xml().contains(QLatin1String("vST")));
    // Ending the fragment with the closing tag of detEvento proves that nothing follows vICMS.
    EXPECT_TRUE(Xml().contains(
        QLatin1String("<IE>110042490114</IE><vNF>89.90</vNF><vICMS>16.18</vICMS></detEvento>")));

    // A recipient with a state and a document does get its group, values after it.
    det.dest.UF = QStringLiteral("SP");
    det.dest.CNPJCPF = QStringLiteral("99888777000100");
    request.WriteXml();
    EXPECT_TRUE(Xml().contains(
        QLatin1String("<dest><UF>SP</UF><CNPJ>99888777000100</CNPJ></dest><vNF>89.90</vNF>")));
}

// Each case fills only the details of its type; the fragment is then looked up right behind the
// event's description, so order and position are checked together.
TEST_F(EventRequest, DetailsOfTheOtherEventTypes) {
    struct Case {
        const char* name;
        TqvTpEvento type;
        // A plain function pointer is enough because the lambdas capture nothing; a lambda that
        // needs a local variable would not convert to it.
        void (*fill)(TDetEvento&);
        const char* detail; // detEvento's content after descEvento
        const char* code;   // an alert expected under this code, or null
    };
    const Case cases[] = {
        {"proof of delivery without coordinates", TqvTpEvento::teComprEntregaNFe,
         [](TDetEvento& d) {
             // tpAutor is never assigned in these cases, and the expected texts still contain 1:
             // that is what an untouched author type writes.
             d.cOrgaoAutor = 35;
             d.verAplic = QStringLiteral("APP 2");
             d.dhEntrega = kWhen;
             d.nDoc = QStringLiteral("12345678909");
             d.xNome = QStringLiteral("MARIA DA SILVA");
             d.hashComprovante = QStringLiteral("U0VGQVotSEFTSC0wMDAwMDAwMD0=");
             d.dhHashComprovante = kWhen;
         },
         "<cOrgaoAutor>35</cOrgaoAutor><tpAutor>1</tpAutor><verAplic>APP 2</verAplic>"
         "<dhEntrega>2024-01-15T10:20:30-03:00</dhEntrega><nDoc>12345678909</nDoc>"
         "<xNome>MARIA DA SILVA</xNome><hashComprovante>U0VGQVotSEFTSC0wMDAwMDAwMD0="
         "</hashComprovante><dhHashComprovante>2024-01-15T10:20:30-03:00</dhHashComprovante>",
         nullptr},
        {"interested parties without the condition", TqvTpEvento::teAtorInteressadoNFe,
         [](TDetEvento& d) {
             d.cOrgaoAutor = 35;
             d.verAplic = QStringLiteral("APP 2");
             // Each entry gets its own autXML group, in the order added, and chooses its element
             // by digit count: 14 give a CNPJ, 11 a CPF.
             d.autXML.AppendItem().CNPJCPF = QStringLiteral("99.888.777/0001-00");
             d.autXML.AppendItem().CNPJCPF = QStringLiteral("123.456.789-09");
         },
         "<cOrgaoAutor>35</cOrgaoAutor><tpAutor>1</tpAutor><verAplic>APP 2</verAplic>"
         "<autXML><CNPJ>99888777000100</CNPJ></autXML><autXML><CPF>12345678909</CPF></autXML>"
         "<tpAutorizacao>0</tpAutorizacao>",
         nullptr},
        {"interested party allowed to pass it on", TqvTpEvento::teAtorInteressadoNFe,
         [](TDetEvento& d) {
             d.cOrgaoAutor = 35;
             d.verAplic = QStringLiteral("APP 2");
             d.autXML.AppendItem().CNPJCPF = QStringLiteral("99888777000100");
             // Permission changes two things: tpAutorizacao becomes 1 instead of 0, and the
             // condition text follows it without the test ever setting one.
             d.tpAutorizacao = TqvTpAutorizacao::atPermite;
         },
         "<cOrgaoAutor>35</cOrgaoAutor><tpAutor>1</tpAutor><verAplic>APP 2</verAplic>"
         "<autXML><CNPJ>99888777000100</CNPJ></autXML><tpAutorizacao>1</tpAutorizacao>"
         "<xCondUso>O emitente ou destinatario da NF-e, declara que permite o transportador "
         "declarado no campo CNPJ/CPF deste evento a autorizar os transportadores "
         "subcontratados ou redespachados a terem acesso ao download da NF-e</xCondUso>",
         nullptr},
        {"longer period without items", TqvTpEvento::tePedProrrog1,
         [](TDetEvento& d) { d.nProt = QStringLiteral("135240000000123"); },
         "<nProt>135240000000123</nProt></detEvento>", nullptr},
        {"longer period with items", TqvTpEvento::tePedProrrog2,
         [](TDetEvento& d) {
             d.nProt = QStringLiteral("135240000000123");
             TitemPedidoCollectionItem& item = d.itemPedido.AppendItem();
             // The item number becomes an attribute of itemPedido, while the quantity is an
             // element with two decimals: 3 gives 3.00.
             item.numItem = 2;
             item.qtdeItem = Fixed4(3);
         },
         "<nProt>135240000000123</nProt><itemPedido numItem=\"2\"><qtdeItem>3.00</qtdeItem>"
         "</itemPedido></detEvento>",
         nullptr},
        {"substitution with a bad referenced key", TqvTpEvento::teCancelamentoPorSubstituicao,
         [](TDetEvento& d) {
             d.cOrgaoAutor = 35;
             d.verAplic = QStringLiteral("APP 2");
             d.nProt = QStringLiteral("135240000000123");
             d.xJust = QStringLiteral("Substituida por outra NFC-e");
             // kKey ends in 3, so replacing its last digit with 0 keeps the length of 44 but
             // breaks the check digit. The expected fragment stops at the opening tag of chNFeRef
             // and leaves the rest to the alert.
             d.chNFeRef = kKey.left(43) + QLatin1Char('0');
         },
         "<cOrgaoAutor>35</cOrgaoAutor><tpAutor>1</tpAutor><verAplic>APP 2</verAplic><nProt>"
         "135240000000123</nProt><xJust>Substituida por outra NFC-e</xJust><chNFeRef>",
         "HP31"},
        {"a type without details", TqvTpEvento::teVistoriaSuframa, [](TDetEvento&) {},
         "</detEvento>", nullptr},
    };
    for (const Case& c : cases) {
        TEventoNFe one;
        one.Versao = QStringLiteral("1.00");
        TInfEvento& event = one.Evento.AppendItem().InfEvento;
        event.chNFe = kKey;
        event.dhEvento = kWhen;
        event.tpEvento = c.type;
        event.nSeqEvento = 1;
        // Runs last, on an event whose key, time and type are already set. There is no signature,
        // and WriteXml is still expected to succeed.
        c.fill(event.detEvento);
        const bool ok = one.WriteXml();
        const QString& xml = one.Gerador.ArquivoFormatoXML;
        // Taken from the event itself, so the cases need not repeat the description of each type.
        const QString description = QStringLiteral("<descEvento>") + event.EventTypeText() +
                                    QStringLiteral("</descEvento>");
        EXPECT_TRUE(xml.contains(description + QString::fromUtf8(c.detail)))
            << c.name << ": " << xml.toStdString();
        if (c.code)
            EXPECT_FALSE(AlertsOf(one.Gerador.ListaDeAlertas, QString::fromUtf8(c.code)).isEmpty())
                << c.name;
        else
            EXPECT_TRUE(ok) << c.name << ": "
                            << one.Gerador.ListaDeAlertas.join('\n').toStdString();
    }
}

// Three events of different kinds go out in one request, and each is read back alone, as a reader
// would meet it.
TEST_F(EventRequest, AWrittenEventReadsBack) {
    TDetEvento& cancel = Cancellation(kNFeKey);
    cancel.xJust = QStringLiteral("Venda cancelada & estornada");
    // Sequence 2 keeps the two events on kNFeKey apart by more than their type. The reference is
    // used again near the end of the test.
    TDetEvento& letter = Add(TqvTpEvento::teCCe, kNFeKey, 2).InfEvento.detEvento;
    letter.xCorrecao = QStringLiteral("Numero do endereco e 120");
    letter.SetxCondUso(QString());
    TDetEvento& epec = Add(TqvTpEvento::teEPECNFe, kKey).InfEvento.detEvento;
    epec.cOrgaoAutor = 35;
    epec.dhEmi = kWhen;
    epec.vNF = Fixed4(89.9);
    // Chosen for its trailing zero, which does not survive being read back.
    request.Versao = QStringLiteral("1.10");
    // The result is ignored: the last event leaves details such as verAplic and IE unset, and only
    // the written text is needed here.
    WriteSigned();

    for (int i = 0; i < request.Evento.Count(); ++i) {
        const TInfEventoCollectionItem& written = request.Evento.ItemAt(i);
        const QString id = written.InfEvento.Id;
        // Cut the i-th evento out of the request.
        QString text = Xml();
        // Each round drops everything through the next closing tag, whose length is the 9 added.
        // For i = 2 two events are dropped, and Element then finds the third as the first one
        // left.
        for (int skip = 0; skip < i; ++skip)
            text = text.mid(text.indexOf(QLatin1String("</evento>")) + 9);
        TRetEventoNFe read;
        read.Leitor.Arquivo = Element(text, QStringLiteral("evento"));
        ASSERT_TRUE(read.ReadXml()) << i;
        const TInfEvento& back = read.InfEvento;
        EXPECT_EQ(back.Id, id);
        // Compared with OrgaoCode() because the cOrgao field of the written event was never set;
        // the method gives the body that was actually written.
        EXPECT_EQ(back.cOrgao, written.InfEvento.OrgaoCode());
        EXPECT_EQ(back.tpAmb, TqvTipoAmbiente::taHomologacao);
        // No author was given, so this is the issuer's CNPJ that the writer took from the key.
        EXPECT_EQ(back.CNPJ, kShopCnpj);
        EXPECT_EQ(back.chNFe, written.InfEvento.chNFe);
        EXPECT_EQ(Reading(back.dhEvento), kWhen); // the time written, with the offset it got
        EXPECT_EQ(back.tpEvento, written.InfEvento.tpEvento);
        EXPECT_EQ(back.nSeqEvento, written.InfEvento.nSeqEvento);
        // A fixed rule, whatever the locale: "1.10" is "1.1".
        EXPECT_EQ(back.VersaoEvento, QStringLiteral("1.1"));
        EXPECT_EQ(back.detEvento.descEvento, written.InfEvento.EventTypeText());
        EXPECT_EQ(read.signature.URI, QLatin1Char('#') + id);
        EXPECT_EQ(read.signature.DigestValue, written.signature.DigestValue);
        EXPECT_TRUE(read.retEvento.IsEmpty());
    }

    // The cancellation's justification comes back unescaped; its absent
    // condition of use reads as the correction letter's text.
    TRetEventoNFe first;
    // Element stops at the first match, so the whole request yields the cancellation.
    first.Leitor.Arquivo = Element(Xml(), QStringLiteral("evento"));
    first.ReadXml();
    EXPECT_EQ(first.InfEvento.detEvento.xJust, QStringLiteral("Venda cancelada & estornada"));
    EXPECT_EQ(first.InfEvento.detEvento.nProt, QStringLiteral("135240000000123"));
    EXPECT_EQ(first.InfEvento.detEvento.xCondUso(), letter.xCondUso());

    // An NFC-e's prior-issue values stand outside dest: they are not read.
    TRetEventoNFe third;
    // Starts at the last event and is not trimmed: the envelope's closing tag is still at the end,
    // and the reader has to cope with it.
    third.Leitor.Arquivo = Xml().mid(Xml().lastIndexOf(QLatin1String("<evento ")));
    third.ReadXml();
    EXPECT_EQ(third.InfEvento.detEvento.cOrgaoAutor, 35);
    EXPECT_EQ(Reading(third.InfEvento.detEvento.dhEmi), kWhen);
    EXPECT_EQ(third.InfEvento.detEvento.vNF, Fixed4(0));
}

TEST(EventVersion, FixedRuleWhateverTheLocale) {
    // A default-constructed QLocale captures the current default, so it has to be made before
    // setDefault.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    EXPECT_EQ(EventVersionText(1.0), QStringLiteral("1"));
    // Brazilian Portuguese uses a decimal comma; a conversion that followed the locale would give
    // "1,1".
    EXPECT_EQ(EventVersionText(1.1), QStringLiteral("1.1"));
    EXPECT_EQ(EventVersionText(1.25), QStringLiteral("1.25"));
    EXPECT_EQ(EventVersionText(0), QStringLiteral("0"));
    // The checks above are EXPECT and not ASSERT, so this line is reached after a failure too and
    // later tests do not inherit the locale.
    QLocale::setDefault(before);
}
