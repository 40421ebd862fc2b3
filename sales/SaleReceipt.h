#pragma once
#include "data/ShopParameters.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

namespace qv {

// What the sale receipt prints, read when the sale is closed: the shop's
// header, the client, the items in item order, the totals over the sale's
// closed rows, the paid and change texts as the operator saw them and one
// line per payment kind.
struct SaleReceipt {
    struct Item {
        QString nome;
        double unit = 0.0;
        double qtd = 0.0;
        double total = 0.0;
    };

    CompanyHeading shop;
    QString vendaI;
    QDate data;
    QString clienteNome;
    QString clienteCnpj;
    QString clienteCpf;
    QString clienteFone;
    std::vector<Item> items;
    double subtotal = 0.0;
    double desconto = 0.0;
    double total = 0.0;
    QString paidText;
    QString changeText;
    QStringList paymentLines;
};

} // namespace qv
