#pragma once
#include "data/ShopParameters.h"
#include "sales/SaleReceipt.h"

#include <QDate>
#include <QString>
#include <vector>

namespace qv {

// What the return note prints, read when "Nota" is pressed: the shop's
// header, the sale's client, the sale, the return document and the items
// returned under it with their total.
struct ReturnNote {
    CompanyHeading shop;
    QString clienteNome;
    QString clienteCpf;
    QString clienteFone;
    QString vendaI;
    QDate data; // the sale's date
    QString devolucao;
    std::vector<SaleReceipt::Item> items;
    double total = 0.0;
};

} // namespace qv
