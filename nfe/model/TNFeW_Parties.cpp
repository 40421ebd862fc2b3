// Identification and parties: ide with its references, emit, avulsa, dest,
// retirada, entrega and autXML.

#include "nfe/model/AccessKey.h"
#include "nfe/model/DateTimeValue.h"
#include "nfe/model/DocumentChecks.h"
#include "nfe/model/TNFeW.h"
#include "nfe/model/TextRoutines.h"
#include "nfe/model/TimeZone.h"

namespace qv::nfe {

namespace {

// WriteEmit and WriteDest compare an IE with this word exactly and let it through unchanged. Every
// other filled IE goes through OnlyDigits, which would strip the word to nothing.
const QString kIsento = QStringLiteral("ISENTO");
// WriteDest puts this text in xNome for the homologation environment, whatever name the recipient
// has.
const QString kHomologationRecipient =
    QStringLiteral("NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL");

// Only the date part decides. A moment with a zero date counts as not given even when its time
// part is filled.
bool IsSet(const QDateTime& moment) {
    return !IsZeroDate(moment.date());
}

// The number is padded to two digits, so ('C', 6) gives "C06" and ('E', 16) gives "E16".
QByteArray FieldId(char letter, int number) {
    return QByteArray(1, letter) + QByteArray::number(number).rightJustified(2, '0');
}

} // namespace

// The values an address writes, after the municipality normalisation.
struct TNFeW::AddressValues {
    // WriteEmit, WriteDest and WriteLocal fill these members by position in a brace list. Most of
    // them are QString, so a changed order would still compile and put values under the wrong
    // tags. The struct is a copy, which lets the normalisation alter place values without touching
    // the NFe document.
    QString xLgr, nro, xCpl, xBairro;
    int cMun = 0;
    QString xMun, UF;
    int CEP = 0;
    int cPais = 0;
    QString xPais, fone;
};

// ---- ide ---------------------------------------------------------------------------

void TNFeW::WriteIde() {
    const TIde& ide = NFe.ide;
    const QString issuerUF = UFCodeToUF(ide.cUF);
    // Every zoned moment of ide takes its offset from the state of ide.cUF, not from the state in
    // the issuer's address.
    const auto zoned = [&](const QDateTime& moment) { return ZonedDateTimeText(moment, issuerUF); };

    Gerador.WriteGroup(QStringLiteral("ide"), QStringLiteral("B01"));
    Field(fkInteger, "B02", "cUF", 2, 2, 1, ide.cUF);
    // The checks run after the field is written, so a bad code is reported but still appears in
    // the XML. The other check and Invalid pairs below work the same way.
    if (!CheckUFCode(ide.cUF))
        Invalid("B02", "cUF");
    // The numeric code comes from the access key in m_key rather than from ide, which keeps cNF
    // and the key in agreement. The key must therefore be in place before ide is written. Padding
    // restores leading zeros lost in the integer: 1234 becomes "00001234".
    Field(fkText, "B03", "cNF", 8, 8, 1, IntToZeroPadded(AccessKeyNumericCode(m_key), 8));
    Field(fkText, "B04", "natOp", 1, 60, 1, ide.natOp);
    if (m_versao < 4.00)
        Field(fkText, "B05", "indPag", 1, 1, 1, IndPagToText(ide.indPag));
    Field(fkInteger, "B06", "mod", 2, 2, 1, ide.mod);
    Field(fkInteger, "B07", "serie", 1, 3, 1, ide.serie);
    Field(fkInteger, "B08", "nNF", 1, 9, 1, ide.nNF);
    // From 3.00 on, date, time and offset share one field: 10 characters of date, the T, 8 of time
    // and 6 of offset make the 25 asked for here. Older layouts write a plain date of 10
    // characters and keep the time of departure in a field of its own.
    if (m_versao >= 3.00) {
        Field(fkText, "B09", "dhEmi", 25, 25, 1, zoned(ide.dhEmi));
        // The departure moment is written for model 55 only. The IsSet test keeps a zero date from
        // being turned into a zoned text.
        if (ide.mod == 55 && IsSet(ide.dhSaiEnt))
            Field(fkText, "B10", "dhSaiEnt", 25, 25, 0, zoned(ide.dhSaiEnt));
    } else {
        Field(fkDate, "B09", "dEmi", 10, 10, 1, ide.dhEmi);
        Field(fkDate, "B10", "dSaiEnt", 10, 10, 0, ide.dhSaiEnt);
        // The hour is written only when there is a departure date. The test looks at dhSaiEnt
        // while the value comes from hSaiEnt, because a time alone cannot show whether midnight
        // was meant or nothing was given.
        if (IsSet(ide.dhSaiEnt))
            Field(fkTime, "B10a", "hSaiEnt", 8, 8, 0, ide.hSaiEnt.time());
    }
    Field(fkText, "B11", "tpNF", 1, 1, 1, TpNFToText(ide.tpNF));
    if (m_versao >= 3.00)
        Field(fkText, "B11a", "idDest", 1, 1, 1, IdDestToText(ide.idDest));
    Field(fkInteger, "B12", "cMunFG", 7, 7, 1, ide.cMunFG);
    if (!CheckMunicipalityCode(ide.cMunFG))
        Invalid("B12", "cMunFG");
    // The references sit in the middle of ide before 3.00 and at its end from 3.00 on. This test
    // and the one before the closing tag exclude each other, so WriteNFref runs once for a
    // document.
    if (m_versao < 3.00) {
        WriteNFref();
        // WriteNFref opens groups with ids of their own, and more fields of ide follow here. The
        // level id is put back to the one ide was opened with.
        Gerador.IDNivel = QStringLiteral("B01");
    }
    Field(fkText, "B21", "tpImp", 1, 1, 1, TpImpToText(ide.tpImp));
    Field(fkText, "B22", "tpEmis", 1, 1, 1, TpEmisToText(ide.tpEmis));
    Field(fkInteger, "B23", "cDV", 1, 1, 1, ide.cDV);
    Field(fkText, "B24", "tpAmb", 1, 1, 1, TpAmbToText(ide.tpAmb));
    Field(fkText, "B25", "finNFe", 1, 1, 1, FinNFeToText(ide.finNFe));
    if (m_versao >= 3.00) {
        Field(fkText, "B25a", "indFinal", 1, 1, 1, IndFinalToText(ide.indFinal));
        Field(fkText, "B25b", "indPres", 1, 1, 1, IndPresToText(ide.indPres));
    }
    if (m_versao >= 4.00)
        Field(fkText, "B25b", "indIntermed", 1, 1, 0, IndIntermedToText(ide.indIntermed));
    Field(fkText, "B26", "procEmi", 1, 1, 1, ProcEmiToText(ide.procEmi));
    Field(fkText, "B27", "verProc", 1, 20, 1, ide.verProc);
    // Either value is enough to bring in both fields, and both are then mandatory. A justification
    // without a moment thus still asks for dhCont. The length follows the layout: 25 characters
    // with the offset, 19 without it.
    if (IsSet(ide.dhCont) || !ide.xJust.isEmpty()) {
        if (m_versao >= 3.00)
            Field(fkText, "B28", "dhCont", 25, 25, 1, zoned(ide.dhCont));
        else
            Field(fkText, "B28", "dhCont", 19, 19, 1, DateTimeToXmlText(ide.dhCont));
        Field(fkText, "B29", "xJust", 1, 256, 1, ide.xJust);
    }
    if (m_versao >= 3.00)
        WriteNFref();
    Gerador.WriteGroup(QStringLiteral("/ide"));
}

// Each entry of the collection gets its own NFref group. The kinds of reference are tested one by
// one and not as alternatives, so whatever an entry has filled goes into the same group, in the
// order of the tests.
void TNFeW::WriteNFref() {
    const TNFrefCollection& refs = NFe.ide.NFref;
    for (int i = 0; i < refs.Count(); ++i) {
        const TNFrefCollectionItem& ref = refs[i];
        Gerador.WriteGroup(QStringLiteral("NFref"), QStringLiteral("BA"));
        if (!ref.refNFe.isEmpty()) {
            // The written key is reduced to its digits, while CheckAccessKey receives the text as
            // it was given.
            Field(fkDigits, "B13", "refNFe", 44, 44, 1, OnlyDigits(ref.refNFe));
            if (!CheckAccessKey(ref.refNFe))
                Invalid("B13", "refNFe");
        }
        // The document number marks whether this reference exists. With nNF at 0 the whole refNF
        // group is skipped, even if its other fields are filled. The refNFP group below follows
        // the same rule.
        if (ref.refNF.nNF > 0) {
            const TRefNF& nf = ref.refNF;
            Gerador.WriteGroup(QStringLiteral("refNF"), QStringLiteral("BA03"));
            Field(fkInteger, "B15", "cUF", 2, 2, 1, nf.cUF);
            if (!CheckUFCode(nf.cUF))
                Invalid("B15", "cUF");
            Field(fkDigits, "B16", "AAMM", 4, 4, 1, nf.AAMM);
            if (!CheckYearMonth(nf.AAMM))
                Alert("B16", "AAMM", QStringLiteral("Periodo inválido"));
            Gerador.WriteCnpjCpf(QStringLiteral("B17"), QStringLiteral("B17"), nf.CNPJ, true, true);
            Field(fkInteger, "B18", "mod", 2, 2, 1, nf.mod);
            // The accepted models depend on the layout version, which is why m_versao is passed
            // along.
            if (!CheckRefNFModel(nf.mod, m_versao))
                Alert("B18", "mod", QStringLiteral("Modelo de documento inválido"));
            Field(fkInteger, "B19", "serie", 1, 3, 1, nf.serie);
            Field(fkInteger, "B20", "nNF", 1, 9, 1, nf.nNF);
            Gerador.WriteGroup(QStringLiteral("/refNF"));
        }
        if (ref.refNFP.nNF > 0) {
            const TRefNFP& nfp = ref.refNFP;
            Gerador.WriteGroup(QStringLiteral("refNFP"), QStringLiteral("BA10"));
            Field(fkInteger, "B20b", "cUF", 2, 2, 1, nfp.cUF);
            if (!CheckUFCode(nfp.cUF))
                Invalid("B20b", "cUF");
            Field(fkDigits, "B20c", "AAMM", 4, 4, 1, nfp.AAMM);
            if (!CheckYearMonth(nfp.AAMM))
                Alert("B20c", "AAMM", QStringLiteral("Periodo inválido"));
            Gerador.WriteCnpjCpf(QStringLiteral("B20d"), QStringLiteral("B20e"), nfp.CNPJ_CPF, true,
                                 true);
            Field(fkText, "B20f", "IE", 1, 14, 1, nfp.IE);
            Field(fkInteger, "B20f", "mod", 2, 2, 1, nfp.mod);
            Field(fkInteger, "B20g", "serie", 1, 3, 1, nfp.serie);
            Field(fkInteger, "B20h", "nNF", 1, 9, 1, nfp.nNF);
            Gerador.WriteGroup(QStringLiteral("/refNFP"));
        }
        if (!ref.refCTe.isEmpty()) {
            Field(fkDigits, "B20i", "refCTe", 44, 44, 1, OnlyDigits(ref.refCTe));
            if (!CheckAccessKey(ref.refCTe))
                Invalid("B20i", "refCTe");
        }
        // The COO number is held as text, so here an empty string, not a zero, means that there is
        // no reference.
        if (!ref.refECF.nCOO.isEmpty()) {
            const TRefECF& ecf = ref.refECF;
            Gerador.WriteGroup(QStringLiteral("refECF"), QStringLiteral("BA20"));
            Field(fkText, "B20k", "mod", 2, 2, 1, EcfModelToText(ecf.mod));
            Field(fkInteger, "B20l", "nECF", 3, 3, 1, ecf.nECF);
            Field(fkInteger, "B20m", "nCOO", 6, 6, 1, ecf.nCOO);
            Gerador.WriteGroup(QStringLiteral("/refECF"));
        }
        Gerador.WriteGroup(QStringLiteral("/NFref"));
    }
    // The count is tested after the loop, so entries past 500 are written as well and the limit
    // only concerns the alert.
    LimitAlert("B12a", "NFref", refs.Count(), 500);
}

// ---- parties ---------------------------------------------------------------------------

void TNFeW::NormalizeAddressPlace(int& code, QString& name, QString& uf, int country) const {
    // A country other than 1058, and that includes 0, replaces all three place values, whatever
    // was given. This happens before the option is looked at, so it applies even when
    // municipalities are not normalised.
    if (country != 1058) {
        code = 9999999;
        name = QStringLiteral("EXTERIOR");
        uf = QStringLiteral("EX");
    }
    if (!Opcoes.NormatizarMunicipios)
        return;
    // The two lookups only fill gaps: a missing code is sought by name and state, a missing name
    // by state and code. Values already given are never replaced here. The tests on EXTERIOR and
    // 9999999 keep the foreign values set above out of the municipality file.
    if (code == 0 && name != QLatin1String("EXTERIOR"))
        code = MunicipalityCode(name, uf, Opcoes.PathArquivoMunicipios);
    if (code != 0 && code != 9999999 && name.isEmpty())
        name = MunicipalityName(uf, code, Opcoes.PathArquivoMunicipios);
}

// The address fields share their order and their consecutive ids in every
// party (C06.., E06.., F03.., G03..); the issuer's differ in a few limits.
void TNFeW::WriteAddress(char letter, int firstId, bool issuer, const AddressValues& a) {
    // The ids are worked out once and then used by position, so the Field calls below must keep
    // this order. With 'C' and 6 they run from C06 to C16 and cMun, at index 4, gets C10. With 'F'
    // and 3 they run from F03 to F13 and cMun gets F07.
    QByteArray ids[11];
    for (int k = 0; k < 11; ++k)
        ids[k] = FieldId(letter, firstId + k);
    Field(fkText, ids[0], "xLgr", 2, 60, 1, a.xLgr);
    Field(fkText, ids[1], "nro", 1, 60, 1, a.nro);
    Field(fkText, ids[2], "xCpl", 1, 60, 0, a.xCpl);
    Field(fkText, ids[3], "xBairro", issuer ? 2 : 1, 60, 1, a.xBairro);
    Field(fkInteger, ids[4], "cMun", 1, 7, 1, a.cMun);
    if (!CheckMunicipalityCode(a.cMun))
        Invalid(ids[4], "cMun");
    Field(fkText, ids[5], "xMun", 2, 60, 1, a.xMun);
    Field(fkText, ids[6], "UF", 2, 2, 1, a.UF);
    if (!CheckUF(a.UF))
        Invalid(ids[6], "UF");
    Field(fkInteger, ids[7], "CEP", 8, 8, issuer ? 1 : 0, a.CEP);
    // For the issuer the country is always written as 1058 and a.cPais is not read. Other parties
    // write their own country code, which is checked only when it is above 0.
    if (issuer) {
        Field(fkInteger, ids[8], "cPais", 4, 4, 0, 1058);
    } else {
        Field(fkInteger, ids[8], "cPais", 2, 4, 0, a.cPais);
        // CheckCountryCode does not answer with a plain yes or no: only the result 1 is accepted,
        // so the comparison must stay.
        if (a.cPais > 0 && CheckCountryCode(a.cPais) != 1)
            Invalid(ids[8], "cPais");
    }
    Field(fkText, ids[9], "xPais", issuer ? 1 : 2, 60, 0, a.xPais);
    Field(fkText, ids[10], "fone", 6, 14, 0, OnlyDigits(a.fone));
}

void TNFeW::WriteEmit() {
    const TEmit& emit = NFe.emit;
    const TenderEmit& e = emit.enderEmit;
    Gerador.WriteGroup(QStringLiteral("emit"), QStringLiteral("C01"));
    Gerador.WriteCnpjCpf(QStringLiteral("C02"), QStringLiteral("C02a"), emit.CNPJ_CPF, true, true);
    Field(fkText, "C03", "xNome", 2, 60, 1, emit.xNome);
    Field(fkText, "C04", "xFant", 1, 60, 0, emit.xFant);

    // The country is fixed at 1058 here and in the call below, so the foreign branch of
    // NormalizeAddressPlace is never taken for the issuer.
    AddressValues a{e.xLgr, e.nro, e.xCpl, e.xBairro, e.cMun, e.xMun,
                    e.UF,   e.CEP, 1058,   e.xPais,   e.fone};
    NormalizeAddressPlace(a.cMun, a.xMun, a.UF, 1058);
    Gerador.WriteGroup(QStringLiteral("enderEmit"), QStringLiteral("C05"));
    WriteAddress('C', 6, true, a);
    Gerador.WriteGroup(QStringLiteral("/enderEmit"));
    // The address opened a nested group. The remaining fields belong to emit again, so its id is
    // restored.
    Gerador.IDNivel = QStringLiteral("C01");

    // The minimum length of 0 lets an empty IE through at this point. Whether an empty one is
    // acceptable is decided by the optional check that follows.
    Field(fkText, "C17", "IE", 0, 14, 1, emit.IE == kIsento ? emit.IE : OnlyDigits(emit.IE));
    // The check is skipped for notes issued through peAvulsaFisco. It uses the state of ide.cUF,
    // not the one in the address, and an empty IE gets a different message from a wrong one.
    if (Opcoes.ValidarInscricoes() && NFe.ide.procEmi != TqvProcEmi::peAvulsaFisco) {
        if (emit.IE.isEmpty())
            Alert("C17", "IE", QStringLiteral("Nenhum valor informado"));
        else if (!CheckIE(emit.IE, UFCodeToUF(NFe.ide.cUF)))
            Invalid("C17", "IE");
    }
    Field(fkText, "C18", "IEST", 2, 14, 0, emit.IEST);
    Field(fkText, "C19", "IM", 1, 15, 0, emit.IM);
    // CNAE depends on IM: without a municipal registration it is left out, even when it is filled.
    if (!emit.IM.isEmpty())
        Field(fkText, "C20", "CNAE", 7, 7, 0, emit.CNAE);
    if (m_versao >= 2.00)
        Field(fkText, "C21", "CRT", 1, 1, 1, CrtToText(emit.CRT));
    Gerador.WriteGroup(QStringLiteral("/emit"));
}

void TNFeW::WriteAvulsa() {
    // Nothing here tests whether the avulsa data is filled. The group is written on every call, so
    // the decision lies with the caller.
    const TAvulsa& a = NFe.avulsa;
    Gerador.WriteGroup(QStringLiteral("avulsa"), QStringLiteral("D01"));
    Field(fkText, "D02", "CNPJ", 14, 14, 1, a.CNPJ);
    Field(fkText, "D03", "xOrgao", 1, 60, 1, a.xOrgao);
    Field(fkText, "D04", "matr", 1, 60, 1, a.matr);
    Field(fkText, "D05", "xAgente", 1, 60, 1, a.xAgente);
    Field(fkText, "D06", "fone", 6, 14, 0, OnlyDigits(a.fone));
    Field(fkText, "D07", "UF", 2, 2, 1, a.UF);
    if (!CheckUF(a.UF))
        Invalid("D07", "UF");
    Field(fkText, "D08", "nDAR", 1, 60, 0, a.nDAR);
    Field(fkDate, "D09", "dEmi", 10, 10, 0, a.dEmi);
    Amount("D10", "vDAR", 0, a.vDAR);
    Field(fkText, "D11", "repEmi", 1, 60, 1, a.repEmi);
    Field(fkDate, "D12", "dPag", 10, 10, 0, a.dPag);
    Gerador.WriteGroup(QStringLiteral("/avulsa"));
}

void TNFeW::WriteDest() {
    // The reference is not const because indIEDest may be overwritten further down. Writing the
    // recipient can therefore change the document in memory.
    TDest& dest = NFe.dest;
    const TenderDest& e = dest.enderDest;
    const bool nfe = NFe.ide.mod == 55;
    // Used as the occurrence of xNome: the name is mandatory for model 55 and optional for the
    // other models.
    const int nfeOccurrence = nfe ? 1 : 0;

    Gerador.WriteGroup(QStringLiteral("dest"), QStringLiteral("E01"));
    // A recipient counts as foreign when an idEstrangeiro is given or the country is set and
    // differs from 1058; a country of 0 means not given in this test. In the second case
    // idEstrangeiro may be empty, which its minimum length of 0 allows.
    if (m_versao >= 3.00 && (!dest.idEstrangeiro.isEmpty() || (e.cPais != 0 && e.cPais != 1058)))
        Field(fkText, "E03a", "idEstrangeiro", 0, 20, 1, dest.idEstrangeiro);
    else
        Gerador.WriteCnpjCpf(QStringLiteral("E02"), QStringLiteral("E03"), dest.CNPJ_CPF, nfe,
                             true);
    Field(fkText, "E04", "xNome", 2, 60, nfeOccurrence,
          NFe.ide.tpAmb == TqvTipoAmbiente::taHomologacao ? kHomologationRecipient : dest.xNome);

    // Filled only when an address is written, and then with the state after normalisation, so "EX"
    // for a foreign one. The IE check below relies on it.
    QString recipientUF;
    // Model 55 always has the address group. Other models have it only when a street is given.
    if (nfe || !e.xLgr.isEmpty()) {
        AddressValues a{e.xLgr, e.nro, e.xCpl,  e.xBairro, e.cMun, e.xMun,
                        e.UF,   e.CEP, e.cPais, e.xPais,   e.fone};
        NormalizeAddressPlace(a.cMun, a.xMun, a.UF, e.cPais);
        recipientUF = a.UF;
        Gerador.WriteGroup(QStringLiteral("enderDest"), QStringLiteral("E05"));
        WriteAddress('E', 6, false, a);
        Gerador.WriteGroup(QStringLiteral("/enderDest"));
        Gerador.IDNivel = QStringLiteral("E01");
    }

    // Layouts before 3.10 have no indIEDest field. The value is then forced to inContribuinte, so
    // that the IE condition below does not depend on what the caller left there.
    if (m_versao >= 3.10)
        Field(fkText, "E16a", "indIEDest", 1, 1, 1, IndIEDestToText(dest.indIEDest));
    else
        dest.indIEDest = TqvIndIEDest::inContribuinte;
    // An exempt recipient gets no IE element. An empty IE reaches the inner branches only in
    // layouts before 3.00, where the element is still written; from 3.00 on it is dropped.
    if (dest.indIEDest != TqvIndIEDest::inIsento && (!dest.IE.isEmpty() || m_versao < 3.00)) {
        if (dest.IE.isEmpty() || dest.IE == kIsento)
            Field(fkText, "E17", "IE", 0, 14, 1, dest.IE);
        else if (!(NFe.ide.mod == 65 && Blank(dest.IE)))
            Field(fkText, "E17", "IE", 0, 14, 1, OnlyDigits(dest.IE));
    }
    // These checks look at the document's values and not at what was written, so an IE left out
    // above because of inIsento is still checked.
    if (Opcoes.ValidarInscricoes()) {
        if (!dest.IE.isEmpty() && dest.IE != kIsento && !CheckIE(dest.IE, recipientUF))
            Invalid("E17", "IE");
        if (!dest.ISUF.isEmpty() && !CheckSuframa(dest.ISUF))
            Invalid("E18", "ISUF");
    }
    Field(fkText, "E18", "ISUF", 8, 9, 0, dest.ISUF);
    Field(fkText, "E18a", "IM", 1, 15, 0, dest.IM);
    Field(fkText, "E19", "email", 1, 60, 0, dest.email);
    Gerador.WriteGroup(QStringLiteral("/dest"));
}

// One writer serves both places, with ids derived from the letter. For 'F' these are F01 for the
// group, F02, F02a and F02b for identification and name, F03 to F13 for the address, F14 for the
// e-mail and F15 for the IE.
void TNFeW::WriteLocal(const TLocal& place, const char* group, char letter, bool normalise) {
    const QString name = QString::fromLatin1(group);
    Gerador.WriteGroup(name, QString::fromLatin1(FieldId(letter, 1)));
    Gerador.WriteCnpjCpf(QString::fromLatin1(FieldId(letter, 2)),
                         QString::fromLatin1(FieldId(letter, 2) + 'a'), place.CNPJ_CPF, true,
                         false);
    Field(fkText, FieldId(letter, 2) + 'b', "xNome", 2, 60, 0, place.xNome);
    AddressValues a{place.xLgr, place.nro, place.xCpl,  place.xBairro, place.cMun, place.xMun,
                    place.UF,   place.CEP, place.cPais, place.xPais,   place.fone};
    if (normalise)
        NormalizeAddressPlace(a.cMun, a.xMun, a.UF, NFe.emit.enderEmit.cPais);
    WriteAddress(letter, 3, false, a);
    Field(fkText, FieldId(letter, 14), "email", 1, 60, 0, place.email);
    const QByteArray ieId = FieldId(letter, 15);
    // Spaces around the word are ignored here, and the constant is written instead of the given
    // text so that they do not reach the XML. Any other IE is optional and has a minimum length of
    // 2.
    if (place.IE.trimmed() == kIsento)
        Field(fkText, ieId, "IE", 0, 14, 1, kIsento);
    else
        Field(fkText, ieId, "IE", 2, 14, 0, OnlyDigits(place.IE));
    Gerador.WriteGroup(QLatin1Char('/') + name);
}

void TNFeW::WriteRetirada() {
    WriteLocal(NFe.retirada, "retirada", 'F', true);
}

// The place values go out as given: with normalise false, a missing municipality code or name is
// not looked up.
void TNFeW::WriteEntrega() {
    WriteLocal(NFe.entrega, "entrega", 'G', false);
}

// Each entry becomes a separate autXML group holding one CNPJ or CPF. An empty list writes
// nothing.
void TNFeW::WriteAutXML() {
    const auto& list = NFe.autXML;
    for (int i = 0; i < list.Count(); ++i) {
        Gerador.WriteGroup(QStringLiteral("autXML"), QStringLiteral("G50"));
        Gerador.WriteCnpjCpf(QStringLiteral("G51"), QStringLiteral("G52"), list[i].CNPJ_CPF, true,
                             true);
        Gerador.WriteGroup(QStringLiteral("/autXML"));
    }
    LimitAlert("G50", "autXML", list.Count(), 10);
}

} // namespace qv::nfe
