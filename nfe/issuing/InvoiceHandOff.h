#pragma once
#include "nfe/issuing/IssuingFields.h"

#include <QLatin1StringView>
#include <optional>

namespace qv {
class Connection;
class Tdm;
struct ShopSettings;
} // namespace qv

namespace qv::nfe {

// What the sales browser and the stock window hand to the issuing windows:
// the fields filled from the sale or the stock document, the shop's row and
// the client. The commands registered under the names below create the
// windows with these fields and run them.
class InvoiceHandOff {
public:
    // The sales browser's "N.F.E.", "Imprimir NFC-e" and "Enviar NFC-e", run
    // with the highlighted sale (kVendaI) and the code in the browser's
    // client filter (kCliente, empty when none).
    static constexpr QLatin1StringView kSaleNFeCommand{"TFrmVenda.btnfClick"};
    static constexpr QLatin1StringView kSaleNfcePrintCommand{"TFrmVenda.BitBtn4Click"};
    static constexpr QLatin1StringView kSaleNfceSendCommand{"TFrmVenda.BitBtn5Click"};
    static constexpr QLatin1StringView kVendaI{"vendaI"};
    // The stock window's "N.F.E.", run with the loaded movement document
    // (kDocumento), the movement type of the listed row (kTipo, two letters)
    // and the code of its party (kCliente): a supplier's for an entry, a
    // client's for an exit or a transfer.
    static constexpr QLatin1StringView kStockNFeCommand{"TFrmEstoque.btnfClick"};
    static constexpr QLatin1StringView kDocumento{"documento"};
    static constexpr QLatin1StringView kTipo{"tipo"};
    static constexpr QLatin1StringView kCliente{"cliente"};

    // The issuer's fields and the regime from the shop's row.
    static void fillIssuer(IssuingFields& fields, const ShopSettings& shop);

    // A closed sale of 0,00 has no item of a value, and a note carries only
    // those: refused in the clerk's words for its `model` ("NF-e" or
    // "NFC-e"), before anything is asked, written or sent. A sale not
    // closed is left to the steps below, which say so.
    static void refuseSaleOfNothing(Connection& connection, const QString& vendaI,
                                    const QString& model);
    // What stops a sale's note of `modelo` (55 or 65) before anything is
    // asked, written or sent, in the clerk's words: a cancelled sale, a
    // sale of 0,00, and a sale whose note of the other model is authorised
    // or under way (a sale has one note; the other is cancelled first).
    static void refuseSale(Connection& connection, const QString& vendaI, int modelo);
    // "N.F.E." of a closed sale: the NF-e window's fields.
    static IssuingFields saleNfe(Connection& connection, const QString& vendaI,
                                 const QString& tradeName = QString());
    // The sale whose exits ("SV") the stock document is, when its number is
    // a sale's; empty for any other document. Such a note is the sale's:
    // the stock window's "N.F.E." hands it to the sale's own, which
    // declares its payments and duplicates.
    static QString saleOfExits(Connection& connection, const QString& documento,
                               const QString& tipo);
    // "N.F.E." of a stock document, addressed to the party of its kind: the
    // document is its number, type and that party's rows. A client's return
    // (an "ED" document tied to its sale) is addressed to the buyer the
    // sale's note named (the sale's buyer where none did), whatever code
    // was typed, and is the document of the return payee's rows. A code
    // that is not a number or names no such party is refused with
    // "Fornecedor não Localizado" (an entry) or "Cliente não Localizado".
    // A sale's exits are refused naming the sales window, whose "N.F.E."
    // issues the sale's note.
    static IssuingFields stockNfe(Connection& connection, const QString& documento,
                                  const QString& tipo, const QString& cliente);
    // "Enviar NFC-e" after the operator confirmed: asks the consumer's CPF
    // (when the browser was filtered by client) and the NFC-e number, and
    // writes the "NFCe" audit row before anything is sent. Nothing when the
    // sale is not closed, or when its NFC-e is already authorised (the
    // clerk is told so, before any box), or when its last NFC-e was denied
    // and the clerk, told so first, does not want a new one.
    static std::optional<IssuingFields>
    saleNfce(Tdm& dm, const QString& vendaI, const QString& clientFilter, const QString& tradeName);
};

} // namespace qv::nfe
