/*
 * Turns a distribution answer into a list of items, each holding one unpacked document and the
 * values found in it. ReadXml takes the head fields, then walks the docZip groups, decodes each
 * one and hands the text to ReadDocument. There four readers try the same text in turn, and one
 * that finds its root group fills its part of the item. Values come from the group selected last,
 * so the order of group selections and field reads matters in these readers.
 */
#include "nfe/services/messages/TRetDistDFeInt.h"

#include "nfe/services/messages/DocZip.h"
#include "nfe/services/messages/MessageReader.h"
#include "platform/core/AppError.h"

namespace qv::nfe {

namespace {

const QString kDeclaration = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");

// A group that already begins with a declaration is returned unchanged, so Xml does not end up
// with two.
QString WithDeclaration(const QString& group) {
    return group.startsWith(QLatin1String("<?xml")) ? group : kDeclaration + group;
}

TqvTpEvento EventType(MessageReader& r, const QString& suffix) {
    bool ok = false;
    return TextToTpEventoDFe(ok, r.Text("tpEvento"), suffix);
}

// A document summary (resNFe).
bool ReadDocumentSummary(MessageReader& r, TdocZipCollectionItem& item, const QString& suffix) {
    // Tag names are built from the suffix: with "CTe" the group sought is resCTe and the key below
    // is read from chCTe.
    if (!r.Group(1, QStringLiteral("res") + suffix))
        return false;
    item.Xml = WithDeclaration(r.CurrentGroup());
    TresDFe& res = item.resDFe;
    res.chDFe = r.Text(QStringLiteral("ch") + suffix);
    res.CNPJCPF = r.CnpjCpf();
    res.xNome = r.Text("xNome");
    res.IE = r.Text("IE");
    res.dhEmi = r.DateTime("dhEmi");
    res.tpNF = ConvertedCode(TextToTpNF, r.Text("tpNF"));
    res.vNF = r.Money("vNF");
    res.digVal = r.Text("digVal");
    res.dhRecbto = r.DateTime("dhRecbto");
    res.nProt = r.Text("nProt");
    res.cSitDFe = ConvertedCode(TextToSitNFe, r.Text("cSitNFe"));
    return true;
}

// An event summary (resEvento).
bool ReadEventSummary(MessageReader& r, TdocZipCollectionItem& item, const QString& suffix) {
    if (!r.Group(1, "resEvento"))
        return false;
    item.Xml = WithDeclaration(r.CurrentGroup());
    TresEvento& res = item.resEvento;
    res.cOrgao = r.Int("cOrgao");
    res.CNPJCPF = r.CnpjCpf();
    res.chDFe = r.Text("chNFe");
    res.dhEvento = r.DateTime("dhEvento");
    res.tpEvento = EventType(r, suffix);
    // Narrowed to the summary's quint8, which holds 0 to 255; the full event keeps this number as
    // an int.
    res.nSeqEvento = quint8(r.Int("nSeqEvento"));
    res.xEvento = r.Text("xEvento");
    res.dhRecbto = r.DateTime("dhRecbto");
    res.nProt = r.Text("nProt");
    return true;
}

// A full processed document (nfeProc): its summary taken from the note
// and its protocol.
bool ReadFullDocument(MessageReader& r, TdocZipCollectionItem& item, const QString& suffix) {
    // The processed roots carry the suffix in lower case: "CTe" gives cteProc and, when that is
    // absent, cteOSProc.
    const QString lower = suffix.toLower();
    if (!r.Group(1, lower + QStringLiteral("Proc")) &&
        !r.Group(1, lower + QStringLiteral("OSProc")))
        return false;
    item.Xml = WithDeclaration(r.CurrentGroup());
    TresDFe& res = item.resDFe;

    // The CT-e tag is spelled infCte, so joining "inf" and "CTe" would miss it; "NFe" simply gives
    // infNFe.
    const QString infTag =
        suffix == QLatin1String("CTe") ? QStringLiteral("infCte") : QStringLiteral("inf") + suffix;
    if (r.Group(1, infTag)) {
        // The 44-character access key follows the suffix inside the Id attribute. For "NFe" the
        // sought text Id="NFe is 7 characters long, so a match at position 20 copies from position
        // 27 and leaves the letters out of the key. Without a match chDFe keeps its value.
        const QString idStart = QStringLiteral("Id=\"") + suffix;
        const qsizetype at = r.CurrentGroup().indexOf(idStart);
        if (at >= 0)
            res.chDFe = r.CurrentGroup().mid(at + idStart.size(), 44);
    }
    // The issuer's group is selected before reading because the recipient's group uses the same
    // tag names.
    if (r.Group(1, "emit")) {
        res.CNPJCPF = r.CnpjCpf();
        res.xNome = r.Text("xNome");
        res.IE = r.Text("IE");
    }
    if (r.Group(1, "ide")) {
        res.dhEmi = r.DateTime("dhEmi");
        // Layouts without a date and time in dhEmi give only a day in dEmi, which is used when
        // dhEmi is not valid.
        if (!res.dhEmi.isValid())
            res.dhEmi = DateOnly(r.Date("dEmi"));
        res.tpNF = ConvertedCode(TextToTpNF, r.Text("tpNF"));
    }
    if (r.Group(1, "total")) {
        res.vNF = r.Money("vNF");
        // When vNF comes out as zero the amount is taken from vTPrest, provided a vPrest group
        // exists; otherwise it stays zero.
        if (res.vNF.IsZero() && r.Group(1, "vPrest"))
            res.vNF = r.Money("vTPrest");
    }
    if (r.Group(1, "infProt")) {
        res.digVal = r.Text("digVal");
        res.dhRecbto = r.DateTime("dhRecbto");
        res.nProt = r.Text("nProt");
        // The protocol's status is folded into the summary's situation. A code not listed leaves
        // cSitDFe as it was, which in a new item is snAutorizado.
        switch (r.Int("cStat")) {
        case 100:
            res.cSitDFe = TqvCSitNFe::snAutorizado;
            break;
        case 110:
            res.cSitDFe = TqvCSitNFe::snDenegado;
            break;
        case 101:
            res.cSitDFe = TqvCSitNFe::snCancelada;
            break;
        case 132:
            res.cSitDFe = TqvCSitNFe::snEncerrada;
            break;
        default:
            break;
        }
    }
    return true;
}

// Expects detEvento to be the current group. Its own fields are read before CTe and emit are
// selected, since nProt and other tags occur in both places and a later read would return the
// nested group's value.
void ReadEventDetail(MessageReader& r, TprocEvento_DetEvento& det) {
    det.versao = r.Attribute("versao");
    det.nProt = r.Text("nProt");
    det.xJust = r.Text("xJust");
    det.xCorrecao = r.Text("xCorrecao");
    det.descEvento = r.Text("descEvento");
    det.tpAutor = r.Int("tpAutor");
    det.verAplic = r.Text("verAplic");
    if (r.Group(3, "CTe")) {
        det.CTe.chCTe = r.Text("chCTe");
        det.CTe.modal = ConvertedCode(TextToModal, r.Text("modal"));
        det.CTe.dhEmi = r.DateTime("dhEmi");
        det.CTe.nProt = r.Text("nProt");
        det.CTe.dhRecbto = r.DateTime("dhRecbto");
    }
    if (r.Group(3, "emit")) {
        det.emit.CNPJ = r.Text("CNPJ");
        det.emit.IE = r.Text("IE");
        det.emit.xNome = r.Text("xNome");
    }
    // The cursor keeps the position between calls, so each pass selects the next group until
    // NextGroup returns false.
    for (qsizetype cursor = 0; r.NextGroup(3, "itensAverbados", cursor);) {
        TitensAverbadosCollectionItem& item = det.itensAverbados.AppendItem();
        item.dhEmbarque = r.DateTime("dhEmbarque");
        item.dhAverbacao = r.DateTime("dhAverbacao");
        item.nDue = r.Text("nDue");
        item.nItem = r.Int("nItem");
        item.nItemDue = r.Int("nItemDue");
        item.qItem = r.Int("qItem");
        item.motAlteracao = r.Int("motAlteracao");
    }
}

// A full processed event (procEventoNFe).
bool ReadFullEvent(MessageReader& r, TdocZipCollectionItem& item, const QString& suffix) {
    if (!r.Group(1, QStringLiteral("procEvento") + suffix))
        return false;
    item.Xml = WithDeclaration(r.CurrentGroup());
    TprocEvento& proc = item.procEvento;
    proc.Id = r.Attribute("Id");
    proc.cOrgao = r.Int("cOrgao");
    proc.tpAmb = r.Ambiente();
    proc.CNPJ = r.Text("CNPJ");
    proc.chDFe = r.Text("chNFe");
    proc.dhEvento = r.DateTime("dhEvento");
    proc.tpEvento = EventType(r, suffix);
    proc.nSeqEvento = r.Int("nSeqEvento");
    proc.verEvento = r.Text("verEvento");

    if (r.Group(2, "detEvento"))
        ReadEventDetail(r, proc.detEvento);

    // Either spelling is accepted, so with "CTe" both retEvento and retEventoCTe match. From here
    // on the tag names already used above give the answer's values instead of the event's, which
    // is why the event's fields had to be read first.
    if (r.Group(2, "retEvento") || r.Group(2, QStringLiteral("retEvento") + suffix)) {
        TprocEvento_RetInfEvento& ret = proc.RetinfEvento;
        ret.Id = r.Attribute("Id");
        ret.tpAmb = r.Ambiente();
        ret.verAplic = r.Text("verAplic");
        ret.cOrgao = r.Int("cOrgao");
        ret.cStat = r.Int("cStat");
        ret.xMotivo = r.Text("xMotivo");
        ret.chDFe = r.Text("chNFe");
        ret.tpEvento = EventType(r, suffix);
        ret.xEvento = r.Text("xEvento");
        ret.nSeqEvento = r.Int("nSeqEvento");
        ret.CNPJDest = r.Text("CNPJDest");
        ret.dhRegEvento = r.DateTime("dhRegEvento");
        ret.nProt = r.Text("nProt");
    }
    return true;
}

} // namespace

// The root found in the text, not item.schema, decides which reader fills the item. The results
// are ignored: a document with none of the known roots raises no error here, and its item keeps
// empty summaries and an empty Xml.
void TRetDistDFeInt::ReadDocument(TdocZipCollectionItem& item, const QString& document) {
    TLeitor inner;
    inner.Arquivo = document;
    MessageReader r(inner);
    ReadDocumentSummary(r, item, m_documentSuffix);
    ReadEventSummary(r, item, m_documentSuffix);
    ReadFullDocument(r, item, m_documentSuffix);
    ReadFullEvent(r, item, m_documentSuffix);
}

bool TRetDistDFeInt::ReadXml() {
    // Stored before the root is looked for, so the text is kept even when the result is false.
    Xml = Leitor.Arquivo;
    MessageReader r(Leitor);
    if (!r.Group(1, "retDistDFeInt"))
        return false;
    try {
        r.AnswerHead(versao, tpAmb, verAplic, cStat, xMotivo);
        dhResp = r.DateTime("dhResp");
        ultNSU = r.Text("ultNSU");
        maxNSU = r.Text("maxNSU");

        // One allowance covers the whole answer. It is declared outside the loop because setting
        // it for each docZip would give every document the full amount again.
        qsizetype answerBytesLeft = kMaxDistributionBytes;
        for (qsizetype cursor = 0; r.NextGroup(2, "docZip", cursor);) {
            // The item joins the list before its content is decoded, so after a failure the list
            // can end with an item that has its NSU but no document values.
            TdocZipCollectionItem& item = docZip.AppendItem();
            item.NSU = r.Attribute("NSU");
            item.schema = TextToSchemaDFe(r.Attribute("schema"));
            const QString& group = r.CurrentGroup();
            // The content runs from just after the opening tag's ">" to the closing tag. In
            // <docZip NSU="1">QUJD</docZip> the ">" is at 15, so contentStart is 16, contentEnd is
            // 20 and the four characters QUJD are copied.
            const qsizetype contentStart = group.indexOf(QLatin1Char('>')) + 1;
            const qsizetype contentEnd = group.indexOf(QLatin1String("</docZip"), contentStart);
            item.InfZip = group.mid(contentStart, contentEnd - contentStart);
            ReadDocument(item, DecodeDocZip(item.InfZip, answerBytesLeft));
        }
        return true;
    } catch (const AppError& error) {
        throw AppError(error.message());
    } catch (const std::exception& error) {
        // Other standard exceptions are turned into AppError too, so a caller has one type to
        // catch for them.
        throw AppError(QString::fromUtf8(error.what()));
    }
}

} // namespace qv::nfe
