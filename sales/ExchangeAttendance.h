#pragma once
#include "sales/ExchangeFicha.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace qv {

class Tdm;

// Opening an exchange or complaint attendance: the client, the number drawn
// from the salesperson's sale counter (attendances and sales share one
// numbering), the product, where and when it was bought and what is wrong
// with it. Saving writes the `vendatroc` row and its audit row in one
// transaction and gives what the ficha prints.
class ExchangeAttendance {
public:
    struct Party {
        int codigo = 0;
        QString nome;
    };
    struct Number {
        int vendedor = 0; // the salesperson whose counter gave the number
        QString vendaI;
    };
    struct Request {
        std::optional<Number> number; // none until a number is drawn
        QString cliente;              // the codes as typed
        QString produto;
        QString descricao;
        QString datacompra;  // as typed; "  /  /    " when left empty
        QString localcompra; // the chosen purchase location, empty for none
        bool usouprod = false;
        bool garantia = false;
        bool mauuso = false;
        bool defeito = false;
    };

    explicit ExchangeAttendance(Tdm& dm) : dm_(dm) {}

    // The shop's four stores, as offered for the purchase location: the
    // digit that is stored, " - " and the store's name.
    static QStringList purchaseLocations();

    // The client of a typed code, `dm.clientes` left on its row; nothing
    // when the text is no whole number or no client has it.
    std::optional<Party> findClient(const QString& typed);
    // The current row of `dm.clientes` (where the quick registration leaves
    // the client it found or registered).
    std::optional<Party> currentClient();
    // The product of a typed code; nothing when there is none.
    std::optional<Party> findProduct(const QString& typed);

    // Draws the next number of the typed salesperson's counter in one
    // transaction; the salesperson becomes the session's user and
    // salesperson. Nothing, and no counter touched, when the text is no
    // whole number or names no salesperson.
    std::optional<Number> NewSellerDocumentNumber(const QString& typedSeller);

    // Whether client, description and product are all filled in.
    static bool isComplete(const Request& request);
    // The refusal of an attendance without a number: no salesperson's code
    // was taken when the client was left, where it is asked.
    static QString sellerRequired() {
        return QStringLiteral("Código do Vendedor não informado: saia do Cliente e digite o "
                              "Código do Vendedor.");
    }
    // Saves the attendance and its audit row. Refuses, writing nothing, an
    // incomplete request, one without a number (sellerRequired), an unknown
    // client or product and a purchase date that is no date.
    ExchangeFicha save(const Request& request);

private:
    Tdm& dm_;
};

} // namespace qv
