#pragma once
#include "nfe/issuing/IssuingFields.h"
#include "nfe/model/Fixed4.h"

#include <QDate>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace qv {
class Connection;
}

namespace qv::nfe {

class TNFe;
class TEndereco;
class TQvNFe;
class NotaFiscal;

// What the builds take besides the fields: the fixed parties the shop's
// configuration names and the draw of the note's numeric code.
struct BuildOptions {
    // The random code of the access key for a number (tests pin it).
    std::function<int(int nNF)> numericCode;
    QString autXmlCnpj; // NFC-e: the outside party allowed to fetch the XML
    QString respTecCnpj, respTecContato, respTecEmail, respTecFone; // NF-e
};

// The parts both issuing builds fill alike, and the readings of the fields'
// texts: a text that does not hold what it should raises the platform's
// conversion error, before anything is sent.
class NoteParts {
public:
    static int integerOf(const QString& text);
    // An empty text reads as 0 (a field the shop left blank).
    static int integerOrZero(const QString& text);
    static QDate dateOf(const QString& text);

    // Appends the note and fills model, series, number and numeric code.
    static NotaFiscal& appendNote(TQvNFe& component, const IssuingFields& f,
                                  const BuildOptions& options);
    // `emit` with its address and regime.
    static void fillIssuer(TNFe& n, const IssuingFields& f);
    // The recipient's address from the "Destinatário" edits.
    static void fillRecipientAddress(TEndereco& address, const IssuingFields& f);
    // One item per movement group, with the ICMS of NoteIcms, PIS and
    // COFINS 99 at zero (and IPI 99 when `withIpi`); the totals of ICMS,
    // products and discount are the items' sums. `unitOfTotal`: the unit
    // value is the total over the quantity and the item is worth its
    // movements' value (NFC-e, whose sale's discount is spread over the
    // movements beforehand); otherwise the unit value is the movement's
    // price, the item is worth quantity times price and what its movements
    // are worth less is its discount (NF-e).
    static void fillItems(Connection& connection, TNFe& n, const IssuingFields& f, bool unitOfTotal,
                          bool withIpi);
    // The items of a document's movements of a type (of a stock document,
    // its party's: IssuingFields::favorecido), read once for the fields the
    // hand-offs fill (IssuingFields::itens).
    static std::shared_ptr<const std::vector<IssuedItem>>
    readItems(Connection& connection, const QString& documento, const QString& tipoMov,
              std::optional<int> favorecido = std::nullopt);
    // What the note declares of its document's rows, item by item; and
    // what a note built from `items` declares, whatever its model (an
    // item is worth what its movements are, its discount taken off).
    static std::vector<DeclaredItem> declared(const TNFe& n);
    static std::vector<DeclaredItem> declared(const std::vector<IssuedItem>& items);
    // The products' total of the NF-e of those items: what the hand-offs
    // write into "Valor Produtos".
    static double nfeProductsTotal(const std::vector<IssuedItem>& items);
    // The note's total from its parts, as the authority sums it. The typed
    // "Valor Produtos" and "Valor Nota" must be what the items make: when
    // they are not, an AppError names the fields that disagree, before
    // anything is held or signed.
    static void fillTotals(TNFe& n, const IssuingFields& f);
    // The note's total from the parts of its totals group.
    static Fixed4 noteTotal(const TNFe& n);
    // Payments that do not sum to the note's total raise an AppError that
    // says so, `paid` naming what the payments are, before their sum
    // ("\"Valor Liquido\" da fatura é"). Payments of "no payment" count
    // nothing, and a note paid only so is not checked.
    static void checkPayments(const TNFe& n, const QString& paid);
    // The retirada and entrega groups left out.
    static void clearPlaces(TNFe& n);
};

} // namespace qv::nfe
