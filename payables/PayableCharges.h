#pragma once
#include <QDate>

namespace qv {

class Tdm;

// The overdue charges kept in the payable titles (`atraso` days late,
// `juros1` interest, `multa1` fine, `valoratraso` the amount due today):
// snapshots written just before titles are listed, from each title's own
// rates over its face value. Which titles are late is the database
// session's day (the shop's); the days are counted to the program's, and a
// title is charged only from its first day late. Each routine is one
// set-based UPDATE and returns the titles it wrote.
class PayableCharges {
public:
    explicit PayableCharges(Tdm& dm) : dm_(dm) {}

    int updateOverdue(const QDate& today);
    int resetDueCharges();

private:
    Tdm& dm_;
};

} // namespace qv
