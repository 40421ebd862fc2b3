#pragma once
#include "sales/SaleReceipt.h"

namespace qv {

class Connection;

// What the receipt of a sale and its reprint read alike.
class SaleReceiptData {
public:
    // The shop's address and CNPJ, from the settings row of the trade name
    // on screen (the first row when none has it).
    static void readShop(Connection& connection, const QString& tradeName, SaleReceipt& out);
    // The sale's items in item order, with the product names.
    static void readItems(Connection& connection, const QString& vendaI, SaleReceipt& out);
    // The client's name, CNPJ, CPF and phone; nothing when there is no such client.
    static void readClient(Connection& connection, int cliente, SaleReceipt& out);
};

} // namespace qv
