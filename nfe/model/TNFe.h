/*
 * Holds one fiscal document as a tree of plain value objects: the root, TNFe, contains its groups
 * directly, and repeated groups sit in TCollection lists. TNFeR takes a TNFe by reference, cuts
 * the XML group by group and writes the matching members, leaving a group the XML lacks mostly as
 * it was. Optional groups therefore exist as objects even when unused, and only blank or zero
 * fields show it. The version in infNFe decides which fields are read. Nothing here ties one field
 * to another, so totals, codes and dates agree only when the code filling them sees to it.
 */
#pragma once

// The NF-e / NFC-e document held in memory, group by group as the layout-4.00
// XML arranges it. Groups are named by their XML tags, fields by their tags;
// the model does no checking and no formatting. Coded fields hold the
// enumerations of the code tables, amounts and rates are Fixed4, date-times
// are QDateTime (a null one means "not set").

#include "nfe/model/DocumentFieldCodes.h"
#include "nfe/model/Fixed4.h"
#include "nfe/model/NFeCodes.h"
#include "nfe/model/TCollection.h"
#include "nfe/model/TProcNFe.h"
#include "nfe/model/TSignature.h"
#include "nfe/model/TaxSituationCodes.h"

#include <QDateTime>
#include <QString>

namespace qv::nfe {

class TInfNFe {
public:
    QString Id;
    // Kept as it was set, so 0 still shows that no version was given; TNFeR branches on GetVersao
    // instead, which turns 0 or a negative value into 2.00 and passes 3.10 through.
    double versao = 0;

    // The layout version: versao when above 0, else 2.00.
    double GetVersao() const;
    // 'versao="4.00"': the version with two decimals, 2.00 when not above 0.
    QString VersaoAttribute() const;
};

// ---- identification -------------------------------------------------------

class TRefNF {
public:
    int cUF = 0;
    // Text, because year and month are four digits and a leading zero has to survive: 0905 as a
    // number would become 905.
    QString AAMM;
    QString CNPJ;
    int mod = 0;
    int serie = 0;
    int nNF = 0;
};

class TRefNFP {
public:
    int cUF = 0;
    QString AAMM;
    QString CNPJ_CPF;
    QString IE;
    // Text here but a number in TRefNF; TNFeR reads it as an integer and turns it back into text,
    // so 04 is stored as 4.
    QString mod;
    int serie = 0;
    int nNF = 0;
};

class TRefECF {
public:
    TqvModECF mod{};
    QString nECF;
    QString nCOO;
};

// One referenced document. The forms lie side by side and no field says which applies: TNFeR fills
// refNF and refNFP only when their element has content, so code using the model tests for the
// non-blank one.
class TNFrefCollectionItem {
public:
    QString refNFe;
    QString refCTe;
    TRefNF refNF;
    TRefECF refECF;
    TRefNFP refNFP;
};
using TNFrefCollection = TCollection<TNFrefCollectionItem>;

class TIde {
public:
    int cUF = 0;
    // TNFeR stores -2 for a code that reads as 0, so a negative value here is a marker and not a
    // code to be printed.
    int cNF = 0;
    QString natOp;
    TqvIndPag indPag{};
    int mod = 0;
    int serie = 0;
    int nNF = 0;
    // From layout 3.00 on this is a full date-time; for older layouts TNFeR fills it from a plain
    // date, with the time at midnight. The same holds for dhSaiEnt.
    QDateTime dhEmi;
    QDateTime dhSaiEnt;
    // Only the time part counts: before layout 3.00 the departure time comes in its own element
    // and is put on ZeroDate. It stays null when absent, which keeps a departure at 00:00:00
    // distinct from none given.
    QDateTime hSaiEnt;
    TqvTpNF tpNF{};
    TqvIdDest idDest{};
    int cMunFG = 0;
    TNFrefCollection NFref;
    TqvTipoImpressao tpImp{};
    TqvTipoEmissao tpEmis{};
    int cDV = 0;
    TqvTipoAmbiente tpAmb{};
    TqvFinNFe finNFe{};
    TqvIndFinal indFinal{};
    TqvIndPres indPres{};
    TqvIndIntermed indIntermed{};
    TqvProcEmi procEmi{};
    QString verProc;
    QDateTime dhCont;
    QString xJust;
};

// ---- parties ----------------------------------------------------------------

// Address of the issuer and of the recipient.
class TEndereco {
public:
    QString xLgr;
    QString nro;
    QString xCpl;
    QString xBairro;
    int cMun = 0;
    QString xMun;
    QString UF;
    // A number, so leading zeros are gone: postal code 01000000 is held as 1000000 and needs
    // padding to eight digits when written.
    int CEP = 0;
    // Brazil is preset in both code and name, so a domestic address needs neither; change the two
    // together, as nothing here compares them.
    int cPais = 1058;
    QString xPais = QStringLiteral("BRASIL");
    QString fone;
};
class TenderEmit : public TEndereco {};
class TenderDest : public TEndereco {};

class TEmit {
public:
    QString CNPJ_CPF;
    QString xNome;
    QString xFant;
    TenderEmit enderEmit;
    QString IE;
    QString IEST;
    QString IM;
    QString CNAE;
    TqvCrt CRT = TqvCrt::crtRegimeNormal;
};

class TAvulsa {
public:
    QString CNPJ;
    QString xOrgao;
    QString matr;
    QString xAgente;
    QString fone;
    QString UF;
    QString nDAR;
    QDateTime dEmi;
    Fixed4 vDAR;
    QString repEmi;
    QDateTime dPag;
};

class TDest {
public:
    QString CNPJ_CPF;
    QString idEstrangeiro;
    QString xNome;
    TenderDest enderDest;
    // Also set when the XML has no dest group at all: TNFeR then stores inNaoContribuinte, so this
    // field may be meaningful while the rest of the recipient is blank.
    TqvIndIEDest indIEDest{};
    QString IE;
    QString ISUF;
    QString IM;
    QString email;
};

// Pickup and delivery places share their fields.
class TLocal {
public:
    QString CNPJ_CPF;
    QString xNome;
    QString xLgr;
    QString nro;
    QString xCpl;
    QString xBairro;
    int cMun = 0;
    QString xMun;
    QString UF;
    int CEP = 0;
    // No Brazilian default here, unlike TEndereco: 0 and a blank xPais mean that the country was
    // not given.
    int cPais = 0;
    QString xPais;
    QString fone;
    QString email;
    QString IE;
};
class TRetirada : public TLocal {};
class TEntrega : public TLocal {};

class TautXMLCollectionItem {
public:
    QString CNPJ_CPF;
};

// ---- items -------------------------------------------------------------------

class TAdiCollectionItem {
public:
    int nAdicao = 0;
    int nSeqAdic = 0;
    QString cFabricante;
    Fixed4 vDescDI;
    QString nDraw;
};

class TDICollectionItem {
public:
    QString nDI;
    QDateTime dDI;
    QString xLocDesemb;
    QString UFDesemb;
    QDateTime dDesemb;
    TqvTpViaTransp tpViaTransp{};
    Fixed4 vAFRMM;
    TqvTpIntermedio tpIntermedio{};
    QString CNPJ;
    QString UFTerceiro;
    QString cExportador;
    TCollection<TAdiCollectionItem> adi;
};

class TNVECollectionItem {
public:
    QString NVE;
};

class TdetExportCollectionItem {
public:
    QString nDraw;
    QString nRE;
    QString chNFe;
    Fixed4 qExport;
};

class TRastroCollectionItem {
public:
    QString nLote;
    Fixed4 qLote;
    QDateTime dFab;
    QDateTime dVal;
    QString cAgreg;
};

class TveicProd {
public:
    TqvTpOp tpOp{};
    QString chassi;
    QString cCor;
    QString xCor;
    QString pot;
    QString cilin;
    QString pesoL;
    QString pesoB;
    QString nSerie;
    QString tpComb;
    QString nMotor;
    QString CMT;
    QString dist;
    int anoMod = 0;
    int anoFab = 0;
    QString tpPint;
    int tpVeic = 0;
    int espVeic = 0;
    QString VIN;
    TqvCondVeic condVeic{};
    QString cMod;
    QString cCorDENATRAN;
    int lota = 0;
    int tpRest = 0;
};

class TmedCollectionItem {
public:
    QString cProdANVISA;
    QString xMotivoIsencao;
    QString nLote;
    Fixed4 qLote;
    QDateTime dFab;
    QDateTime dVal;
    Fixed4 vPMC;
};

class TarmaCollectionItem {
public:
    TqvTpArma tpArma{};
    QString nSerie;
    QString nCano;
    QString descr;
};

class TCIDE {
public:
    Fixed4 qBCProd;
    Fixed4 vAliqProd;
    Fixed4 vCIDE;
};

class Tencerrante {
public:
    int nBico = 0;
    int nBomba = 0;
    int nTanque = 0;
    Fixed4 vEncIni;
    Fixed4 vEncFin;
};

class TICMSComb {
public:
    Fixed4 vBCICMS;
    Fixed4 vICMS;
    Fixed4 vBCICMSST;
    Fixed4 vICMSST;
};

class TICMSInter {
public:
    Fixed4 vBCICMSSTDest;
    Fixed4 vICMSSTDest;
};

class TICMSCons {
public:
    Fixed4 vBCICMSSTCons;
    Fixed4 vICMSSTCons;
    QString UFCons;
};

class TComb {
public:
    int cProdANP = 0;
    Fixed4 pMixGN;
    QString descANP;
    Fixed4 pGLP;
    Fixed4 pGNn;
    Fixed4 pGNi;
    Fixed4 vPart;
    QString CODIF;
    Fixed4 qTemp;
    QString UFCons;
    TCIDE CIDE;
    TICMSComb ICMSComb;
    TICMSInter ICMSInter;
    TICMSCons ICMSCons;
    Tencerrante encerrante;
};

class TProd {
public:
    QString cProd;
    int nItem = 0;
    QString cEAN;
    QString xProd;
    QString NCM;
    QString EXTIPI;
    QString CFOP;
    QString uCom;
    Fixed4 qCom;
    // The unit price is a double, unlike the Fixed4 quantity and total beside it, as the layout
    // allows it up to ten decimals, such as 0.0123456789. Convert on purpose when combining them.
    double vUnCom = 0;
    Fixed4 vProd;
    QString cEANTrib;
    QString uTrib;
    Fixed4 qTrib;
    double vUnTrib = 0;
    Fixed4 vFrete;
    Fixed4 vSeg;
    Fixed4 vDesc;
    Fixed4 vOutro;
    TqvIndTot indTot{};
    TCollection<TDICollectionItem> DI;
    QString xPed;
    QString nItemPed;
    TCollection<TdetExportCollectionItem> detExport;
    TCollection<TRastroCollectionItem> rastro;
    TveicProd veicProd;
    TCollection<TmedCollectionItem> med;
    TCollection<TarmaCollectionItem> arma;
    TComb comb;
    QString nRECOPI;
    QString nFCI;
    TCollection<TNVECollectionItem> NVE;
    QString CEST;
    TqvIndEscala indEscala = TqvIndEscala::iesNenhum;
    QString CNPJFab;
    QString cBenef;

    void SetCFOP(const QString& value) { CFOP = value; }
};

// ---- item taxes ----------------------------------------------------------------

class TICMS {
public:
    TqvOrig orig{};
    // One class serves the tax-situation variants of ICMS. CST and CSOSN both hold a value at all
    // times, so these two fields alone do not tell which applies; the issuer's CRT does, CSOSN
    // being for issuers in the Simples Nacional.
    TqvCstIcms CST{};
    TqvCsosn CSOSN{};
    TqvModBC modBC{};
    Fixed4 pRedBC;
    Fixed4 vBC;
    Fixed4 pICMS;
    Fixed4 vICMS;
    TqvModBCST modBCST{};
    Fixed4 pMVAST;
    Fixed4 pRedBCST;
    Fixed4 vBCST;
    Fixed4 pICMSST;
    Fixed4 vICMSST;
    QString UFST;
    Fixed4 pBCOp;
    Fixed4 vBCSTRet;
    Fixed4 vICMSSTRet;
    TqvMotDesICMS motDesICMS{};
    Fixed4 pCredSN;
    Fixed4 vCredICMSSN;
    Fixed4 vBCSTDest;
    Fixed4 vICMSSTDest;
    Fixed4 vICMSDeson;
    Fixed4 vICMSOp;
    Fixed4 pDif;
    Fixed4 vICMSDif;
    Fixed4 vBCFCP;
    Fixed4 pFCP;
    Fixed4 vFCP;
    Fixed4 vBCFCPST;
    Fixed4 pFCPST;
    Fixed4 vFCPST;
    Fixed4 vBCFCPSTRet;
    Fixed4 pFCPSTRet;
    Fixed4 vFCPSTRet;
    Fixed4 pST;
    Fixed4 pRedBCEfet;
    Fixed4 vBCEfet;
    Fixed4 pICMSEfet;
    Fixed4 vICMSEfet;
    Fixed4 vICMSSubstituto;
};

class TIPI {
public:
    QString clEnq;
    QString CNPJProd;
    QString cSelo;
    int qSelo = 0;
    QString cEnq;
    TqvCstIpi CST{};
    Fixed4 vBC;
    Fixed4 qUnid;
    Fixed4 vUnid;
    Fixed4 pIPI;
    Fixed4 vIPI;
};

class TII {
public:
    Fixed4 vBC;
    Fixed4 vDespAdu;
    Fixed4 vII;
    Fixed4 vIOF;
};

// Two ways of charging share the class: a percentage, where vBC 1000.00 and pPIS 1.65 give vPIS
// 16.50, or an amount per unit, where qBCProd 200 and vAliqProd 0.05 give 10.00. The model
// computes neither.
class TPIS {
public:
    TqvCstPis CST{};
    Fixed4 vBC;
    Fixed4 pPIS;
    Fixed4 vPIS;
    Fixed4 qBCProd;
    Fixed4 vAliqProd;
};

class TPISST {
public:
    Fixed4 vBC;
    Fixed4 pPIS;
    Fixed4 qBCProd;
    Fixed4 vAliqProd;
    Fixed4 vPIS;
};

class TCOFINS {
public:
    TqvCstCofins CST{};
    Fixed4 vBC;
    Fixed4 pCOFINS;
    Fixed4 vCOFINS;
    Fixed4 vAliqProd;
    Fixed4 qBCProd;
};

class TCOFINSST {
public:
    Fixed4 vBC;
    Fixed4 pCOFINS;
    Fixed4 qBCProd;
    Fixed4 vAliqProd;
    Fixed4 vCOFINS;
};

class TISSQN {
public:
    Fixed4 vBC;
    Fixed4 vAliq;
    Fixed4 vISSQN;
    int cMunFG = 0;
    QString cListServ;
    TqvCSitTrib cSitTrib{};
    Fixed4 vDeducao;
    Fixed4 vOutro;
    Fixed4 vDescIncond;
    Fixed4 vDescCond;
    Fixed4 vISSRet;
    TqvIndISS indISS{};
    QString cServico;
    int cMun = 0;
    int cPais = 0;
    QString nProcesso;
    TqvIndIncentivo indIncentivo{};
};

// Split of the interstate ICMS difference on sales to final consumers: at 18% in the destination
// state and 12% interstate, 6% of the base is shared by vICMSUFDest and vICMSUFRemet according to
// pICMSInterPart.
class TICMSUFDest {
public:
    Fixed4 vBCUFDest;
    Fixed4 vBCFCPUFDest;
    Fixed4 pFCPUFDest;
    Fixed4 pICMSUFDest;
    Fixed4 pICMSInter;
    Fixed4 pICMSInterPart;
    Fixed4 vFCPUFDest;
    Fixed4 vICMSUFDest;
    Fixed4 vICMSUFRemet;
};

// Each tax has its object in every item, used or not. ISSQN, the municipal service tax, replaces
// ICMS on service items, so code writing the XML has to choose a group instead of emitting all.
class TImposto {
public:
    Fixed4 vTotTrib;
    TICMS ICMS;
    TIPI IPI;
    TII II;
    TPIS PIS;
    TPISST PISST;
    TCOFINS COFINS;
    TCOFINSST COFINSST;
    TISSQN ISSQN;
    TICMSUFDest ICMSUFDest;
};

class TDetCollectionItem {
public:
    TProd prod;
    TImposto imposto;
    Fixed4 pDevol;
    Fixed4 vIPIDevol;
    QString infAdProd;
};

// ---- totals ----------------------------------------------------------------------

class TICMSTot {
public:
    Fixed4 vBC;
    Fixed4 vICMS;
    Fixed4 vICMSDeson;
    Fixed4 vFCPUFDest;
    Fixed4 vICMSUFDest;
    Fixed4 vICMSUFRemet;
    Fixed4 vFCP;
    Fixed4 vBCST;
    Fixed4 vST;
    Fixed4 vFCPST;
    Fixed4 vFCPSTRet;
    Fixed4 vProd;
    Fixed4 vFrete;
    Fixed4 vSeg;
    Fixed4 vDesc;
    Fixed4 vII;
    Fixed4 vIPI;
    Fixed4 vIPIDevol;
    Fixed4 vPIS;
    Fixed4 vCOFINS;
    Fixed4 vOutro;
    Fixed4 vNF;
    Fixed4 vTotTrib;
};

class TISSQNtot {
public:
    Fixed4 vServ;
    Fixed4 vBC;
    Fixed4 vISS;
    Fixed4 vPIS;
    Fixed4 vCOFINS;
    // TNFeR reads this field and those below it only from layout 3.00 on; for older documents they
    // keep their initial values.
    QDateTime dCompet;
    Fixed4 vDeducao;
    Fixed4 vOutro;
    Fixed4 vDescIncond;
    Fixed4 vDescCond;
    Fixed4 vISSRet;
    TqvCRegTrib cRegTrib{};
};

class TretTrib {
public:
    Fixed4 vRetPIS;
    Fixed4 vRetCOFINS;
    Fixed4 vRetCSLL;
    Fixed4 vBCIRRF;
    Fixed4 vIRRF;
    Fixed4 vBCRetPrev;
    Fixed4 vRetPrev;
};

class TTotal {
public:
    TICMSTot ICMSTot;
    TISSQNtot ISSQNtot;
    TretTrib retTrib;
};

// ---- transport, billing, payment -------------------------------------------------

class TTransporta {
public:
    QString CNPJ_CPF;
    QString xNome;
    QString IE;
    QString xEnder;
    QString xMun;
    QString UF;
};

class TretTransp {
public:
    Fixed4 vServ;
    Fixed4 vBCRet;
    Fixed4 pICMSRet;
    Fixed4 vICMSRet;
    QString CFOP;
    int cMunFG = 0;
};

// A vehicle of the transport: the tractor and each trailer.
class TVeiculo {
public:
    QString placa;
    QString UF;
    QString RNTC;
};
class TveicTransp : public TVeiculo {};
class TreboqueCollectionItem : public TVeiculo {};

class TLacresCollectionItem {
public:
    QString nLacre;
};

class TVolCollectionItem {
public:
    int qVol = 0;
    QString esp;
    QString marca;
    QString nVol;
    Fixed4 pesoL;
    Fixed4 pesoB;
    TCollection<TLacresCollectionItem> lacres;
};

class TTransp {
public:
    TqvModFrete modFrete{};
    TTransporta transporta;
    TretTransp retTransp;
    TveicTransp veicTransp;
    TCollection<TVolCollectionItem> vol;
    TCollection<TreboqueCollectionItem> reboque;
    QString vagao;
    QString balsa;
};

class TFat {
public:
    QString nFat;
    Fixed4 vOrig;
    Fixed4 vDesc;
    Fixed4 vLiq;
};

class TDupCollectionItem {
public:
    QString nDup;
    QDateTime dVenc;
    Fixed4 vDup;
};

class TCobr {
public:
    TFat fat;
    TCollection<TDupCollectionItem> dup;
};

class TpagCollectionItem {
public:
    TqvTPag tPag{};
    QString xPag;
    Fixed4 vPag;
    TqvTpIntegra tpIntegra{};
    QString CNPJ;
    TqvTBand tBand{};
    QString cAut;
    TqvIndPag indPag = TqvIndPag::ipNenhum;
};

// A list with one extra value: the change given back belongs to the payment as a whole, not to a
// single entry. TNFeR sets it only from layout 4.00 on.
class TpagCollection : public TCollection<TpagCollectionItem> {
public:
    Fixed4 vTroco;
};

class TinfIntermed {
public:
    QString CNPJ;
    QString idCadIntTran;
};

// ---- closing groups ------------------------------------------------------------------

// A free observation of the taxpayer or of the tax office.
class TObservacao {
public:
    QString xCampo;
    QString xTexto;
};
class TobsContCollectionItem : public TObservacao {};
class TobsFiscoCollectionItem : public TObservacao {};

class TprocRefCollectionItem {
public:
    QString nProc;
    TqvIndProc indProc{};
};

class TInfAdic {
public:
    QString infAdFisco;
    QString infCpl;
    TCollection<TobsContCollectionItem> obsCont;
    TCollection<TobsFiscoCollectionItem> obsFisco;
    TCollection<TprocRefCollectionItem> procRef;
};

class TExporta {
public:
    QString UFEmbarq;
    QString xLocEmbarq;
    QString UFSaidaPais;
    QString xLocExporta;
    QString xLocDespacho;
};

class TCompra {
public:
    QString xNEmp;
    QString xPed;
    QString xCont;
};

class TForDiaCollectionItem {
public:
    int dia = 0;
    Fixed4 qtde;
};

class TDeducCollectionItem {
public:
    QString xDed;
    Fixed4 vDed;
};

class TCana {
public:
    QString safra;
    QString ref;
    TCollection<TForDiaCollectionItem> forDia;
    // The three totals are double, read without passing through Fixed4, unlike the daily qtde and
    // the amounts below.
    double qTotMes = 0;
    double qTotAnt = 0;
    double qTotGer = 0;
    TCollection<TDeducCollectionItem> deduc;
    Fixed4 vFor;
    Fixed4 vTotDed;
    Fixed4 vLiqFor;
};

class TinfNFeSupl {
public:
    // Holds plain text: TNFeR has already undone CDATA sections and entities, so code writing it
    // to XML has to escape it again.
    QString qrCode;
    QString urlChave;
};

class TinfRespTec {
public:
    QString CNPJ;
    QString xContato;
    QString email;
    QString fone;
    int idCSRT = 0;
    QString hashCSRT;
};

// ---- the document ------------------------------------------------------------------------

class TNFe {
public:
    TNFe() = default;
    // One document is one object: with copying deleted, no move constructor is generated either,
    // so TNFe is passed by reference. TNFeR keeps such a reference and writes through it, which
    // means the object must stay alive as long as its reader is in use.
    TNFe(const TNFe&) = delete;
    TNFe& operator=(const TNFe&) = delete;

    TInfNFe infNFe;
    TIde ide;
    TEmit emit;
    TAvulsa avulsa;
    TDest dest;
    TRetirada retirada;
    TEntrega entrega;
    TCollection<TDetCollectionItem> det;
    TTotal total;
    TTransp transp;
    TCobr cobr;
    TpagCollection pag;
    TinfIntermed infIntermed;
    TInfAdic infAdic;
    TExporta exporta;
    TCompra compra;
    TCana cana;
    TSignature Signature;
    // The authorisation answer of the tax office, filled from protNFe; a document not yet
    // authorised leaves it as it was.
    TProcNFe procNFe;
    TCollection<TautXMLCollectionItem> autXML;
    TinfNFeSupl infNFeSupl;
    TinfRespTec infRespTec;
};

} // namespace qv::nfe
