#pragma once
#include "data/ShopParameters.h"
#include "sales/SaleReceipt.h"

#include <QDate>
#include <QString>
#include <vector>

namespace qv {

// What the return note prints, read when "Nota" is pressed: the shop's
// header, the sale's client, the sale, the return document and the items
// returned under it at their price, with the part of the sale's discount
// they carried and what they are worth after it.
struct ReturnNote {
    CompanyHeading shop;
    QString clienteNome;
    QString clienteCpf;
    QString clienteFone;
    QString vendaI;
    QDate data; // the sale's date
    QString devolucao;
    std::vector<SaleReceipt::Item> items;
    double subtotal = 0.0; // the items at their price
    double desconto = 0.0; // their part of the sale's discount
    double total = 0.0;    // what the buyer paid for them
};

} // namespace qv
