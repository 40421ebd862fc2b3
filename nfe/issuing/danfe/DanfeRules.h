#pragma once

#include "nfe/model/Fixed4.h"
#include "nfe/model/NFeCodes.h"
#include "platform/report/ReportFont.h"

#include <QString>

#include <functional>

namespace qv {
class ReportContext;
}

namespace qv::nfe {

class TNFe;
class TQvNFeDANFeRL;
class TVolCollectionItem;

// The rules the portrait and the landscape DANFE share: what the status of
// a note prints, the identification and contingency texts of the key box,
// the texts of an item row and the split of the additional data.

// The note's status: the text of the key box, whether the protocol caption
// and value print, and the stamp over the items (empty: none).
struct DanfeStatus {
    QString texto;
    bool textoVisivel = true;
    bool protocoloVisivel = true;
    QString carimbo;
};
DanfeStatus StatusDaNota(const TNFe& nfe, const TQvNFeDANFeRL& printer);

// A note whose use the authority denied, as every printout states it, so
// that none of them reads as an authorised note: "USO DENEGADO - " and the
// status, then " - " and the reason when `comMotivo`; empty for any other
// note.
QString TextoUsoDenegado(const TNFe& nfe, bool comMotivo = true);
// The caption of the protocol of a denied note.
inline const QString kProtocoloDenegacao = QStringLiteral("Protocolo de Denegação de Uso");

// The key box and the contingency notice.
struct DanfeIdentificacao {
    QString chave;          // digits of the access key
    QString chaveFormatada; // in groups of four
    QString tituloProtocolo = QStringLiteral("PROTOCOLO DE AUTORIZAÇÃO DE USO");
    QString protocolo;
    QString codigoContingencia; // the second barcode's 36 digits; empty: none
    bool avisoContingencia = false;
    QString textoAviso;
    QString entradaContingencia; // the line under the notice
    bool consulta1 = false;      // "Consulta de autenticidade ..."
    bool consulta2 = false;      // the portal's address
    bool consulta3 = false;      // "ou no site da Sefaz Autorizadora"
};
DanfeIdentificacao IdentificacaoDaNota(const TNFe& nfe, const TQvNFeDANFeRL& printer);

// The national NF-e portal's address of the consultation line.
QString EnderecoPortalNFe();

// The texts of one item row.
struct DanfeItem {
    QString codigo;
    QString ean;
    QString descricao;
    QString infAdicional; // its own line, empty when it has none
    QString ncm;
    QString cst;
    QString cfop;
    QString unidade;
    QString quantidade;
    QString valorUnitario;
    QString total;
    QString desconto;
    QString bcIcms;
    QString vIcms;
    QString bcIcmsSt;
    QString vIcmsSt;
    QString vIpi;
    QString pIcms;
    QString pIpi;
};
// `totalLiquido` is the printer's ImprimeTotalLiquido as this print reads
// it (off when the discount prints as a percentage). The portrait prints
// the code of CodigoDoItem and no CST for a service item; the landscape the
// product code (the GTIN has a column of its own) and every CST.
DanfeItem TextosDoItem(const TNFe& nfe, const TQvNFeDANFeRL& printer, int index, bool totalLiquido,
                       bool paisagem = false);
// The texts of the item row being printed (column "i" of the rows), built
// once per row.
using DanfeItemDaLinha = std::function<const DanfeItem&(const ReportContext&)>;
DanfeItemDaLinha TextosDaLinha(const TNFe& nfe, const TQvNFeDANFeRL& printer, bool totalLiquido,
                               bool paisagem);

// Whether this print shows the item total net of the discount: a discount
// printed as a percentage turns it off for the print.
bool TotalLiquidoDaImpressao(const TQvNFeDANFeRL& printer);

// The additional data cut at a blank or line break so that the first part
// fits `heightMm` of a memo `widthMm` wide; the rest follows the cut. Line
// breaks are "\n".
struct DanfeDivisao {
    QString texto;
    QString continuacao;
    bool continua = false;
};
DanfeDivisao DividirDadosAdicionais(const QString& text, const ReportFont& font, double widthMm,
                                    double heightMm);

// Shared texts of the layouts.
QString Money(Fixed4 value);
TqvVersaoDF VersaoDoLayout(const TNFe& nfe);
// xLgr, ", " + nro (unless "0"), and the separator + xCpl when there is one.
QString EnderecoCurto(const QString& xLgr, const QString& nro, const QString& xCpl,
                      const QString& separator);
// The emitter's address block: street, number, complement, district,
// `cep` + CEP, town and state; the telephone (and fax); site; e-mail.
QString EnderecoEmitente(const TNFe& nfe, const TQvNFeDANFeRL& printer, const QString& cep);
// The stub's summary line (empty when it is not shown).
QString ResumoCanhoto(const TNFe& nfe, const TQvNFeDANFeRL& printer);
// The text of the invoice's payment cell; false when the invoice box does
// not print. `vista` is the text of payment in cash.
bool PagamentoDaFatura(const TNFe& nfe, bool exibe, const QString& v4Text, const QString& vista,
                       QString& text);
// The six values of a volume row: quantity, kind, brand, numbering and
// the two weights.
QStringList ValoresDoVolume(const TVolCollectionItem& volume);
// Whether the ISSQN box prints.
bool ExibeISSQN(const TNFe& nfe, const TQvNFeDANFeRL& printer);
// The complementary text with "\n" line breaks, split for a box of
// `widthMm` x `heightMm` unless it grows.
DanfeDivisao InformacoesDaNota(const TNFe& nfe, const TQvNFeDANFeRL& printer,
                               const ReportFont& font, double widthMm, double heightMm);

} // namespace qv::nfe
