/*
 * Gathers the open titles of both books and the account balances into one result. fill runs once
 * per book and splits the grouped sums by the sign of their band number, adding the overdue ones
 * to their band as well as to the block. The date is read from the server first, because the
 * balances are asked for that day.
 */
#include "treasury/ManagementSummary.h"
#include "books/AccountLedger.h"
#include "books/CashBalance.h"
#include "platform/db/Connection.h"
#include "platform/locale/NumberFormat.h"
#include "treasury/OpenTitleBands.h"

#include <QSqlQuery>
#include <QStringList>

namespace qv {
namespace {

// -1 to fall due, 0 due today, 1 to 12 the overdue bands.
void fill(Connection& conn, OpenTitleBands::Book book, ManagementSummary::Block& block,
          std::array<double, 12>& bands) {
    using namespace OpenTitleBands;
    const QString band = QStringLiteral("case when vencto > CURDATE() then -1 "
                                        "when vencto = CURDATE() then 0 else %1 end")
                             .arg(thirtyDayBand(daysOverdue(), 12));
    for (const auto& [b, sum] : sums(conn, book, band)) {
        if (b < 0)
            block.vencer += sum;
        else if (b == 0)
            block.vencendo += sum;
        else {
            // Bands count from 1 and the array from 0: 45 days overdue is band 2, kept at index 1.
            bands.at(b - 1) += sum;
            block.vencidas += sum;
        }
    }
    // A sum not above 0 counts as 0.
    for (double* v : {&block.vencidas, &block.vencendo, &block.vencer})
        if (!(*v > 0))
            *v = 0.0;
    // Added after the sums are raised to 0, so -50 overdue and 200 to fall due total 200, not 150,
    // and the shares are taken of that.
    block.total = block.vencidas + block.vencendo + block.vencer;
}

} // namespace

QString ManagementSummary::sumText(double value) {
    return value > 0 ? FormatMoney(value) : QStringLiteral("0.00");
}

QString ManagementSummary::shareText(const Block& block, double part) {
    return block.hasShares() ? FormatFloat(QStringLiteral("0.00"), block.share(part))
                             : QStringLiteral("0.00");
}

ManagementSummary::Result ManagementSummary::run(Connection& conn) {
    Result r;
    r.today = conn.scalar(QStringLiteral("select CURDATE()")).toDate();
    fill(conn, OpenTitleBands::Book::Receivable, r.receber, r.faixasReceber);
    fill(conn, OpenTitleBands::Book::Payable, r.pagar, r.faixasPagar);

    const QMap<QString, double> balances = AccountLedger(conn).balancesAt(r.today);
    for (auto it = balances.cbegin(); it != balances.cend(); ++it) {
        if (it.key() == CashBalance::account())
            r.caixa += it.value();
        else
            r.bancos += it.value();
    }
    return r;
}

} // namespace qv
