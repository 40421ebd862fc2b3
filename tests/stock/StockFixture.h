#pragma once
// The stock tests' shop "OTICA TESTE": lens 7 (10 in stock, packages "CX"
// of 12 "UN" at 24,00, sold at 5,00), frame 8 (20 in stock), supplier 12
// "FORNEC LTDA" ("FORNEC"), client 12 "ANA"; the user ADMIN with the full
// level; the clock pinned to 05/03/2024 14:30:05.
#include "data/Session.h"
#include "data/Tdm.h"
#include "platform/locale/Clock.h"
#include "tests/support/TestDatabase.h"

#include <QSqlQuery>
#include <gtest/gtest.h>
#include <memory>
#include <utility>

namespace qv::test {

class StockFixture : public ::testing::Test {
protected:
    static inline const QDate kToday{2024, 3, 5};

    void SetUp() override {
        Clock::setFixed(QDateTime(kToday, QTime(14, 30, 5)));
        session().reset();
        session().logIn(QStringLiteral("ADMIN"));
        session().setTradeName(QStringLiteral("OTICA TESTE"));
        db = std::make_unique<Tdm>(TestDatabase::shared().settings());
        previous_ = dm;
        dm = db.get();
        for (const char* t :
             {"movestoque", "produtos", "fornecedores", "clientes", "rastro", "nf", "docpagar",
              "docreceber", "grupos", "planocontas", "documento_gerado", "venda", "vendadevolucao"})
            run(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        run(QStringLiteral("INSERT INTO produtos (codigo, nome, servico, undint, undext, qtdemb, "
                           "compra, venda, estoque, ativo, grupo) VALUES "
                           "(7, 'LENTE A', 'N', 'UN', 'CX', 12, 24, 5, 10, 'N', '0101'), "
                           "(8, 'ARMACAO B', 'N', 'UN', 'UN', 1, 30, 60, 20, 'S', '0201')"));
        run(QStringLiteral("INSERT INTO fornecedores (codigo, tipo, nome, fantasia, cnpj) VALUES "
                           "(12, 'J', 'FORNEC LTDA', 'FORNEC', '11222333000181')"));
        run(QStringLiteral("INSERT INTO clientes (codigo, tipo, nome) VALUES (12, 'F', 'ANA')"));
        setLevel('5');
    }
    void TearDown() override {
        dm = previous_;
        Clock::reset();
        session().reset();
    }

    void setLevel(char level) {
        run(QStringLiteral("UPDATE usuarios SET parametros = ? WHERE nome = 'ADMIN'"),
            {QString(QLatin1Char(level))});
    }
    QSqlQuery run(const QString& sql, const QVariantList& values = {}) {
        return db->ZConnection1.run(sql, values);
    }
    QVariant scalar(const QString& sql, const QVariantList& values = {}) {
        return db->ZConnection1.scalar(sql, values);
    }
    int count(const QString& sql, const QVariantList& values = {}) {
        return scalar(sql, values).toInt();
    }
    double stock(int product) {
        return scalar(QStringLiteral("SELECT estoque FROM produtos WHERE codigo = ?"), {product})
            .toDouble();
    }
    // A movement row written directly; an item of the note of kind
    // `nftipo` and series `nfserie` when they are given.
    void movement(const QString& documento, const QString& tipoMov, int produto, double qtd,
                  int favorecido, double total = 0, const QVariant& nftipo = QVariant(),
                  const QVariant& nfserie = QVariant()) {
        run(QStringLiteral("INSERT INTO movestoque (documento, favorecido, produto, `data`, "
                           "TipoMov, tipo, und, qtd, VlrUnit, VlrTotal, local, nftipo, nfserie) "
                           "VALUES (?, ?, ?, ?, ?, LEFT(?, 1), 'UN', ?, 1, ?, '1', ?, ?)"),
            {documento, favorecido, produto, kToday, tipoMov, tipoMov, qtd, total, nftipo,
             nfserie});
    }
    // Sale 021-000008 as the checkout and two returns leave it: 3 frames
    // (product 8) and 1 lens (7) sold to client 12, 2 + 1 frames back under
    // returns 010324 100000 and 020324 110000, the frames' stock back at 20.
    void saleWithFramesReturned() {
        const QString sale = QStringLiteral("021-000008");
        run(QStringLiteral("INSERT INTO venda (vendaI, formapagto, cliente, total, fechada, "
                           "`data`) VALUES (?, 'AV', 12, 185, 'S', ?)"),
            {sale, kToday});
        movement(sale, QStringLiteral("SV"), 8, 3, 12, 180);
        movement(sale, QStringLiteral("SV"), 7, 1, 12, 5);
        const std::pair<const char*, int> returns[] = {{"010324 100000", 2}, {"020324 110000", 1}};
        for (const auto& [doc, qtd] : returns) {
            movement(QLatin1String(doc), QStringLiteral("ED"), 8, qtd, 3, 60 * qtd);
            run(QStringLiteral("INSERT INTO vendadevolucao (documento, vendaI) VALUES (?, ?)"),
                {QLatin1String(doc), sale});
        }
    }
    // The audit rows, "ROTINA/OP historico", in order.
    QStringList audits() {
        QStringList rows;
        QSqlQuery q = run(QStringLiteral("SELECT rotina, operacao, historico FROM rastro"));
        while (q.next())
            rows << q.value(0).toString() + QLatin1Char('/') + q.value(1).toString() +
                        QLatin1Char(' ') + q.value(2).toString();
        return rows;
    }

    std::unique_ptr<Tdm> db;

private:
    Tdm* previous_ = nullptr;
};

} // namespace qv::test
