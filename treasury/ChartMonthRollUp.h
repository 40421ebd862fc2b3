#pragma once
#include <QMap>
#include <QString>
#include <vector>

namespace qv {

class Connection;

// One month of the chart of accounts recomputed from the cash book: the
// month's columns of every account are zeroed, the month's movements are
// summed by plan code, each sum (a sum not above 0 taken as 0) is added to
// its code and to the code's strictly shorter levels, so that an account
// holds its own movements and those of every account below it, and each
// touched account is written once. Runs inside the caller's transaction.
class ChartMonthRollUp {
public:
    struct Sums {
        double credit = 0.0;
        double debit = 0.0;
    };
    struct Group {
        QString code;
        Sums sums;
    };
    struct Result {
        int groups = 0;     // plan codes among the month's movements
        int written = 0;    // accounts the sums were written to
        int statements = 0; // statements run
    };

    // The month's totals per account from the groups of movements; codes
    // without a row of the chart are kept too (writing them changes nothing).
    static QMap<QString, Sums> rollUp(const std::vector<Group>& groups);

    static Result run(Connection& conn, int year, int month);
};

} // namespace qv
