#pragma once
#include <QDate>

namespace qv {

class Connection;

// The shop's day for the books: today on the shop's clock (its state's
// legal time, or the fixed offset of the invoice settings once the process
// applied them), whatever this machine's zone. A machine kept on UTC is
// already in the next day from 21:00 in São Paulo; the year a till closes
// and the month it processes are the shop's.
class ShopDay {
public:
    static QDate today(Connection& connection);
};

} // namespace qv
