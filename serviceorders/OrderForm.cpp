/*
 * Turns the order windows' masked texts into values and back, shows refusals, and gathers the
 * stored data of a printout. It keeps no state: everything comes from the arguments, the clock or
 * the tables.
 */
#include "serviceorders/OrderForm.h"
#include "data/Tdm.h"
#include "platform/core/Dialogs.h"
#include "platform/locale/Clock.h"
#include "platform/locale/DateText.h"
#include "platform/locale/NumberFormat.h"

namespace qv {

QString OrderForm::now() {
    return Clock::now().time().toString(QStringLiteral("hh:mm:ss"));
}

bool OrderForm::blank(const QString& maskedText) {
    for (const QChar c : maskedText)
        if (c.isDigit())
            return false;
    return true;
}

// A half-filled field such as "12/  /    " is not blank, so it gives an invalid date rather than
// today; callers have to test for it.
QDate OrderForm::forecastDate(const QString& maskedText) {
    if (blank(maskedText))
        return Clock::today();
    return QDate::fromString(maskedText, QStringLiteral("dd/MM/yyyy"));
}

// "17:00" becomes "1700", and the untouched mask "  :  " becomes an empty text.
QString OrderForm::forecastTime(const QString& maskedText) {
    QString t = maskedText;
    return t.remove(QLatin1Char(':')).trimmed();
}

QString OrderForm::shownDate(const QDate& date) {
    return date.isValid() && date != QDate(1899, 12, 30)
               ? date.toString(QStringLiteral("dd/MM/yyyy"))
               : QString();
}

// A failed reading counts as a refusal, since an empty text would then not mean that the step is
// allowed.
bool OrderForm::refused(const std::function<QString()>& reading) {
    QString refusal;
    if (!dialogs::attempt([&] { refusal = reading(); }))
        return true;
    if (refusal.isEmpty())
        return false;
    dialogs::inform(refusal);
    return true;
}

// For an order not found, the header and client keep their defaults. The kind and the laboratory
// fields are not filled here and are left to the caller.
ServiceOrderPrint OrderForm::printout(Tdm& dm, int pedido) {
    ServiceOrderPrint p;
    OrderBook book(dm);
    p.shop = ShopParameters::heading(dm.ZConnection1);
    if (const std::optional<OrderHeader> h = book.header(pedido)) {
        p.order = *h;
        if (const std::optional<ClientInfo> c = book.findClient(h->cliente.toString()))
            p.client = *c;
    }
    p.items = book.items(pedido);
    double total = 0;
    for (const OrderItem& item : p.items)
        total += item.total;
    p.totalText = FormatMoney(total);
    p.depositText = FormatMoney(book.depositTotal(pedido));
    return p;
}

} // namespace qv
