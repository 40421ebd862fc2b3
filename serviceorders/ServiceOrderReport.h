#pragma once
#include "platform/report/Report.h"
#include "platform/report/RowSource.h"
#include "serviceorders/OrderBook.h"

#include <QHash>
#include <QSet>

namespace qv {

// What an order printout shows, as the window holds it.
struct ServiceOrderPrint {
    enum class Kind { ServiceOrder, OpticsClient, OpticsLaboratory };
    Kind kind = Kind::ServiceOrder;
    QString endereco; // the shop's address and CNPJ
    QString cnpj;
    ClientInfo client;
    OrderHeader order;
    QVector<OrderItem> items;
    QString totalText;   // as the window's total field shows it
    QString depositText; // service orders: the deposit field's text
    // Laboratory copy: the frame option's name ("Nylon", ... ; empty for
    // none), the texts of the measure and prescription fields by column,
    // and the lens options chosen.
    QString frameOption;
    QHash<QString, QString> fieldTexts;
    QSet<QString> lensOptions;
};

// The order printouts on 80 mm roll paper: the service order (also printed
// from the orders in service and the order query), and the client and
// laboratory copies of an optics work order.
class ServiceOrderReport : public Report {
public:
    explicit ServiceOrderReport(const ServiceOrderPrint& print);

private:
    void header(double& y, bool withPhone, bool withNote);
    void serviceSummary();
    void laboratorySummary();
    void signatures(ReportBand& band, double& y);

    ServiceOrderPrint print_;
    TableRows rows_;
};

} // namespace qv
