#pragma once
// A small chart of accounts over the treasury's scratch shop: 1, 11, 111,
// 11101 and its leaves, with helpers to read an account's month.
#include "tests/treasury/TreasuryFixture.h"
#include "treasury/ChartOfAccounts.h"

namespace qv::test {

class ChartFixture : public TreasuryFixture {
public:
    void SetUp() override {
        TreasuryFixture::SetUp();
        run(QStringLiteral("DELETE FROM planocontas"));
        for (const char* code : {"1", "11", "111", "11101", "11101003", "11101004"})
            account(code, "CONTA");
    }
    void account(const char* code, const char* descricao, QVariant saldoant = {}) {
        const QString c = QString::fromLatin1(code), d = QString::fromLatin1(descricao);
        run(QStringLiteral("INSERT INTO planocontas (codigo, descricao, chave, saldoant) "
                           "VALUES (?, ?, ?, ?)"),
            {c, d, ChartOfAccounts::chave(c, d), saldoant});
    }
    // A movement of an account of the chart.
    int posting(const char* plan, QDate data, const char* tipo, QVariant credito, QVariant debito,
                const char* doc = "D1", const char* conta = "BB1") {
        const int key = movement(conta, data, tipo, credito, debito,
                                 QStringLiteral("MOV ") + QLatin1String(doc), doc);
        run(QStringLiteral("UPDATE financeiro SET planoconta = ? WHERE codigo = ?"),
            {QString::fromLatin1(plan), key});
        return key;
    }
    // "cred|deb" of an account's month, empty amounts as 0.
    QString month(const char* code, int m) {
        return rows(QStringLiteral("SELECT coalesce(cred%1,0), coalesce(deb%1,0) FROM planocontas "
                                   "WHERE codigo = ?")
                        .arg(m),
                    {QString::fromLatin1(code)})
            .value(0, QStringLiteral("<none>"));
    }
    // Every month column of the chart, to compare before and after.
    QStringList chart() {
        QStringList columns;
        for (int m = 1; m <= 12; ++m)
            columns << QStringLiteral("cred%1").arg(m) << QStringLiteral("deb%1").arg(m);
        return rows(QStringLiteral("SELECT codigo, %1 FROM planocontas ORDER BY codigo")
                        .arg(columns.join(QLatin1Char(','))));
    }
};

} // namespace qv::test
