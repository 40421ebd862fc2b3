// Closed sales written straight into the tables, as the checkout leaves
// them, for the steps that work on a closed sale. Today is 05/03/2025.
#pragma once
#include "data/Session.h"
#include "data/Tdm.h"
#include "platform/locale/Clock.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestDatabase.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>
#include <memory>

// GoogleTest finds PrintTo by argument-dependent lookup, so the overload has to stand in the
// namespace of the Qt list type. Failed comparisons then show the rows as one joined line.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QStringList& l, std::ostream* os) {
    *os << l.join(QStringLiteral(" / ")).toStdString();
}
QT_END_NAMESPACE

namespace qv::test {

// Base for tests that need sales already closed. SetUp empties the tables and seeds users,
// products and clients; a test then builds its case with sale, item, movement and title. These
// helpers are independent: each inserts one row into one table and does not adjust the others, so
// a consistent sale needs matching calls.
class ClosedSaleFixture : public ::testing::Test {
protected:
    // Also the default date of sale() and the base for due dates, so rows and the fixed clock
    // agree on the day.
    static inline const QDate today{2025, 3, 5};

    void SetUp() override {
        Clock::setFixed(QDateTime(today, QTime(10, 15, 30)));
        session().reset();
        session().logIn(QStringLiteral("ANA"));
        session().setTradeName(QStringLiteral("OTICA CENTRAL"));
        // The connection must exist before dropTriggers and the statements below, because they all
        // run through db.
        db = std::make_unique<Tdm>(TestDatabase::shared().settings());
        // The database is shared between tests. A trigger left behind by an earlier one has to go
        // before seeding, or it could act on the rows written here.
        dropTriggers();
        for (const char* t : {"venda", "movvenda", "movestoque", "rastro", "produtos", "clientes",
                              "docreceber", "usuarios", "vendaformaspagto", "vendadevolucao",
                              "documento_gerado", "docreceber_agrupado"})
            run(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        run(QStringLiteral("INSERT INTO usuarios (nome, senha, clientes) VALUES ('GERENTE', 'x', "
                           "'5'), ('ANA', 'x', '4'), ('BETO', 'x', '1')"));
        run(QStringLiteral(
            "INSERT INTO produtos (codigo, nome, ativo, venda, estoque, undint) VALUES "
            "(101, 'ARMACAO A', 'S', 10, 10, 'UN'), (102, 'LENTE B', 'S', 10, 7, 'PC'), "
            "(401, 'FLANELA', 'S', 0, 4, 'UN')"));
        run(QStringLiteral("INSERT INTO clientes (codigo, tipo, nome, cpf, fone1) VALUES "
                           "(10, 'F', 'JOAO', '12345678909', '1133334444'), "
                           "(9001, 'C', 'REDE CARTOES', NULL, NULL)"));
        // The parametros table is not emptied above: this changes the row already there and would
        // do nothing on an empty table.
        run(QStringLiteral("UPDATE parametros SET fantasia = 'OTICA CENTRAL', endereco = 'RUA "
                           "DAS FLORES, 10', cnpj = '11222333000181'"));
    }
    // The triggers are dropped while db is still open, and the clock is released so that the fixed
    // time does not reach later tests.
    void TearDown() override {
        dropTriggers();
        Clock::reset();
    }
    // IF EXISTS lets this run at both ends of a test, whether or not the test created a trigger.
    // The numbers in the names are codes of seeded products.
    void dropTriggers() {
        run(QStringLiteral("DROP TRIGGER IF EXISTS fail_stock_401"));
        run(QStringLiteral("DROP TRIGGER IF EXISTS fail_movement_102"));
    }

    QSqlQuery run(const QString& sql, const QVariantList& v = {}) {
        return db->ZConnection1.run(sql, v);
    }
    int count(const QString& sql, const QVariantList& v = {}) {
        return db->ZConnection1.scalar(sql, v).toInt();
    }
    double stock(int produto) {
        return db->ZConnection1
            .scalar(QStringLiteral("SELECT estoque FROM produtos WHERE codigo = ?"), {produto})
            .toDouble();
    }
    QStringList rows(const QString& sql, const QVariantList& v = {}) {
        return qv::test::rowTexts(run(sql, v));
    }

    // One closed row of a sale.
    void sale(const QString& vendaI, const QString& kind, int cliente, double subtotal,
              double desconto, const QDate& data = today,
              const QString& operador = QStringLiteral("ANA")) {
        // The total is derived: a subtotal of 100 with a desconto of 10 stores 90. The column
        // itens is always 1, however many rows item() adds.
        run(QStringLiteral("INSERT INTO venda (vendaI, formapagto, cliente, vendedor, itens, "
                           "subtotal, desconto, total, fechada, `data`, operador, `local`) VALUES "
                           "(?, ?, ?, 5, 1, ?, ?, ?, 'S', ?, ?, '1')"),
            {vendaI, kind, cliente, subtotal, desconto, subtotal - desconto, data, operador});
    }
    // The line total is qtd times unit, so 2 at 10 stores 20. The stock in produtos stays as
    // seeded.
    void item(const QString& vendaI, int seq, int produto, double qtd, double unit) {
        run(QStringLiteral("INSERT INTO movvenda (vendaI, seq, produto, qtd, unit, total) VALUES "
                           "(?, ?, ?, ?, ?, ?)"),
            {vendaI, seq, produto, qtd, unit, qtd * unit});
    }
    // Here the caller gives the total, which need not equal qtd times unit. The default
    // favorecido, 10, is the seeded client JOAO, and the date is always today.
    void movement(const QString& vendaI, const QString& tipoMov, int produto, double qtd,
                  double unit, double total, int favorecido = 10) {
        run(QStringLiteral("INSERT INTO movestoque (documento, favorecido, produto, `data`, "
                           "TipoMov, tipo, qtd, VlrUnit, VlrTotal, desconto, `local`) VALUES "
                           "(?, ?, ?, ?, ?, 'S', ?, ?, ?, 0, '1')"),
            {vendaI, favorecido, produto, today, tipoMov, qtd, unit, total});
    }
    // Falls due 30 days after today, on 04/04/2025, with liquido equal to valor. Without pgto the
    // payment date is stored as NULL.
    void title(int cliente, const QString& doc, double valor, const QVariant& pgto = QVariant()) {
        // An invalid QVariant carries no type, so a missing pgto is replaced by a null of type
        // QDate before it is bound.
        run(QStringLiteral("INSERT INTO docreceber (cliente, tipo, doc, emissao, vencto, valor, "
                           "liquido, pgto) VALUES (?, 'CC', ?, ?, ?, ?, ?, ?)"),
            {cliente, doc, today, today.addDays(30), valor, valor,
             pgto.isValid() ? pgto : QVariant(QMetaType(QMetaType::QDate))});
    }

    // Created anew in each SetUp and owned by the fixture; the helpers cannot be used before that.
    std::unique_ptr<Tdm> db;
};

} // namespace qv::test
