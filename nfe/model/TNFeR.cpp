/*
 * Fills a TNFe from the XML text held by Leitor. ReadXml drives the work: ReadInfNFe comes first
 * and sets m_versao, on which later steps branch, then the other steps cut their groups with Group
 * and read fields through helpers such as Text, Int and Dec. These helpers share one state,
 * Leitor's current group, so a step reads a group's own fields before cutting a nested one. Most
 * groups are optional and skipped when absent, while a missing Id or version and some malformed
 * values end the read with an exception.
 */
#include "nfe/model/TNFeR.h"

#include "nfe/model/DateTimeValue.h"
#include "nfe/model/EQvDFeException.h"
#include "nfe/model/TextRoutines.h"
#include "nfe/model/XmlFieldText.h"
#include "platform/core/ConversionError.h"

namespace qv::nfe {

// Strict conversion: surrounding blanks are dropped, then the whole text has to be a number that
// fits an int. " 12 " gives 12, while an empty text, "12a" and "2147483648" throw ConversionError.
int TNFeR::ToInt(const QString& text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        throw ConversionError::notAnInteger(text);
    return value;
}

namespace {

// An element's text that may be written in CDATA sections: the sections'
// content as it stands, the text around them unescaped. A "]]>" of the
// text itself is written split over two sections and comes back whole.
QString CdataText(const QString& raw) {
    static const QLatin1String kStart("<![CDATA[");
    static const QLatin1String kEnd("]]>");
    QString text;
    qsizetype at = 0;
    while (true) {
        const qsizetype start = raw.indexOf(kStart, at);
        if (start < 0) {
            text += XmlUnescape(raw.mid(at));
            break;
        }
        // Text between sections is still XML, so its entities are undone, whereas a section's
        // content is literal and copied untouched. Content "x]]" in one section and ">y" in the
        // next join to "x]]>y".
        text += XmlUnescape(raw.mid(at, start - at));
        const qsizetype end = raw.indexOf(kEnd, start + kStart.size());
        if (end < 0) {
            text += raw.mid(start + kStart.size());
            break;
        }
        text += raw.mid(start + kStart.size(), end - start - kStart.size());
        at = end + kEnd.size();
    }
    return text;
}

// Turns a date into midnight local time of that day. An absent date arrives as a null value and
// gives a null QDateTime, the model's sign for not set.
QDateTime FromDate(const QVariant& value) {
    const QDate d = value.toDate();
    return d.isValid() ? QDateTime(d, QTime(0, 0)) : QDateTime();
}

} // namespace

// Keeps a reference, since TNFe cannot be copied: the caller's object is filled in place and has
// to outlive the reader.
TNFeR::TNFeR(TNFe& nfe) : NFe(nfe) {}

// ---- field helpers -----------------------------------------------------------------

QString TNFeR::Text(const char* tag) {
    return Leitor.ReadField(fkText, QString::fromLatin1(tag)).toString();
}

QString TNFeR::Digits(const char* tag) {
    return Leitor.ReadField(fkDigits, QString::fromLatin1(tag)).toString();
}

// Absent fields come out as 0, which ReadIde and ReadAddress test for. The narrowing to int suits
// the document's numbers: a nine-digit nNF ends at 999999999, below the limit of 2147483647.
int TNFeR::Int(const char* tag) {
    return int(Leitor.ReadField(fkInteger, QString::fromLatin1(tag)).toLongLong());
}

// The value passes through double on its way to Fixed4; fields that are to stay double use Real
// directly, as the cana totals do.
Fixed4 TNFeR::Dec(TFieldKind kind, const char* tag) {
    return Fixed4(Real(kind, tag));
}

double TNFeR::Real(TFieldKind kind, const char* tag) {
    return Leitor.ReadField(kind, QString::fromLatin1(tag)).toDouble();
}

QDateTime TNFeR::Date(const char* tag) {
    return FromDate(Leitor.ReadField(fkDate, QString::fromLatin1(tag)));
}

QDateTime TNFeR::DateTime(const char* tag) {
    return Leitor.ReadField(fkDateTime, QString::fromLatin1(tag)).toDateTime();
}

// Cuts the index-th group named tag out of the text kept for level - 1 and makes it current, so a
// true result means that the field helpers now read from it. Level 1 searches the whole document,
// level 2 the last group cut at level 1. Callers with repeated groups loop with index 1, 2, 3
// until it returns false.
bool TNFeR::Group(int level, const char* tag, int index) {
    const QString name = QString::fromLatin1(tag);
    return !Leitor.ExtractGroup(level, name, name, index).isEmpty();
}

// ---- the document ------------------------------------------------------------------

bool TNFeR::ReadXml() {
    // Has to come first, since it sets m_versao and rejects a document without Id or version
    // before anything else is read. An exception in a later step leaves the model partly filled.
    ReadInfNFe();
    ReadIde();
    ReadEmit();
    ReadAvulsa();
    ReadDest();
    ReadLocal("retirada", NFe.retirada);
    ReadLocal("entrega", NFe.entrega);
    ReadAutXML();
    ReadItems();
    ReadTotal();
    ReadTransp();
    ReadCobr();
    ReadPag();
    ReadInfAdic();
    ReadClosingGroups();
    ReadSignature();
    if (Group(1, "infNFeSupl")) {
        // CdataText undoes the entities itself, piece by piece, so it needs the content as
        // written; entities undone beforehand would be undone twice.
        NFe.infNFeSupl.qrCode = CdataText(Digits("qrCode"));
        NFe.infNFeSupl.urlChave = Text("urlChave");
    }
    ReadProtocol();
    return true;
}

void TNFeR::ReadInfNFe() {
    // Attribute reads search the current group, and infNFe is not cut as one, so the whole text is
    // made current.
    Leitor.Grupo = Leitor.Arquivo;
    // Quote style is judged by versao alone: if versao= followed by a double quote occurs
    // anywhere, double quotes are assumed, otherwise single ones.
    m_quote =
        Leitor.Arquivo.contains(QLatin1String("versao=\"")) ? QLatin1Char('"') : QLatin1Char('\'');
    NFe.infNFe.Id = Leitor.ReadAttribute(QStringLiteral("Id"), QStringLiteral("infNFe"));
    // The Id keeps its letters but must contain at least one digit: "NFe" by itself is refused
    // just like an absent attribute.
    if (OnlyDigits(NFe.infNFe.Id).isEmpty())
        throw EQvDFeException(QStringLiteral("Não encontrei o atributo: Id"));
    Leitor.Grupo = Leitor.Arquivo;
    QString version = Leitor.ReadAttribute(QStringLiteral("versao"), QStringLiteral("infNFe"));
    bool ok = false;
    // A decimal comma is accepted, so 4,00 reads as 4.0; an empty attribute fails the conversion
    // and ends in the exception below.
    const double versao = version.replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    if (!ok)
        throw EQvDFeException(QStringLiteral("Não encontrei o atributo: versao"));
    NFe.infNFe.versao = versao;
    // The model keeps the version as written; branching uses the effective one, so a version of 0
    // is read as layout 2.00.
    m_versao = NFe.infNFe.GetVersao();
}

void TNFeR::ReadIde() {
    if (!Group(1, "ide"))
        return;
    TIde& ide = NFe.ide;
    const bool v3 = m_versao >= 3.00;
    ide.cUF = Int("cUF");
    ide.cNF = Int("cNF");
    // A zero code must stay zero when the access key is built again, where
    // 0 would draw a new one.
    if (ide.cNF == 0)
        ide.cNF = -2;
    ide.natOp = Text("natOp");
    ide.indPag = Code(TextToIndPag, Text("indPag"));
    ide.mod = Int("mod");
    ide.serie = Int("serie");
    ide.nNF = Int("nNF");
    if (v3) {
        ide.dhEmi = DateTime("dhEmi");
        ide.dhSaiEnt = DateTime("dhSaiEnt");
    } else {
        ide.dhEmi = Date("dEmi");
        ide.dhSaiEnt = Date("dSaiEnt");
        const QTime time = Leitor.ReadField(fkTime, QStringLiteral("hSaiEnt")).toTime();
        // The time needs a date to live in a QDateTime, so it is put on ZeroDate; an absent time
        // stays null and is not confused with midnight.
        ide.hSaiEnt = time.isValid() ? QDateTime(ZeroDate(), time) : QDateTime();
    }
    ide.tpNF = Code(TextToTpNF, Text("tpNF"));
    if (v3)
        ide.idDest = Code(TextToIdDest, Text("idDest"));
    ide.cMunFG = Int("cMunFG");
    ide.tpImp = Code(TextToTpImp, Text("tpImp"));
    ide.tpEmis = Code(TextToTpEmis, Text("tpEmis"));
    ide.cDV = Int("cDV");
    ide.tpAmb = Code(TextToTpAmb, Text("tpAmb"));
    ide.finNFe = Code(TextToFinNFe, Text("finNFe"));
    if (v3) {
        ide.indFinal = Code(TextToIndFinal, Text("indFinal"));
        ide.indPres = Code(TextToIndPres, Text("indPres"));
    }
    if (m_versao >= 4.00)
        ide.indIntermed = Code(TextToIndIntermed, Text("indIntermed"));
    ide.procEmi = Code(TextToProcEmi, Text("procEmi"));
    ide.verProc = Text("verProc");
    ide.dhCont = DateTime("dhCont");
    ide.xJust = Text("xJust");
    // Kept last because it cuts level 2 groups, after which the field helpers no longer read from
    // ide.
    ReadNFref();
}

void TNFeR::ReadNFref() {
    TNFrefCollection& list = NFe.ide.NFref;
    // Emptied first so that reading into a used model does not append to old entries.
    list.Clear();
    for (int i = 1; Group(2, "NFref", i); ++i) {
        TNFrefCollectionItem& ref = list.Add();
        ref.refNFe = Digits("refNFe");
        // The element's inner content serves as a presence test. The fields are then read from the
        // whole NFref group, which works as an NFref carries a single kind of reference.
        if (!Digits("refNF").trimmed().isEmpty()) {
            ref.refNF.cUF = Int("cUF");
            ref.refNF.AAMM = Digits("AAMM");
            ref.refNF.CNPJ = Digits("CNPJ");
            ref.refNF.mod = Int("mod");
            ref.refNF.serie = Int("serie");
            ref.refNF.nNF = Int("nNF");
        }
        if (!Digits("refNFP").trimmed().isEmpty()) {
            ref.refNFP.cUF = Int("cUF");
            ref.refNFP.AAMM = Digits("AAMM");
            ref.refNFP.CNPJ_CPF = Leitor.ReadCnpjCpf();
            ref.refNFP.IE = Digits("IE");
            ref.refNFP.mod = QString::number(Int("mod"));
            ref.refNFP.serie = Int("serie");
            ref.refNFP.nNF = Int("nNF");
        }
        ref.refCTe = Digits("refCTe");
        ref.refECF.mod = Code(TextToEcfModel, Text("mod"));
        ref.refECF.nECF = Text("nECF");
        ref.refECF.nCOO = Text("nCOO");
    }
}

namespace {

// Issuer and recipient addresses: a missing country is Brazil.
template <class Read> void ReadAddress(TEndereco& a, Read&& text, auto&& integer) {
    // text and integer wrap the reader's Text and Int, which read from the current group; the
    // address group has to be cut before the call.
    a.xLgr = text("xLgr");
    a.nro = text("nro");
    a.xCpl = text("xCpl");
    a.xBairro = text("xBairro");
    a.cMun = integer("cMun");
    a.xMun = text("xMun");
    a.UF = text("UF");
    a.CEP = integer("CEP");
    a.cPais = integer("cPais");
    if (a.cPais == 0)
        a.cPais = 1058;
    a.xPais = text("xPais");
    if (a.xPais.isEmpty())
        a.xPais = QStringLiteral("BRASIL");
    a.fone = text("fone");
}

} // namespace

void TNFeR::ReadEmit() {
    if (!Group(1, "emit"))
        return;
    TEmit& emit = NFe.emit;
    emit.CNPJ_CPF = Leitor.ReadCnpjCpf();
    emit.xNome = Text("xNome");
    emit.xFant = Text("xFant");
    emit.IE = Text("IE");
    emit.IEST = Text("IEST");
    emit.IM = Text("IM");
    emit.CNAE = Text("CNAE");
    emit.CRT = Code(TextToCrt, Text("CRT"));
    if (Group(2, "enderEmit"))
        ReadAddress(
            emit.enderEmit, [this](const char* t) { return Text(t); },
            [this](const char* t) { return Int(t); });
}

void TNFeR::ReadAvulsa() {
    if (!Group(1, "avulsa"))
        return;
    TAvulsa& a = NFe.avulsa;
    a.CNPJ = Text("CNPJ");
    a.xOrgao = Text("xOrgao");
    a.matr = Text("matr");
    a.xAgente = Text("xAgente");
    a.fone = Text("fone");
    a.UF = Text("UF");
    a.nDAR = Text("nDAR");
    a.repEmi = Text("repEmi");
    a.dEmi = Date("dEmi");
    a.dPag = Date("dPag");
    a.vDAR = Dec(fkDecimal2, "vDAR");
}

void TNFeR::ReadDest() {
    TDest& dest = NFe.dest;
    if (!Group(1, "dest")) {
        // A consumer sale may name no recipient; it is then marked as a non-contributor instead of
        // being left at the zero code.
        dest.indIEDest = TqvIndIEDest::inNaoContribuinte;
        return;
    }
    const bool v3 = m_versao >= 3.00;
    dest.CNPJ_CPF = Leitor.ReadCnpjCpf();
    if (v3)
        dest.idEstrangeiro = Text("idEstrangeiro");
    dest.xNome = Text("xNome");
    if (v3)
        dest.indIEDest = Code(TextToIndIEDest, Text("indIEDest"));
    dest.IE = Text("IE");
    dest.ISUF = Text("ISUF");
    if (v3)
        dest.IM = Text("IM");
    dest.email = Text("email");
    if (Group(2, "enderDest"))
        ReadAddress(
            dest.enderDest, [this](const char* t) { return Text(t); },
            [this](const char* t) { return Int(t); });
}

void TNFeR::ReadLocal(const char* tag, TLocal& place) {
    if (!Group(1, tag))
        return;
    place.CNPJ_CPF = Leitor.ReadCnpjCpf();
    place.xNome = Text("xNome");
    place.xLgr = Text("xLgr");
    place.nro = Text("nro");
    place.xCpl = Text("xCpl");
    place.xBairro = Text("xBairro");
    place.xMun = Text("xMun");
    place.UF = Text("UF");
    place.xPais = Text("xPais");
    place.fone = Text("fone");
    place.email = Text("email");
    place.IE = Text("IE");
    place.cMun = Int("cMun");
    place.CEP = Int("CEP");
    place.cPais = Int("cPais");
}

void TNFeR::ReadAutXML() {
    NFe.autXML.Clear();
    // Indexes run from 1 without gaps, so the first one not found ends the list; the other Group
    // loops rely on the same.
    for (int i = 1; Group(1, "autXML", i); ++i)
        NFe.autXML.Add().CNPJ_CPF = Leitor.ReadCnpjCpf();
}

// ---- totals, transport, billing and payment ---------------------------------------------------

void TNFeR::ReadTotal() {
    if (!Group(1, "total"))
        return;
    if (Group(2, "ICMSTot")) {
        TICMSTot& t = NFe.total.ICMSTot;
        const auto d = [this](const char* tag) { return Dec(fkDecimal2, tag); };
        t.vBC = d("vBC");
        t.vICMS = d("vICMS");
        t.vICMSDeson = d("vICMSDeson");
        t.vFCPUFDest = d("vFCPUFDest");
        t.vICMSUFDest = d("vICMSUFDest");
        t.vICMSUFRemet = d("vICMSUFRemet");
        t.vFCP = d("vFCP");
        t.vBCST = d("vBCST");
        t.vST = d("vST");
        t.vFCPST = d("vFCPST");
        t.vFCPSTRet = d("vFCPSTRet");
        t.vProd = d("vProd");
        t.vFrete = d("vFrete");
        t.vSeg = d("vSeg");
        t.vDesc = d("vDesc");
        t.vII = d("vII");
        t.vIPI = d("vIPI");
        t.vIPIDevol = d("vIPIDevol");
        t.vPIS = d("vPIS");
        t.vCOFINS = d("vCOFINS");
        t.vOutro = d("vOutro");
        t.vNF = d("vNF");
        t.vTotTrib = d("vTotTrib");
    }
    // Still found although ICMSTot may now be the current group: level 2 searches the text kept
    // for level 1, which remains total.
    if (Group(2, "ISSQNtot")) {
        TISSQNtot& t = NFe.total.ISSQNtot;
        t.vServ = Dec(fkDecimal2, "vServ");
        t.vBC = Dec(fkDecimal2, "vBC");
        t.vISS = Dec(fkDecimal2, "vISS");
        t.vPIS = Dec(fkDecimal2, "vPIS");
        t.vCOFINS = Dec(fkDecimal2, "vCOFINS");
        if (m_versao >= 3.00) {
            t.dCompet = Date("dCompet");
            t.vDeducao = Dec(fkDecimal2, "vDeducao");
            t.vOutro = Dec(fkDecimal2, "vOutro");
            t.vDescIncond = Dec(fkDecimal2, "vDescIncond");
            t.vDescCond = Dec(fkDecimal2, "vDescCond");
            t.vISSRet = Dec(fkDecimal2, "vISSRet");
            t.cRegTrib = Code(TextToCRegTrib, Text("cRegTrib"));
        }
    }
    if (Group(2, "retTrib")) {
        TretTrib& t = NFe.total.retTrib;
        t.vRetPIS = Dec(fkDecimal2, "vRetPIS");
        t.vRetCOFINS = Dec(fkDecimal2, "vRetCOFINS");
        t.vRetCSLL = Dec(fkDecimal2, "vRetCSLL");
        t.vBCIRRF = Dec(fkDecimal2, "vBCIRRF");
        t.vIRRF = Dec(fkDecimal2, "vIRRF");
        t.vBCRetPrev = Dec(fkDecimal2, "vBCRetPrev");
        t.vRetPrev = Dec(fkDecimal2, "vRetPrev");
    }
}

void TNFeR::ReadTransp() {
    if (!Group(1, "transp"))
        return;
    TTransp& t = NFe.transp;
    t.modFrete = Code(TextToModFrete, Text("modFrete"));
    t.vagao = Text("vagao");
    t.balsa = Text("balsa");
    if (Group(2, "transporta")) {
        t.transporta.CNPJ_CPF = Leitor.ReadCnpjCpf();
        t.transporta.xNome = Text("xNome");
        t.transporta.IE = Text("IE");
        t.transporta.xEnder = Text("xEnder");
        t.transporta.xMun = Text("xMun");
        t.transporta.UF = Text("UF");
    }
    if (Group(2, "retTransp")) {
        t.retTransp.vServ = Dec(fkDecimal2, "vServ");
        t.retTransp.vBCRet = Dec(fkDecimal2, "vBCRet");
        t.retTransp.pICMSRet = Dec(fkDecimal2, "pICMSRet");
        t.retTransp.vICMSRet = Dec(fkDecimal2, "vICMSRet");
        t.retTransp.CFOP = Digits("CFOP");
        // Required once retTransp is present: ToInt throws on blank text.
        t.retTransp.cMunFG = ToInt(Text("cMunFG"));
    }
    const auto vehicle = [this](TVeiculo& v) {
        v.placa = Text("placa");
        v.UF = Text("UF");
        v.RNTC = Text("RNTC");
    };
    if (Group(2, "veicTransp"))
        vehicle(t.veicTransp);
    t.reboque.Clear();
    for (int i = 1; Group(2, "reboque", i); ++i)
        vehicle(t.reboque.Add());
    t.vol.Clear();
    for (int i = 1; Group(2, "vol", i); ++i) {
        TVolCollectionItem& vol = t.vol.Add();
        vol.qVol = Int("qVol");
        vol.esp = Text("esp");
        vol.marca = Text("marca");
        vol.nVol = Text("nVol");
        vol.pesoL = Dec(fkDecimal3, "pesoL");
        vol.pesoB = Dec(fkDecimal3, "pesoB");
        // Seals are searched in the current vol at level 3. The outer loop is not disturbed,
        // because its next search uses the level 1 text.
        for (int j = 1; Group(3, "lacres", j); ++j)
            vol.lacres.Add().nLacre = Text("nLacre");
    }
}

void TNFeR::ReadCobr() {
    if (!Group(1, "cobr"))
        return;
    TCobr& c = NFe.cobr;
    // Cut at level 1 like cobr, so fat and dup are searched in the whole document; the cobr cut
    // serves only as a presence test.
    if (Group(1, "fat")) {
        c.fat.nFat = Text("nFat");
        c.fat.vOrig = Dec(fkDecimal2, "vOrig");
        c.fat.vDesc = Dec(fkDecimal2, "vDesc");
        c.fat.vLiq = Dec(fkDecimal2, "vLiq");
    }
    c.dup.Clear();
    for (int i = 1; Group(1, "dup", i); ++i) {
        TDupCollectionItem& dup = c.dup.Add();
        dup.nDup = Text("nDup");
        dup.dVenc = Date("dVenc");
        dup.vDup = Dec(fkDecimal2, "vDup");
    }
}

void TNFeR::ReadPag() {
    // Payment groups are read from layout 3.00 on; below that the list is not even cleared.
    if (m_versao < 3.00)
        return;
    TpagCollection& list = NFe.pag;
    list.Clear();
    const char* group = "pag";
    // In 3.x each pag is one payment. From 4.00 on a pag wraps the detPag entries and carries
    // vTroco once, so the change is read from pag and the loop turns to detPag: two detPag give
    // two entries.
    if (m_versao >= 4.00) {
        if (Group(1, "pag"))
            list.vTroco = Dec(fkDecimal2, "vTroco");
        group = "detPag";
    }
    for (int i = 1; Group(1, group, i); ++i) {
        TpagCollectionItem& p = list.Add();
        p.indPag = Code(TextToIndPag, Text("indPag"));
        p.tPag = Code(TextToTPag, Text("tPag"));
        p.xPag = Text("xPag");
        p.vPag = Dec(fkDecimal2, "vPag");
        // Card data is optional and searched within the payment just cut, so the entry's own
        // fields are read first.
        if (Group(2, "card")) {
            p.tpIntegra = Code(TextToTpIntegra, Text("tpIntegra"));
            p.CNPJ = Text("CNPJ");
            p.tBand = Code(TextToTBand, Text("tBand"));
            p.cAut = Text("cAut");
        }
    }
}

void TNFeR::ReadInfAdic() {
    // infIntermed stands outside infAdic, so it is read before the return that an absent infAdic
    // causes.
    if (Group(1, "infIntermed")) {
        NFe.infIntermed.CNPJ = Text("CNPJ");
        NFe.infIntermed.idCadIntTran = Text("idCadIntTran");
    }
    if (!Group(1, "infAdic"))
        return;
    TInfAdic& a = NFe.infAdic;
    a.infAdFisco = Text("infAdFisco");
    a.infCpl = Text("infCpl");
    const auto observations = [this](auto& list, const char* tag) {
        list.Clear();
        for (int i = 1; Group(2, tag, i); ++i) {
            auto& o = list.Add();
            o.xCampo = Leitor.ReadAttribute(QStringLiteral("xCampo"));
            o.xTexto = Text("xTexto");
        }
    };
    observations(a.obsCont, "obsCont");
    observations(a.obsFisco, "obsFisco");
    a.procRef.Clear();
    for (int i = 1; Group(2, "procRef", i); ++i) {
        TprocRefCollectionItem& p = a.procRef.Add();
        p.nProc = Text("nProc");
        p.indProc = Code(TextToIndProc, Text("indProc"));
    }
}

void TNFeR::ReadClosingGroups() {
    if (Group(1, "exporta")) {
        TExporta& e = NFe.exporta;
        e.UFEmbarq = Text("UFEmbarq");
        e.xLocEmbarq = Text("xLocEmbarq");
        e.UFSaidaPais = Text("UFSaidaPais");
        e.xLocExporta = Text("xLocExporta");
        e.xLocDespacho = Text("xLocDespacho");
    }
    if (Group(1, "compra")) {
        NFe.compra.xNEmp = Text("xNEmp");
        NFe.compra.xPed = Text("xPed");
        NFe.compra.xCont = Text("xCont");
    }
    if (Group(1, "cana")) {
        TCana& c = NFe.cana;
        c.safra = Text("safra");
        c.ref = Text("ref");
        c.qTotMes = Real(fkDecimal10, "qTotMes");
        c.qTotAnt = Real(fkDecimal10, "qTotAnt");
        c.qTotGer = Real(fkDecimal10, "qTotGer");
        c.vFor = Dec(fkDecimal2, "vFor");
        c.vTotDed = Dec(fkDecimal2, "vTotDed");
        c.vLiqFor = Dec(fkDecimal2, "vLiqFor");
        c.forDia.Clear();
        for (int i = 1; Group(2, "forDia", i); ++i) {
            TForDiaCollectionItem& f = c.forDia.Add();
            // The day is an attribute of forDia, and ToInt throws when it is missing or not a
            // number.
            f.dia = ToInt(Leitor.ReadAttribute(QStringLiteral("dia")));
            f.qtde = Dec(fkDecimal10, "qtde");
        }
        c.deduc.Clear();
        for (int i = 1; Group(2, "deduc", i); ++i) {
            TDeducCollectionItem& d = c.deduc.Add();
            d.xDed = Text("xDed");
            d.vDed = Dec(fkDecimal2, "vDed");
        }
    }
    if (Group(1, "infRespTec")) {
        TinfRespTec& r = NFe.infRespTec;
        r.CNPJ = Text("CNPJ");
        r.xContato = Text("xContato");
        r.email = Text("email");
        r.fone = Text("fone");
        r.idCSRT = Int("idCSRT");
        r.hashCSRT = Text("hashCSRT");
    }
}

void TNFeR::ReadSignature() {
    // No group is cut for the signature: the whole text is current and the first match of each tag
    // counts. An unsigned document therefore overwrites the four fields with empty text.
    Leitor.Grupo = Leitor.Arquivo;
    TSignature& s = NFe.Signature;
    s.URI = Leitor.ReadAttribute(QStringLiteral("URI"), QStringLiteral("Reference"));
    s.DigestValue = Text("DigestValue");
    s.SignatureValue = Text("SignatureValue");
    s.X509Certificate = Text("X509Certificate");
}

void TNFeR::ReadProtocol() {
    // The cut matters: tpAmb also occurs in ide, and a search of the whole document would find
    // that one first.
    if (!Group(1, "protNFe"))
        return;
    TProcNFe& p = NFe.procNFe;
    p.tpAmb = Code(TextToTpAmb, Text("tpAmb"));
    p.verAplic = Text("verAplic");
    p.chNFe = Text("chNFe");
    p.dhRecbto = DateTime("dhRecbto");
    p.nProt = Text("nProt");
    p.digVal = Text("digVal");
    p.cStat = Int("cStat");
    p.xMotivo = Text("xMotivo");
    p.cMsg = Int("cMsg");
    p.xMsg = Text("xMsg");
}

} // namespace qv::nfe
