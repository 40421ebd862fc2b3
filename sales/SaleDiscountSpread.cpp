#include "sales/SaleDiscountSpread.h"
#include "books/StockUpdate.h"
#include "data/CodeSets.h"
#include "data/Tdm.h"
#include "platform/db/RetriedTransaction.h"
#include "platform/db/TransactionGuard.h"
#include "platform/locale/NumberFormat.h"
#include "sales/SaleClosing.h"

#include <QHash>
#include <QSqlQuery>

namespace qv {
namespace {

// Values bound in one statement at most.
constexpr qsizetype kChunk = 500;

QString marks(qsizetype n) {
    QStringList out;
    out.reserve(n);
    for (qsizetype i = 0; i < n; ++i)
        out << QStringLiteral("?");
    return out.join(QLatin1Char(','));
}

struct SaleExit {
    int produto = 0;
    double gross = 0.0;
    double value = 0.0; // VlrTotal as it stands
    MovementRowValues row;
};

qlonglong cents(double value) {
    return qRound64(RoundHalfAway(value, 2) * 100.0);
}

// Whether the exits carry the sale's discount already, as the closing
// spread it: each below its gross by a share of it, the shares adding up to
// it to the cent. What they say then is what the sale's note and its
// returns read, and no second spread changes it.
bool carriesDiscount(const std::vector<SaleExit>& exits, double desconto) {
    qlonglong shares = 0;
    for (const SaleExit& e : exits) {
        const qlonglong share = cents(e.gross) - cents(e.value);
        if (share < 0 || share > cents(e.gross))
            return false;
        shares += share;
    }
    return shares == cents(desconto);
}

struct SaleSums {
    double desconto = 0.0;
    double subtotal = 0.0;
    std::vector<SaleExit> exits;
};

} // namespace

std::vector<double> SaleDiscountSpread::netValues(const std::vector<double>& gross, double desconto,
                                                  double subtotal) {
    // Without a subtotal the discount is shared on the exits' own gross.
    const double percent = desconto > 0.0 && subtotal > 0.0 ? desconto * 100.0 / subtotal : 0.0;
    const std::vector<double> shares = SaleClosing::discountShares(gross, desconto, percent);
    std::vector<double> net(gross.size());
    for (size_t i = 0; i < gross.size(); ++i)
        net[i] = RoundHalfAway(gross[i] - shares[i], 2);
    return net;
}

void SaleDiscountSpread::AtualizarDescontoItens(const QString& vendaI) {
    spread({vendaI});
}

void SaleDiscountSpread::spread(const QStringList& vendas) {
    if (vendas.isEmpty())
        return;
    Connection& c = dm_.ZConnection1;
    return RunTransaction(c, [&]() -> void {
        QHash<QString, SaleSums> sales;
        for (qsizetype from = 0; from < vendas.size(); from += kChunk) {
            const QStringList part = vendas.mid(from, kChunk);
            QVariantList values;
            for (const QString& v : part)
                values << v;
            // Closed rows only: a sale paid in several kinds has one per kind.
            QSqlQuery s =
                c.run(QStringLiteral("SELECT vendaI, SUM(desconto), SUM(subtotal) FROM venda "
                                     "WHERE vendaI IN (%1) AND fechada = ? GROUP BY vendaI")
                          .arg(marks(part.size())),
                      values + QVariantList{QString(QLatin1Char(codes::SaleClosed))});
            while (s.next()) {
                SaleSums& sums = sales[s.value(0).toString()];
                sums.desconto = s.value(1).toDouble();
                sums.subtotal = s.value(2).toDouble();
            }
            QSqlQuery m = c.run(QStringLiteral("SELECT documento, produto, qtd, VlrUnit, VlrTotal, "
                                               "desconto FROM movestoque "
                                               "WHERE documento IN (%1) AND TipoMov = ? ORDER BY "
                                               "documento, produto")
                                    .arg(marks(part.size())),
                                values + QVariantList{QString(codes::MoveSale)});
            while (m.next()) {
                const auto sale = sales.find(m.value(0).toString());
                if (sale == sales.end())
                    continue; // not a closed sale
                sale->exits.push_back(
                    SaleExit{m.value(1).toInt(),
                             RoundHalfAway(m.value(2).toDouble() * m.value(3).toDouble(), 2),
                             m.value(4).toDouble(),
                             {m.value(2), m.value(3), m.value(4), m.value(5)}});
            }
        }

        std::vector<MovementTotal> totals;
        for (auto it = sales.cbegin(); it != sales.cend(); ++it) {
            if (carriesDiscount(it->exits, it->desconto))
                continue;
            std::vector<double> gross;
            for (const SaleExit& e : it->exits)
                gross.push_back(e.gross);
            const std::vector<double> net = netValues(gross, it->desconto, it->subtotal);
            // A sale an older program wrote with several exits of one
            // product has each of them written by what it holds: one value
            // for all of them would change the sale's total.
            QHash<int, int> rowsOf;
            for (const SaleExit& e : it->exits)
                ++rowsOf[e.produto];
            for (size_t i = 0; i < net.size(); ++i) {
                const SaleExit& e = it->exits[i];
                totals.push_back({it.key(), e.produto, net[i], RoundHalfAway(gross[i] - net[i], 2),
                                  rowsOf.value(e.produto) > 1
                                      ? std::optional<MovementRowValues>(e.row)
                                      : std::nullopt});
            }
        }
        StockUpdate::setMovementTotals(c, QString(codes::MoveSale), totals);
    });
}

} // namespace qv
