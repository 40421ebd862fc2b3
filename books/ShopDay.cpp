/*
 * Works out the shop's current date from the `uf` of its heading.
 */
#include "books/ShopDay.h"

#include "data/ShopParameters.h"
#include "nfe/model/TimeZone.h"

namespace qv {

QDate ShopDay::today(Connection& connection) {
    return nfe::ShopToday(ShopParameters::heading(connection).uf);
}

} // namespace qv
