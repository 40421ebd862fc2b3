#pragma once
#include "data/ShopParameters.h"
#include "serviceorders/OrderBook.h"

#include <QHash>
#include <QSet>
#include <functional>

namespace qv {

class Tdm;

// What an order printout shows, as the window holds it.
struct ServiceOrderPrint {
    enum class Kind { ServiceOrder, OpticsClient, OpticsLaboratory };
    Kind kind = Kind::ServiceOrder;
    CompanyHeading shop;
    ClientInfo client;
    OrderHeader order;
    QVector<OrderItem> items;
    QString totalText;   // the items' total, unless the window shows another
    QString depositText; // service orders: the order's deposit (depositTotal)
    // Laboratory copy: the frame option's name ("Nylon", ... ; empty for
    // none), the texts of the measure and prescription fields by column,
    // and the lens options chosen.
    QString frameOption;
    QHash<QString, QString> fieldTexts;
    QSet<QString> lensOptions;
};

// What the order windows share between their fields and the tables: the
// command's time, the forecast fields and the printout's data.
class OrderForm {
public:
    // The current time "hh:mm:ss", the time text of a command.
    static QString now();
    // Whether a masked field ("  /  /    ", "  :  ") holds no digit.
    static bool blank(const QString& maskedText);
    // The forecast date field: today when blank; an invalid date when the
    // text is no date.
    static QDate forecastDate(const QString& maskedText);
    // The forecast time field as stored: without the colon.
    static QString forecastTime(const QString& maskedText);
    // The mask the forecast time is typed in and shown through ("1700" shows
    // as "17:00").
    static QString timeMask() { return QStringLiteral("99:99"); }
    // A stored date as the windows show it: blank when null or 30/12/1899.
    static QString shownDate(const QDate& date);
    // A command's refusal read before anything is asked: `reading` returns
    // why the step would refuse (empty when it would not), shown as a
    // notice. True when the command stops here: refused, or the reading
    // failed (its error shown).
    static bool refused(const std::function<QString()>& reading);
    // The shop, the order, its client, items, their total and its deposit
    // of a printout, all as stored, whichever window loaded the order.
    static ServiceOrderPrint printout(Tdm& dm, int pedido);
};

} // namespace qv
