/*
 * Prepares the tables the reports read, then lets a test fill them with receivables and payables
 * placed around a fixed day. SetUp runs the base fixture first and empties tables after it, so a
 * test's figures come from its own rows. dueIn turns a distance in days into due dates and writes
 * through receivable and payable.
 */
#pragma once
// The treasury's scratch shop with the tables the management reports read
// emptied, and the server's date set to Monday 20/05/2024.
#include "tests/treasury/TreasuryFixture.h"

namespace qv::test {

class ManagementReportsFixture : public TreasuryFixture {
public:
    static inline const QDate kToday{2024, 5, 20};

    void SetUp() override {
        TreasuryFixture::SetUp();
        for (const char* table : {"docreceber", "venda", "movestoque", "produtos", "grupos",
                                  "pedidos", "movpedido", "usuarios", "clientes"})
            run(QStringLiteral("DELETE FROM ") + QLatin1String(table));
        // Fixes NOW() and CURDATE() for this session only; the day must stay equal to kToday, from
        // which dueIn counts.
        run(QStringLiteral("SET timestamp = UNIX_TIMESTAMP('2024-05-20 09:30:00')"));
    }
    void receivable(QDate emissao, QDate vencto, double liquido, QDate pgto = {}) {
        // A missing due or payment date is bound as a NULL of type date.
        run(QStringLiteral("INSERT INTO docreceber (cliente, tipo, doc, emissao, vencto, valor, "
                           "liquido, pgto) VALUES (1, 'FD', 'D', ?, ?, ?, ?, ?)"),
            {emissao, vencto.isValid() ? QVariant(vencto) : QVariant(QMetaType(QMetaType::QDate)),
             liquido, liquido,
             pgto.isValid() ? QVariant(pgto) : QVariant(QMetaType(QMetaType::QDate))});
    }
    void payable(QDate vencto, double valor, QDate pgto = {}) {
        run(QStringLiteral("INSERT INTO docpagar (fornecedor, tipo, doc, emissao, vencto, valor, "
                           "pgto) VALUES (8, 'BO', 'P', '2024-01-01', ?, ?, ?)"),
            {vencto, valor,
             pgto.isValid() ? QVariant(pgto) : QVariant(QMetaType(QMetaType::QDate))});
    }
    // Open receivables and payables due `days` from today (negative: overdue).
    void dueIn(int days, double receivable_, double payable_ = 0) {
        // Issued 400 days back, so that even long overdue documents are issued before they fall
        // due. An amount of 0 writes no row.
        if (receivable_ != 0)
            receivable(kToday.addDays(-400), kToday.addDays(days), receivable_);
        if (payable_ != 0)
            payable(kToday.addDays(days), payable_);
    }
};

} // namespace qv::test
