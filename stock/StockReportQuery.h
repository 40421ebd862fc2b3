#pragma once
#include <QDate>
#include <QString>
#include <QStringList>

namespace qv {

class Query;
class Tdm;

// The filters of the stock report window as chosen.
struct StockReportFilters {
    QDate inicio; // invalid: no period
    QDate fim;
    QString favorecido; // counterpart code, empty for none
    QString favorecidoNome;
    QString produto;
    QString grupo; // the group list's text: code, blank, description
    QString documento;
    QString tipo; // the type list's text
    bool quebrar = false;
};

// The stock report's selections: the movement listing and the sums per
// salesperson and product.
class StockReportQuery {
public:
    // The 19 types the report offers, as their texts, in order.
    static QStringList typeTexts();
    // The group list: code, a blank and description of every group.
    static QStringList groupItems(Tdm& dm);
    // The code of a group list text: what stands before its first blank.
    static QString groupCode(const QString& groupText);

    // Replaces the listing by the movements the filters choose (a group
    // lists its sub-groups too), ordered by date and document, or by type
    // first when broken down by type, and opens it. Returns the report's
    // title. A code that is no whole number throws its conversion error.
    static QString list(Query& listing, const StockReportFilters& filters);

    // The quantities and totals of the period's sales per salesperson and
    // product (the counterpart code as the products' usual supplier), and
    // opens them. Returns the title.
    static QString salesBySalesperson(Query& sums, const StockReportFilters& filters);
};

} // namespace qv
