#pragma once

// Tax situation fields of an item and of the service-tax totals: goods
// origin, CSOSN, ICMS CST (with its partition and repass variants), base
// modalities, exemption reason, IPI/PIS/COFINS situations and the ISSQN
// codes; plus the ICMS subgroup names the writer forms its tags from.

#include <QString>

namespace qv::nfe {

enum class TqvOrig : int {
    oeNacional,                                  // "0"
    oeEstrangeiraImportacaoDireta,               // "1"
    oeEstrangeiraAdquiridaBrasil,                // "2"
    oeNacionalConteudoImportacaoSuperior40,      // "3"
    oeNacionalProcessosBasicos,                  // "4"
    oeNacionalConteudoImportacaoInferiorIgual40, // "5"
    oeEstrangeiraImportacaoDiretaSemSimilar,     // "6"
    oeEstrangeiraAdquiridaBrasilSemSimilar,      // "7"
    oeNacionalConteudoImportacaoSuperior70,      // "8"
};

// Simples Nacional situation. The empty situation is written "0" but read
// from the empty text.
enum class TqvCsosn : int {
    csosnVazio,
    csosn101,
    csosn102,
    csosn103,
    csosn201,
    csosn202,
    csosn203,
    csosn300,
    csosn400,
    csosn500,
    csosn900,
};

// ICMS situation. The variants cstPart10, cstPart90, cstRep41, cstRep60 and
// cst91 are read from "10part", "90part", "41rep", "60rep" and "91" but
// written with their base code ("10", "90", "41", "60", "90").
enum class TqvCstIcms : int {
    cst00,
    cst10,
    cst20,
    cst30,
    cst40,
    cst41,
    cst45,
    cst50,
    cst51,
    cst60,
    cst70,
    cst80,
    cst81,
    cst90,
    cstPart10,
    cstPart90,
    cstRep41,
    cstVazio,
    cst91,
    cstSN,
    cstRep60,
};

enum class TqvModBC : int {
    dbiMargemValorAgregado,
    dbiPauta,
    dbiPrecoTabelado,
    dbiValorOperacao,
    dbiNenhum, // "0".."3" ""
};

enum class TqvModBCST : int {
    dbisPrecoTabelado,
    dbisListaNegativa,
    dbisListaPositiva,
    dbisListaNeutra,
    dbisMargemValorAgregado,
    dbisPauta,
    dbisValordaOperacao, // "0".."6"
};

enum class TqvMotDesICMS : int {
    mdiTaxi,
    mdiDeficienteFisico,
    mdiProdutorAgropecuario,
    mdiFrotistaLocadora, // "1".."4"
    mdiDiplomaticoConsular,
    mdiAmazoniaLivreComercio,
    mdiSuframa, // "5".."7"
    mdiVendaOrgaosPublicos,
    mdiOutros,
    mdiDeficienteCondutor, // "8".."10"
    mdiDeficienteNaoCondutor,
    mdiOrgaoFomento,
    mdiOlimpiadaRio2016, // "11" "12" "16"
    mdiSolicitadoFisco,  // "90"
};

enum class TqvCstIpi : int {
    ipi00,
    ipi49,
    ipi50,
    ipi99,
    ipi01,
    ipi02,
    ipi03,
    ipi04,
    ipi05,
    ipi51,
    ipi52,
    ipi53,
    ipi54,
    ipi55,
};

enum class TqvCstPis : int {
    pis01,
    pis02,
    pis03,
    pis04,
    pis05,
    pis06,
    pis07,
    pis08,
    pis09,
    pis49,
    pis50,
    pis51,
    pis52,
    pis53,
    pis54,
    pis55,
    pis56,
    pis60,
    pis61,
    pis62,
    pis63,
    pis64,
    pis65,
    pis66,
    pis67,
    pis70,
    pis71,
    pis72,
    pis73,
    pis74,
    pis75,
    pis98,
    pis99,
};

enum class TqvCstCofins : int {
    cof01,
    cof02,
    cof03,
    cof04,
    cof05,
    cof06,
    cof07,
    cof08,
    cof09,
    cof49,
    cof50,
    cof51,
    cof52,
    cof53,
    cof54,
    cof55,
    cof56,
    cof60,
    cof61,
    cof62,
    cof63,
    cof64,
    cof65,
    cof66,
    cof67,
    cof70,
    cof71,
    cof72,
    cof73,
    cof74,
    cof75,
    cof98,
    cof99,
};

enum class TqvCSitTrib : int {
    stVazio,
    stNormal,
    stRetida,
    stSubstituta,
    stIsenta
}; // "" "N" "R" "S" "I"

enum class TqvIndISS : int {
    iiExigivel,
    iiNaoIncidencia,
    iiIsencao,
    iiExportacao,
    iiImunidade,
    iiExigSuspDecisaoJudicial,
    iiExigSuspProcessoAdm, // "1".."7"
};

enum class TqvIndIncentivo : int { iiSim, iiNao }; // "1" "2"

// Special taxation regime; "0" (no regime) is the last value but the first
// pair of the table, so an unknown code reads as rtNenhum.
enum class TqvCRegTrib : int {
    rtMicroempresaMunicipal,
    rtEstimativa,
    rtSociedadeProfissionais,
    rtCooperativa,
    rtMEI,
    rtMEEPP,
    rtNenhum, // "1".."6" "0"
};

QString OrigToText(TqvOrig value);
TqvOrig TextToOrig(bool& ok, const QString& text);
QString CsosnToText(TqvCsosn value);
TqvCsosn TextToCsosn(bool& ok, const QString& text);
QString CstIcmsToText(TqvCstIcms value);
TqvCstIcms TextToCstIcms(bool& ok, const QString& text);
QString ModBCToText(TqvModBC value);
TqvModBC TextToModBC(bool& ok, const QString& text);
QString ModBCSTToText(TqvModBCST value);
TqvModBCST TextToModBCST(bool& ok, const QString& text);
QString MotDesICMSToText(TqvMotDesICMS value);
TqvMotDesICMS TextToMotDesICMS(bool& ok, const QString& text);
QString CstIpiToText(TqvCstIpi value);
TqvCstIpi TextToCstIpi(bool& ok, const QString& text);
QString CstPisToText(TqvCstPis value);
TqvCstPis TextToCstPis(bool& ok, const QString& text);
QString CstCofinsToText(TqvCstCofins value);
TqvCstCofins TextToCstCofins(bool& ok, const QString& text);
QString CSitTribToText(TqvCSitTrib value);
TqvCSitTrib TextToCSitTrib(bool& ok, const QString& text);
QString IndISSToText(TqvIndISS value);
TqvIndISS TextToIndISS(bool& ok, const QString& text);
QString IndIncentivoToText(TqvIndIncentivo value);
TqvIndIncentivo TextToIndIncentivo(bool& ok, const QString& text);
QString CRegTribToText(TqvCRegTrib value);
TqvCRegTrib TextToCRegTrib(bool& ok, const QString& text);

// Suffix of the subgroup tag "ICMSSN" for the CSOSN ("102" for 102, 103, 300
// and 400); empty for the empty situation.
QString CsosnToIcmsSnGroup(TqvCsosn value);
// Suffix of the subgroup identifier after "N" for the CSOSN ("10c" .. "10h").
QString CsosnToGroupId(TqvCsosn value);
// Suffix of the subgroup identifier after "N" for the CST ("02" .. "12",
// "10a", "10b"); empty for 45, the empty situation, 91 and SN.
QString CstIcmsToGroupId(TqvCstIcms value);

} // namespace qv::nfe
