#pragma once
#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

namespace qv {

class Connection;
class Query;

// The lists of the sales browser: closed sales by the window's filters, the
// stock movements of one sale, and the closed sales of a period that carry
// an NFC-e protocol. Every filter value is bound.
class SalesBrowserQuery {
public:
    // The filters as the window read them; an empty or missing one does not
    // narrow the list.
    struct Filter {
        QString vendaI;     // "Atendimento": that sale alone
        QString formapagto; // payment kind code (two letters)
        QDate start, end;   // the period, when both are valid
        std::optional<int> cliente;
    };

    // Opens `list` on the closed sales matching `filter`, by date and
    // number, with the money columns shown as "#,##0.00"; returns the sum
    // of their `total`, rounded to cents (0 when none is listed).
    static double openList(Query& list, const Filter& filter);
    // Opens `list` on the closed sales of the period at shop location
    // `local` that carry an NFC-e protocol, by date and number.
    static void openNfceList(Query& list, const QDate& start, const QDate& end,
                             const QString& local);
    // Opens `movements` on the stock movements of sale `vendaI` with the
    // product's name and NCM; returns the sum of their `VlrTotal`, rounded
    // to cents.
    static double openMovements(Query& movements, const QString& vendaI);

    // Deletes the abandoned sale rows that never got a number.
    static void dropNumberless(Connection& connection);
    // The payment kinds as "codigo - descricao", for the kind filter.
    static QStringList paymentKinds(Connection& connection);
    // The client's name, or nothing when no client has that code.
    static std::optional<QString> clientName(Connection& connection, int codigo);
};

} // namespace qv
