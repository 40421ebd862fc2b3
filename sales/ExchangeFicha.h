#pragma once
#include "data/ShopParameters.h"
#include <QDate>
#include <QString>

namespace qv {

// What the exchange and complaint ficha prints, read when the attendance is
// saved.
struct ExchangeFicha {
    CompanyHeading shop;
    QString clienteNome;
    QString clienteCpf;
    QString clienteFone;
    QString vendaI;
    QDate data;
    QString compra; // the purchase date as typed ("  /  /    " when left empty)
    QString local;  // the purchase location as chosen
    QString produto;
    bool usouProduto = false;
    bool garantia = false;
    bool malUso = false;
    bool defeitoFabrica = false;
    QString descricao;
    QString atendente; // the name under the shop's signature line
};

} // namespace qv
