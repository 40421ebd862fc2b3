#pragma once
#include "data/ShopParameters.h"

#include <QString>
#include <QVariantList>

namespace qv {

class Query;
class Tdm;

// The physical stock listing: products with their stock and prices,
// filtered by active flag, group and stock sign, by name.
struct StockListingFilter {
    enum class Sign { Geral, Positivo, ZeradoNegativo };
    QString ativo; // "SIM", "NÃO" or empty
    QString grupo; // the group list's text: code, blank, description; or empty
    Sign sign = Sign::Geral;
};

class StockListing {
public:
    // The listing's title: with a group, " - Grupo: " and the group's text.
    static QString title(const StockListingFilter& filter);
    // Opens `rows` on the products the filter selects, every value bound.
    static void open(Query& rows, const StockListingFilter& filter);
    // The group list's items: code, one blank, description, by code.
    static QStringList groups(Tdm& dm);
    static CompanyHeading company(Tdm& dm);
};

} // namespace qv
