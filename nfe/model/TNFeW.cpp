/*
 * Turns a TNFe into the XML of an NF-e or NFC-e, wrapped in nfeProc together with its protocol
 * once it has a protocol number. WriteXml first settles the layout version and the access key,
 * which it also stores in the document, then empties the generator and writes the groups in the
 * order they take in the XML. Fields go through small helpers into Gerador, which gathers the XML,
 * the text records and the alerts. Doubtful content is reported as an alert and does not stop the
 * writing. The helpers and group conditions rely on the version state that WriteXml sets, so it is
 * the entry point.
 */
#include "nfe/model/TNFeW.h"

#include "nfe/model/AccessKey.h"
#include "nfe/model/DocumentChecks.h"
#include "nfe/model/NFeTxtLayout.h"
#include "nfe/model/TextRoutines.h"
#include "nfe/model/TimeZone.h"

#include <QHash>

namespace qv::nfe {

namespace {

const QString kInvalid = QStringLiteral("Conteúdo inválido");
// Ends in a space because LimitAlert puts the limit straight after it, as in "Máximo 990".
const QString kTooMany =
    QStringLiteral("Número de ocorrências maior que o máximo permitido - Máximo ");

// The field's name in the layout manual, shown in alerts; the tag itself
// where the manual's name says no more than the tag.
const QString& FieldDescription(const QString& tag) {
    // Built once, on the first call, and constant afterwards, so references to its texts stay
    // valid. The tag alone is the key: a tag used in several groups has one description for all of
    // them.
    static const QHash<QString, QString> kDescriptions = {
        {QStringLiteral("cUF"), QStringLiteral("Código IBGE da UF")},
        {QStringLiteral("cNF"), QStringLiteral("Código numérico que compõe a chave de acesso")},
        {QStringLiteral("natOp"), QStringLiteral("Descrição da Natureza da Operação")},
        {QStringLiteral("indPag"), QStringLiteral("Indicador da forma de pagamento")},
        {QStringLiteral("mod"), QStringLiteral("Modelo do documento fiscal")},
        {QStringLiteral("serie"), QStringLiteral("Série do documento fiscal")},
        {QStringLiteral("nNF"), QStringLiteral("Número do documento fiscal")},
        {QStringLiteral("dhEmi"), QStringLiteral("Data e hora de emissão")},
        {QStringLiteral("dEmi"), QStringLiteral("Data de emissão")},
        {QStringLiteral("dhSaiEnt"), QStringLiteral("Data e hora de saída ou entrada")},
        {QStringLiteral("tpNF"), QStringLiteral("Tipo do documento fiscal")},
        {QStringLiteral("idDest"), QStringLiteral("Identificador de local de destino da operação")},
        {QStringLiteral("cMunFG"), QStringLiteral("Código do município do fato gerador")},
        {QStringLiteral("tpImp"), QStringLiteral("Formato de impressão do DANFE")},
        {QStringLiteral("tpEmis"), QStringLiteral("Forma de emissão")},
        {QStringLiteral("cDV"), QStringLiteral("Dígito verificador da chave de acesso")},
        {QStringLiteral("tpAmb"), QStringLiteral("Identificação do ambiente")},
        {QStringLiteral("finNFe"), QStringLiteral("Finalidade de emissão")},
        {QStringLiteral("indFinal"), QStringLiteral("Indica operação com consumidor final")},
        {QStringLiteral("indPres"), QStringLiteral("Indicador de presença do comprador")},
        {QStringLiteral("procEmi"), QStringLiteral("Processo de emissão")},
        {QStringLiteral("verProc"), QStringLiteral("Versão do processo de emissão")},
        {QStringLiteral("dhCont"), QStringLiteral("Data e hora de entrada em contingência")},
        {QStringLiteral("xJust"), QStringLiteral("Justificativa da entrada em contingência")},
        {QStringLiteral("refNFe"), QStringLiteral("Chave de acesso da NF-e referenciada")},
        {QStringLiteral("AAMM"), QStringLiteral("Ano e mês de emissão")},
        {QStringLiteral("xNome"), QStringLiteral("Razão social ou nome")},
        {QStringLiteral("xFant"), QStringLiteral("Nome fantasia")},
        {QStringLiteral("IE"), QStringLiteral("Inscrição estadual")},
        {QStringLiteral("IEST"), QStringLiteral("Inscrição estadual do substituto tributário")},
        {QStringLiteral("IM"), QStringLiteral("Inscrição municipal")},
        {QStringLiteral("CRT"), QStringLiteral("Código de regime tributário")},
        {QStringLiteral("xLgr"), QStringLiteral("Logradouro")},
        {QStringLiteral("nro"), QStringLiteral("Número")},
        {QStringLiteral("xCpl"), QStringLiteral("Complemento")},
        {QStringLiteral("xBairro"), QStringLiteral("Bairro")},
        {QStringLiteral("cMun"), QStringLiteral("Código do município")},
        {QStringLiteral("xMun"), QStringLiteral("Nome do município")},
        {QStringLiteral("UF"), QStringLiteral("Sigla da UF")},
        {QStringLiteral("CEP"), QStringLiteral("Código do CEP")},
        {QStringLiteral("cPais"), QStringLiteral("Código do país")},
        {QStringLiteral("xPais"), QStringLiteral("Nome do país")},
        {QStringLiteral("fone"), QStringLiteral("Telefone")},
        {QStringLiteral("email"), QStringLiteral("Endereço de e-mail")},
        {QStringLiteral("idEstrangeiro"),
         QStringLiteral("Identificação do destinatário estrangeiro")},
        {QStringLiteral("indIEDest"), QStringLiteral("Indicador da IE do destinatário")},
        {QStringLiteral("nItem"), QStringLiteral("Número do item")},
        {QStringLiteral("cProd"), QStringLiteral("Código do produto ou serviço")},
        {QStringLiteral("cEAN"), QStringLiteral("GTIN do produto")},
        {QStringLiteral("xProd"), QStringLiteral("Descrição do produto ou serviço")},
        {QStringLiteral("NCM"), QStringLiteral("Código NCM")},
        {QStringLiteral("CFOP"), QStringLiteral("CFOP")},
        {QStringLiteral("uCom"), QStringLiteral("Unidade comercial")},
        {QStringLiteral("qCom"), QStringLiteral("Quantidade comercial")},
        {QStringLiteral("vUnCom"), QStringLiteral("Valor unitário de comercialização")},
        {QStringLiteral("vProd"), QStringLiteral("Valor total bruto dos produtos ou serviços")},
        {QStringLiteral("cEANTrib"), QStringLiteral("GTIN da unidade tributável")},
        {QStringLiteral("uTrib"), QStringLiteral("Unidade tributável")},
        {QStringLiteral("qTrib"), QStringLiteral("Quantidade tributável")},
        {QStringLiteral("vUnTrib"), QStringLiteral("Valor unitário de tributação")},
        {QStringLiteral("indTot"), QStringLiteral("Indica se o valor compõe o total da NF-e")},
        {QStringLiteral("infAdProd"), QStringLiteral("Informações adicionais do produto")},
        {QStringLiteral("orig"), QStringLiteral("Origem da mercadoria")},
        {QStringLiteral("CST"), QStringLiteral("Código da situação tributária")},
        {QStringLiteral("CSOSN"),
         QStringLiteral("Código de situação da operação no Simples Nacional")},
        {QStringLiteral("modBC"), QStringLiteral("Modalidade de determinação da BC")},
        {QStringLiteral("vBC"), QStringLiteral("Valor da BC")},
        {QStringLiteral("pICMS"), QStringLiteral("Alíquota do imposto")},
        {QStringLiteral("vICMS"), QStringLiteral("Valor do ICMS")},
        {QStringLiteral("vPIS"), QStringLiteral("Valor do PIS")},
        {QStringLiteral("vCOFINS"), QStringLiteral("Valor da COFINS")},
        {QStringLiteral("vNF"), QStringLiteral("Valor total da NF-e")},
        {QStringLiteral("modFrete"), QStringLiteral("Modalidade do frete")},
        {QStringLiteral("tPag"), QStringLiteral("Meio de pagamento")},
        {QStringLiteral("vPag"), QStringLiteral("Valor do pagamento")},
        {QStringLiteral("qrCode"), QStringLiteral("Texto com o QR-Code impresso no DANFE NFC-e")},
        {QStringLiteral("urlChave"), QStringLiteral("URL de consulta por chave de acesso")},
        {QStringLiteral("xCampo"), QStringLiteral("Identificação do campo")},
        {QStringLiteral("xTexto"), QStringLiteral("Conteúdo do campo")},
    };
    // An unknown tag comes back as a reference to the caller's own argument, so the result has to
    // be used while that argument still lives.
    const auto it = kDescriptions.constFind(tag);
    return it != kDescriptions.constEnd() ? *it : tag;
}

// Counts other than 3, 4 and 10 give two decimals, so a new precision needs a case of its own here
// or it is written with two.
TFieldKind DecimalKind(int decimals) {
    switch (decimals) {
    case 3:
        return fkDecimal3;
    case 4:
        return fkDecimal4;
    case 10:
        return fkDecimal10;
    default:
        return fkDecimal2;
    }
}

} // namespace

// An entry in the list is a tag with the name of its first attribute, the way WriteGroup receives
// it: "infNFe versao" stands for the infNFe that WriteXml opens.
TNFeW::TNFeW(TNFe& nfe) : NFe(nfe) {
    // Groups opened with attributes are kept out of the alert path: their
    // closing tags could not take them out of it again.
    Gerador.PathExceptions = QStringLiteral(
        "|?xml version|NFe xmlns|infNFe versao|obsCont|obsFisco|nfeProc versao|forDia|");
    Gerador.Opcoes.QuebraLinha = QStringLiteral(";");
}

// ---- field helpers ---------------------------------------------------------------

void TNFeW::Field(TFieldKind kind, const char* id, const char* tag, int min, int max,
                  int occurrence, const QVariant& value) {
    // A negative occurrence means that the field does not belong in this document: nothing is
    // written or checked. Callers can so put a condition into the argument instead of around the
    // call.
    if (occurrence < 0)
        return;
    const QString tagText = QString::fromLatin1(tag);
    Gerador.WriteField(kind, QString::fromLatin1(id), tagText, min, max, occurrence, value,
                       FieldDescription(tagText));
}

void TNFeW::Amount(const char* id, const char* tag, int occurrence, Fixed4 value, int decimals,
                   int min, int max) {
    // The amount travels as decimal text, so no binary floating-point value comes in between that
    // could shift the last digit.
    Field(DecimalKind(decimals), id, tag, min, max, occurrence, value.ToDecimalText());
}

// Needs m_rate4, which WriteXml sets from the version. A rate of 18 goes out as 18.0000 from
// layout 3.10 on and as 18.00 before it; the length limit changes along with the decimals.
void TNFeW::Rate(const char* id, const char* tag, int occurrence, Fixed4 value) {
    if (m_rate4)
        Amount(id, tag, occurrence, value, 4, 1, 7);
    else
        Amount(id, tag, occurrence, value, 2, 1, 5);
}

// Alerts land in the list that WriteXml looks at last, so a single one makes its result false.
void TNFeW::Alert(const char* id, const char* tag, const QString& message) {
    const QString tagText = QString::fromLatin1(tag);
    Gerador.AddAlert(QString::fromLatin1(id), tagText, message, FieldDescription(tagText));
}

// Reports and no more: whether the value is still written is up to the caller.
void TNFeW::Invalid(const char* id, const char* tag) {
    Alert(id, tag, kInvalid);
}

// A count equal to the limit passes: with a limit of 990, 990 entries are silent and 991 raise the
// alert. The list itself is not shortened.
void TNFeW::LimitAlert(const char* id, const char* tag, int count, int limit) {
    if (count > limit)
        Alert(id, tag, kTooMany + QString::number(limit));
}

// Combines the option with the document's environment: the two "Somente" settings hold true in
// production or in homologation alone. There is no default case, so a compiler can point out an
// enumerator that is added later; until handled it counts as false.
bool TNFeW::Forced() const {
    switch (Opcoes.ForcarGerarTagRejeicao938) {
    case TForcarGeracaoTag::fgtSempre:
        return true;
    case TForcarGeracaoTag::fgtSomenteProducao:
        return NFe.ide.tpAmb == TqvTipoAmbiente::taProducao;
    case TForcarGeracaoTag::fgtSomenteHomologacao:
        return NFe.ide.tpAmb == TqvTipoAmbiente::taHomologacao;
    case TForcarGeracaoTag::fgtNunca:
        break;
    }
    return false;
}

// ---- the document ------------------------------------------------------------------

bool TNFeW::WriteXml() {
    // Emptied first, since the result at the end is judged by this list: alerts of an earlier run
    // on the same writer would make a clean document fail.
    Gerador.ListaDeAlertas.clear();

    m_versao = NFe.infNFe.GetVersao();
    // Rates have four decimals from layout 3.10 on; Rate reads this flag.
    m_rate4 = m_versao >= 3.10;
    const QString versionAttribute = NFe.infNFe.VersaoAttribute();
    // Takes what stands between the first two double quotes: versao="4.00" splits into the name,
    // 4.00 and an empty rest, and part 1 is 4.00.
    m_versionText = versionAttribute.section(QLatin1Char('"'), 1, 1);

    TIde& ide = NFe.ide;
    // The CNPJ of avulsa, when given, goes into the key in place of the issuer's.
    const QString keyCnpj = NFe.avulsa.CNPJ.isEmpty() ? NFe.emit.CNPJ_CPF : NFe.avulsa.CNPJ;
    m_key = BuildAccessKey(ide.cUF, keyCnpj, ide.serie, ide.mod, ide.cNF,
                           TpEmisToText(ide.tpEmis).toInt(), ide.nNF, ide.dhEmi);
    NFe.infNFe.Id = QStringLiteral("NFe") + m_key;
    // The check digit and numeric code are taken back from the finished key, so that the ide group
    // agrees with the Id. This changes the document and has to happen before WriteGroups writes
    // ide.
    ide.cDV = AccessKeyDV(m_key);
    ide.cNF = AccessKeyNumericCode(m_key);

    Gerador.LayoutArquivoTXT.clear();
    if (Opcoes.GerarTXTSimultaneamente) {
        // Splitting at line feeds and dropping carriage returns takes both kinds of line ending,
        // and blank lines are left out. The layout stays empty when the text output is not asked
        // for.
        const QStringList lines = LayoutTxtText(m_versionText).split(QLatin1Char('\n'));
        for (const QString& line : lines) {
            const QString record = QString(line).remove(QLatin1Char('\r'));
            if (!record.isEmpty())
                Gerador.LayoutArquivoTXT.append(record);
        }
    }
    // Emptied before the reserve below, because clearing a QString gives up its memory. The
    // estimate for ten items is 4096 + 15360 = 19456 characters; a longer document still grows as
    // needed.
    Gerador.ArquivoFormatoXML.clear();
    Gerador.ClearTxt();
    // One allocation for the usual document instead of many as it grows.
    Gerador.ArquivoFormatoXML.reserve(4096 + 1536 * NFe.det.Count());

    // The protocol number alone decides on the envelope. The flag is kept so that the opening
    // nfeProc, the protocol and the closing tag appear together or not at all.
    const bool processed = !NFe.procNFe.nProt.isEmpty();
    const QString nameSpace = QStringLiteral("xmlns=\"") + kNFeNamespace + QLatin1Char('"');
    if (processed)
        Gerador.WriteGroup(QStringLiteral("nfeProc ") + versionAttribute + QLatin1Char(' ') +
                           nameSpace);
    Gerador.WriteGroup(QStringLiteral("NFe ") + nameSpace);
    Gerador.WriteGroup(QStringLiteral("infNFe ") + versionAttribute + QStringLiteral(" Id=\"") +
                           NFe.infNFe.Id + QLatin1Char('"'),
                       QStringLiteral("A01"));
    WriteGroups();
    Gerador.WriteGroup(QStringLiteral("/infNFe"));
    // The supplement goes between infNFe and the signature, outside the element that the signature
    // refers to by its Id.
    if (!NFe.infNFeSupl.qrCode.isEmpty())
        WriteInfNFeSupl();
    WriteSignature();
    Gerador.WriteGroup(QStringLiteral("/NFe"));
    // Appended as ready text after NFe is closed, since protNFe is a sibling of NFe inside
    // nfeProc.
    if (processed) {
        Gerador.AppendXml(ProtocolText());
        Gerador.WriteGroup(QStringLiteral("/nfeProc"));
    }
    Gerador.FinishTxt(NFe.infNFe.Id);
    // False does not mean that there is no XML: the text has been written to its end either way,
    // and the alerts tell what is doubtful.
    return Gerador.ListaDeAlertas.isEmpty();
}

// The order of these calls is the order of the elements inside infNFe, which the schema fixes, so
// a new group has to be put in at its place. Most conditions leave out a group whose telling
// fields are empty.
void TNFeW::WriteGroups() {
    const TNFe& n = NFe;
    WriteIde();
    WriteEmit();
    if (!Blank(n.avulsa.CNPJ))
        WriteAvulsa();
    // dest is left out just for model 65 with no document number, no foreign identification and a
    // UF other than EX. A model 55 document gets the group even when the recipient is empty.
    if (!n.dest.CNPJ_CPF.isEmpty() || !n.dest.idEstrangeiro.isEmpty() ||
        n.dest.enderDest.UF == QLatin1String("EX") || n.ide.mod != 65)
        WriteDest();
    if (!Blank(n.retirada.xLgr))
        WriteRetirada();
    if (!Blank(n.entrega.xLgr))
        WriteEntrega();
    WriteAutXML();
    for (int item = 0; item < n.det.Count(); ++item)
        WriteDet(item);
    // Checked after the loop, so with 1000 items all are written and a single alert is raised.
    LimitAlert("H02", "nItem", n.det.Count(), 990);
    WriteTotal();
    WriteTransp();
    const TFat& fat = n.cobr.fat;
    // One filled part is enough: instalments without an invoice number or amounts still bring the
    // group.
    if (!Blank(fat.nFat) || fat.vOrig > 0 || fat.vDesc > 0 || fat.vLiq > 0 || !n.cobr.dup.IsEmpty())
        WriteCobr();
    // In 3.10 a model 65 document gets pag and a model 55 one does not; from 4.00 on both do.
    if ((m_versao >= 3.00 && n.ide.mod != 55) || m_versao >= 4.00)
        WritePag();
    // Either of the two fields is enough, but a layout before 4.00 leaves the group out even when
    // they are filled.
    if (m_versao >= 4.00 && (!Blank(n.infIntermed.CNPJ) || !Blank(n.infIntermed.idCadIntTran)))
        WriteInfIntermed();
    const TInfAdic& adic = n.infAdic;
    if (!Blank(adic.infAdFisco) || !Blank(adic.infCpl) || !adic.obsCont.IsEmpty() ||
        !adic.obsFisco.IsEmpty() || !adic.procRef.IsEmpty())
        WriteInfAdic();
    WriteExporta();
    if (!Blank(n.compra.xNEmp) || !Blank(n.compra.xPed) || !Blank(n.compra.xCont))
        WriteCompra();
    if (!Blank(n.cana.safra) || !Blank(n.cana.ref) || !n.cana.forDia.IsEmpty() ||
        !n.cana.deduc.IsEmpty())
        WriteCana();
    if (m_versao >= 4.00 && !n.infRespTec.CNPJ.isEmpty())
        WriteInfRespTec();
}

void TNFeW::WriteInfNFeSupl() {
    const TinfNFeSupl& supl = NFe.infNFeSupl;
    Gerador.WriteGroup(QStringLiteral("infNFeSupl"), QStringLiteral("ZX01"));
    // The text goes out as it stands: a query-string QR code in a CDATA
    // section (a "]]>" inside it split across two sections), the compact
    // form escaped, so that no text can break the document.
    QString qrCode = supl.qrCode;
    // The mark ?p= tells the compact form. A query string full of ampersands lacks it and goes
    // into the CDATA section, where they need no escaping. The work is done on a copy, so the
    // document keeps its text.
    if (!qrCode.contains(QLatin1String("?p=")))
        qrCode = QStringLiteral("<![CDATA[") +
                 QString(qrCode).replace(QLatin1String("]]>"), QLatin1String("]]]]><![CDATA[>")) +
                 QStringLiteral("]]>");
    else
        qrCode = XmlEscape(qrCode);
    // Goes to Gerador directly because Field has no way to pass the last argument, false: the text
    // has been wrapped or escaped above and must not be escaped a second time.
    Gerador.WriteField(fkText, QStringLiteral("ZX02"), QStringLiteral("qrCode"), 100, 600, 1,
                       qrCode, FieldDescription(QStringLiteral("qrCode")), false);
    if (m_versao >= 4.00)
        Field(fkText, "ZX03", "urlChave", 21, 85, 1, supl.urlChave);
    Gerador.WriteGroup(QStringLiteral("/infNFeSupl"));
}

void TNFeW::WriteSignature() {
    TSignature& signature = NFe.Signature;
    // allSet and allEmpty are not opposites. A signature with one or two of its three values is
    // neither, so both "Somente" options leave it out and taSempre alone writes it.
    const bool allSet = !signature.DigestValue.isEmpty() && !signature.SignatureValue.isEmpty() &&
                        !signature.X509Certificate.isEmpty();
    const bool allEmpty = signature.DigestValue.isEmpty() && signature.SignatureValue.isEmpty() &&
                          signature.X509Certificate.isEmpty();
    bool write = false;
    switch (Opcoes.GerarTagAssinatura) {
    case TqvTagAssinatura::taSempre:
        write = true;
        break;
    case TqvTagAssinatura::taNunca:
        break;
    case TqvTagAssinatura::taSomenteSeAssinada:
        write = allSet;
        break;
    // Writes the signature group with its values still empty.
    case TqvTagAssinatura::taSomenteParaNaoAssinada:
        write = allEmpty;
        break;
    }
    if (!write)
        return;
    // OnlyDigits drops the NFe prefix of the Id before it is put back behind the #, so the
    // reference matches the Id that WriteXml has set. The URI is stored in the document's
    // signature.
    signature.URI = QStringLiteral("#NFe") + OnlyDigits(NFe.infNFe.Id);
    // The signature has a generator of its own, so the indentation is copied over to make its text
    // match the rest.
    signature.Gerador.Opcoes.IdentarXML = Gerador.Opcoes.IdentarXML;
    // Its own alerts (a certificate is longer than its field's limit) stay
    // with the signature's writer: they say nothing about the document.
    signature.WriteXml();
    Gerador.AppendXml(signature.Gerador.ArquivoFormatoXML);
}

// Builds protNFe as plain text beside the generator, so its fields pass no length check and raise
// no alert.
QString TNFeW::ProtocolText() const {
    const TProcNFe& p = NFe.procNFe;
    // Escapes the value, so a message holding an ampersand or an angle bracket cannot break the
    // element. An empty value still gives an opening and a closing tag.
    const auto element = [](const char* tag, const QString& value) {
        const QString name = QString::fromLatin1(tag);
        return QLatin1Char('<') + name + QLatin1Char('>') + XmlEscape(value) +
               QStringLiteral("</") + name + QLatin1Char('>');
    };
    // The authority's moment keeps the offset it was given with; one read
    // without any takes the issuer's.
    const QString received = m_versao >= 3.10
                                 ? ZonedDateTimeText(p.dhRecbto, UFCodeToUF(NFe.ide.cUF))
                                 : DateTimeToXmlText(p.dhRecbto);
    // protNFe takes the version attribute of the document itself, and its elements follow in a
    // fixed order.
    QString text = QStringLiteral("<protNFe ") + NFe.infNFe.VersaoAttribute() +
                   QStringLiteral("><infProt>") + element("tpAmb", TpAmbToText(p.tpAmb)) +
                   element("verAplic", p.verAplic) + element("chNFe", p.chNFe) +
                   element("dhRecbto", received) + element("nProt", p.nProt) +
                   element("digVal", p.digVal) + element("cStat", QString::number(p.cStat)) +
                   element("xMotivo", p.xMotivo);
    // The two go out as a pair if either is given: a message text with no code is written with a
    // cMsg of 0.
    if (p.cMsg > 0 || !p.xMsg.isEmpty())
        text += element("cMsg", QString::number(p.cMsg)) + element("xMsg", p.xMsg);
    return text + QStringLiteral("</infProt></protNFe>");
}

} // namespace qv::nfe
