/*
 * Fills a note's document from the texts of the issuing fields and the items read from the
 * database, and checks that its values agree. The document itself carries the state between steps,
 * so order matters: the note is appended first, the items write the product and discount sums, the
 * totals step derives the note's value from them, and the payment check compares against that
 * value. The same item valuation also serves the declared lists and the products total, which need
 * no note. Bad input and disagreeing values leave by exception, with a message meant for the
 * clerk.
 */
#include "nfe/issuing/NoteParts.h"
#include "nfe/issuing/IssuedItems.h"
#include "nfe/issuing/NoteIcms.h"
#include "nfe/model/AccessKey.h"
#include "nfe/model/StateCodes.h"
#include "nfe/model/TNFe.h"
#include "nfe/services/component/NotaFiscal.h"
#include "nfe/services/component/TQvNFe.h"
#include "platform/core/AppError.h"
#include "platform/core/ConversionError.h"
#include "platform/locale/DateText.h"
#include "platform/locale/NumberFormat.h"
#include "routines/AmountBounds.h"

#include <QStringList>

namespace qv::nfe {
namespace {

// The texts of one party's address edits.
struct AddressTexts {
    // Holds references, so it must not outlive the strings it is built from. The two callers fill
    // it by position: a changed order here would silently swap address parts, since they are all
    // texts.
    const QString &fone, &cep, &lgr, &nro, &cpl, &bairro, &codCidade, &cidade, &uf;
};

// A blank CEP or city code becomes 0, but one with other characters, such as "12345-678", raises
// the conversion error. The country is fixed to Brazil.
void fillAddress(TEndereco& a, const AddressTexts& t) {
    a.fone = t.fone;
    a.CEP = NoteParts::integerOrZero(t.cep);
    a.xLgr = t.lgr;
    a.nro = t.nro;
    a.xCpl = t.cpl;
    a.xBairro = t.bairro;
    a.cMun = NoteParts::integerOrZero(t.codCidade);
    a.xMun = t.cidade;
    a.UF = t.uf;
    a.cPais = 1058;
    a.xPais = QStringLiteral("BRASIL");
}

// An amount to the cent, as the note writes it.
Fixed4 cents(double value) {
    // Item values and typed amounts both pass through here, so the later comparisons can test
    // exact equality without stray fractions of a cent.
    return Fixed4(RoundHalfAway(value, 2));
}

QString money(Fixed4 value) {
    return FormatMoney(value.ToDouble());
}

// In both branches of valueOf, vProd less vDesc equals the item's total in cents, and vDesc is
// never negative.
struct ItemValue {
    Fixed4 vProd, vDesc;
};

// What an item is worth and its discount (see fillItems).
ItemValue valueOf(const IssuedItem& item, bool unitOfTotal) {
    const Fixed4 value = cents(item.vlrTotal);
    const Fixed4 gross = cents(item.qtd * item.vlrUnit);
    // With 3 units at 10.00 and a total of 27.00, the gross 30.00 exceeds the value, giving vProd
    // 30.00 and vDesc 3.00. With a total of 33.00 there is no discount to show, and vProd is
    // 33.00. When the unit price is derived from the total, the discount is already inside it.
    if (unitOfTotal || gross <= value)
        return {value, Fixed4()};
    // Quantity times price, less the discount the movements carry.
    return {gross, gross - value};
}

} // namespace

// Empty text, other characters and a number too large for an int all raise the error, which quotes
// the text as typed, before trimming.
int NoteParts::integerOf(const QString& text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        throw ConversionError::notAnInteger(text);
    return value;
}

// Only blank text is forgiven; anything else must be a whole number.
int NoteParts::integerOrZero(const QString& text) {
    return text.trimmed().isEmpty() ? 0 : integerOf(text);
}

QDate NoteParts::dateOf(const QString& text) {
    const QDate date = DateOfText(text.trimmed());
    if (!date.isValid())
        throw ConversionError::notADate(text);
    return date;
}

// The returned reference is to a note held by the component's collection, so it is usable only
// while that note stays there.
NotaFiscal& NoteParts::appendNote(TQvNFe& component, const IssuingFields& f,
                                  const BuildOptions& options) {
    const int mod = integerOf(f.edModelo);
    const int serie = integerOf(f.edSerie);
    const int nNF = integerOf(f.edNota);
    // Appended after the three numbers are parsed, so a bad model, series or number raises before
    // the collection gains a half-filled note.
    NotaFiscal& note = component.NotasFiscais.AppendNote();
    TNFe& n = note.Document;
    n.infNFe.versao = 4.0;
    n.ide.mod = mod;
    n.ide.serie = serie;
    n.ide.nNF = nNF;
    // A function given in the options replaces the generated code; both receive the note's number.
    n.ide.cNF = options.numericCode ? options.numericCode(nNF) : NewNumericCode(nNF);
    n.ide.natOp = f.edNatureza;
    n.ide.tpAmb = component.Configuracoes().WebServices().Ambiente;
    // A starting value: a build with another purpose has to set it after this call.
    n.ide.finNFe = TqvFinNFe::finNormal;
    return note;
}

void NoteParts::fillIssuer(TNFe& n, const IssuingFields& f) {
    n.ide.cUF = UFToCUF(f.edtEmitUF);
    n.ide.cMunFG = integerOrZero(f.edtEmitCodCidade);
    TEmit& e = n.emit;
    e.CNPJ_CPF = f.edtEmitCNPJ;
    e.IE = f.edtEmitIE;
    e.xNome = f.edtEmitRazao;
    e.xFant = f.edtEmitFantasia;
    // Index 0 is the normal regime and 2 the excess of revenue; any other value, including one for
    // no selection, ends as Simples Nacional.
    e.CRT = f.rbCRT == 0   ? TqvCrt::crtRegimeNormal
            : f.rbCRT == 2 ? TqvCrt::crtSimplesExcessoReceita
                           : TqvCrt::crtSimplesNacional;
    fillAddress(e.enderEmit,
                {f.edtEmitFone, f.edtEmitCEP, f.edtEmitLogradouro, f.edtEmitNumero, f.edtEmitComp,
                 f.edtEmitBairro, f.edtEmitCodCidade, f.edtEmitCidade, f.edtEmitUF});
}

void NoteParts::fillRecipientAddress(TEndereco& a, const IssuingFields& f) {
    fillAddress(a,
                {f.edtDestFone, f.edtDestCEP, f.edtDestLogradouro, f.edtDestNumero, f.edtDestComp,
                 f.edtDestBairro, f.edtDestCodCidade, f.edtDestCidade, f.edtDestUF});
}

// Adds one detail line per issued item and writes the sums of the header except vNF, which
// fillTotals derives. With unitOfTotal the unit price is the total divided by the quantity and no
// discount is written; otherwise the price is the item's own and a discount may appear.
void NoteParts::fillItems(Connection& connection, TNFe& n, const IssuingFields& f, bool unitOfTotal,
                          bool withIpi) {
    const std::vector<IssuedItem> items =
        ReadIssuedItems(connection, f.lbvenda, f.lbtipo, f.favorecido);
    // Only items of a value go into a note: a document with none would be
    // refused by the authority's schema in its own terms.
    if (items.empty())
        throw AppError(QStringLiteral("O documento %1 não tem item de valor acima de zero, e a "
                                      "nota leva só itens com valor: nada foi montado nem "
                                      "enviado.")
                           .arg(f.lbvenda));
    // Computed for the whole list before the loop, so the lines and the header take their ICMS
    // from one result.
    const NoteIcms icms = NoteIcms::of(items, f);
    bool ok = false;
    const TqvCstPis pis = TextToCstPis(ok, QStringLiteral("99"));
    const TqvCstCofins cofins = TextToCstCofins(ok, QStringLiteral("99"));
    const TqvCstIpi ipi = TextToCstIpi(ok, QStringLiteral("99"));
    Fixed4 vProd, vDesc;
    int number = 0;
    for (const IssuedItem& item : items) {
        // The unit price below divides by the quantity in this mode, so zero must stop here.
        if (unitOfTotal && item.qtd == 0.0)
            throw AppError(QStringLiteral("Quantidade zero no produto %1: a nota não pode ser "
                                          "montada.")
                               .arg(item.produto));
        TDetCollectionItem& d = n.det.Add();
        TProd& p = d.prod;
        p.nItem = ++number;
        p.cProd = QString::number(item.produto);
        p.cEAN = p.cEANTrib = QStringLiteral("SEM GTIN");
        p.xProd = item.nome;
        p.NCM = item.ncm;
        p.SetCFOP(f.edCfop);
        p.uCom = p.uTrib = item.undint;
        p.qCom = p.qTrib = Fixed4(item.qtd);
        p.vUnCom = p.vUnTrib = unitOfTotal ? item.vlrTotal / item.qtd : item.vlrUnit;
        const ItemValue value = valueOf(item, unitOfTotal);
        p.vProd = value.vProd;
        p.vDesc = value.vDesc;
        // The header sums add the values already rounded per line, so they equal the sum of the
        // lines to the cent.
        vProd += p.vProd;
        vDesc += p.vDesc;
        p.indTot = TqvIndTot::itSomaTotalNFe;
        // The number was already raised for this line, so the first item, number 1, reads index 0.
        // This relies on NoteIcms::of keeping one entry per item in the same order.
        icms.items[std::size_t(number - 1)].icms.fill(d.imposto.ICMS);
        d.imposto.PIS.CST = pis;
        d.imposto.COFINS.CST = cofins;
        if (withIpi)
            d.imposto.IPI.CST = ipi;
    }
    n.total.ICMSTot.vBC = icms.vBC;
    n.total.ICMSTot.vICMS = icms.vICMS;
    n.total.ICMSTot.vProd = vProd;
    n.total.ICMSTot.vDesc = vDesc;
}

std::shared_ptr<const std::vector<IssuedItem>> NoteParts::readItems(Connection& connection,
                                                                    const QString& documento,
                                                                    const QString& tipoMov,
                                                                    std::optional<int> favorecido) {
    // The list is const behind a shared pointer, so several holders can use one reading and none
    // can alter it.
    return std::make_shared<const std::vector<IssuedItem>>(
        ReadIssuedItems(connection, documento, tipoMov, favorecido));
}

// Reads back what fillItems wrote: the product code returns from text to a number, and the value
// is net of discount.
std::vector<DeclaredItem> NoteParts::declared(const TNFe& n) {
    std::vector<DeclaredItem> items;
    for (int i = 0; i < n.det.Count(); ++i) {
        const TProd& p = n.det[i].prod;
        items.push_back({p.cProd.toInt(), p.qCom, p.vProd - p.vDesc});
    }
    return items;
}

// Gives the net values a note of these items would declare, without building one. Passing false
// for unitOfTotal does not matter here, because the net value is the same in both modes.
std::vector<DeclaredItem> NoteParts::declared(const std::vector<IssuedItem>& items) {
    std::vector<DeclaredItem> declared;
    for (const IssuedItem& item : items) {
        const ItemValue value = valueOf(item, false);
        declared.push_back({item.produto, Fixed4(item.qtd), value.vProd - value.vDesc});
    }
    return declared;
}

// Sums the values before discount, as fillItems writes them when unitOfTotal is false: the item of
// 3 at 10.00 sold for 27.00 counts as 30.00.
double NoteParts::nfeProductsTotal(const std::vector<IssuedItem>& items) {
    Fixed4 total;
    for (const IssuedItem& item : items)
        total += valueOf(item, false).vProd;
    return total.ToDouble();
}

// Needs the items filled, and any freight or other charge set, before it runs. Both typed amounts
// are compared before throwing, so the clerk sees the two disagreements in one message.
void NoteParts::fillTotals(TNFe& n, const IssuingFields& f) {
    TICMSTot& t = n.total.ICMSTot;
    t.vNF = noteTotal(n);
    const Fixed4 typedProducts =
        cents(ReadTypedMoney(QStringLiteral("Valor Produtos"), f.edValorProdutos));
    const Fixed4 typedNote = cents(ReadTypedMoney(QStringLiteral("Valor Nota"), f.edValorNota));
    QStringList disagree;
    if (typedProducts != t.vProd)
        disagree << QStringLiteral("\"Valor Produtos\" é %1, e os produtos da nota somam %2.")
                        .arg(money(typedProducts), money(t.vProd));
    // The short wording fits when the note is worth exactly its products; otherwise the products
    // and discount are spelled out to explain the difference.
    if (typedNote != t.vNF)
        disagree << (t.vDesc.IsZero() && t.vNF == t.vProd
                         ? QStringLiteral("\"Valor Nota\" é %1, e a nota vale %2, o total dos "
                                          "produtos.")
                               .arg(money(typedNote), money(t.vNF))
                         : QStringLiteral("\"Valor Nota\" é %1, e a nota vale %2 (produtos %3 "
                                          "menos desconto %4).")
                               .arg(money(typedNote), money(t.vNF), money(t.vProd),
                                    money(t.vDesc)));
    if (!disagree.isEmpty())
        throw AppError(QStringLiteral("Os valores da nota não conferem com os seus itens:\n") +
                       disagree.join(QLatin1Char('\n')) +
                       QStringLiteral("\nCorrija os valores: nada foi enviado."));
}

// vICMS is not in the sum, because that tax is already inside the price. Products of 30.00, a
// discount of 3.00 and freight of 5.00 give 32.00.
Fixed4 NoteParts::noteTotal(const TNFe& n) {
    const TICMSTot& t = n.total.ICMSTot;
    return t.vProd - t.vDesc - t.vICMSDeson + t.vST + t.vFCPST + t.vFrete + t.vSeg + t.vOutro +
           t.vII + t.vIPI + t.vIPIDevol + n.total.ISSQNtot.vServ;
}

// Compares with vNF, so fillTotals must have run. Entries marked as without payment are skipped,
// and a note with no other entry passes unchecked.
void NoteParts::checkPayments(const TNFe& n, const QString& paid) {
    Fixed4 sum;
    bool any = false;
    for (int i = 0; i < n.pag.Count(); ++i) {
        const TpagCollectionItem& pay = n.pag[i];
        if (pay.tPag == TqvTPag::fpSemPagamento)
            continue;
        any = true;
        sum += pay.vPag;
    }
    const Fixed4 vNF = n.total.ICMSTot.vNF;
    // The match must be exact: for a note of 32.00, payments of 20.00 and 12.00 pass, while 35.00
    // is refused just as 30.00 is.
    if (any && sum != vNF)
        throw AppError(QStringLiteral("O pagamento não confere com o total da nota: %1 %2, e a "
                                      "nota vale %3.\nCorrija os valores: nada foi enviado.")
                           .arg(paid, money(sum), money(vNF)));
}

// Assigning fresh objects resets all the fields of both places at once, including ones added to
// those types later.
void NoteParts::clearPlaces(TNFe& n) {
    n.retirada = TRetirada();
    n.entrega = TEntrega();
}

} // namespace qv::nfe
