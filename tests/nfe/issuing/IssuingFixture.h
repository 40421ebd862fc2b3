#pragma once

// A shop in São Paulo (CRT 3, ICMS 18 %, last NFC-e 41) with its clients,
// products and the operations 5102 and 6102, in the tests' database, with
// the data module pointing at it.

#include "data/Session.h"
#include "data/Tdm.h"
#include "nfe/issuing/NoteParts.h"
#include "tests/support/TestDatabase.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

#include <memory>

namespace qv::nfe::samples {

// The shop's CNPJ, as the fixture's settings row holds it.
inline const QString kCnpj = QStringLiteral("11222333000181");

// A CNPJ with its check digits, allowed to fetch the NFC-e XML.
inline const QString kOutsideCnpj = QStringLiteral("11444777000161");

// Options with the numeric code pinned, so the key is known beforehand.
inline BuildOptions PinnedOptions() {
    BuildOptions o;
    o.numericCode = [](int) { return 24681357; };
    o.autXmlCnpj = kOutsideCnpj;
    o.respTecCnpj = kOutsideCnpj;
    o.respTecContato = QStringLiteral("Suporte");
    o.respTecEmail = QStringLiteral("suporte@example.com");
    o.respTecFone = QStringLiteral("1133334444");
    return o;
}

class ShopDatabase {
public:
    ShopDatabase() {
        db = std::make_unique<Tdm>(qv::test::TestDatabase::shared().settings());
        qv::dm = db.get();
        for (const char* t : {"venda", "movestoque", "docreceber", "clientes", "produtos", "rastro",
                              "nf", "cfop", "nfe_emissao"})
            run(QStringLiteral("DELETE FROM ") + QLatin1String(t));
        run(QStringLiteral(
            "UPDATE parametros SET razaosocial = 'ÓTICA QUORVIN LTDA', fantasia = 'QUORVIN', "
            "endereco = 'RUA DAS FLORES', bairro = 'CENTRO', cidade = 'SÃO PAULO', uf = 'SP', "
            "fone1 = '33334444', ddd = '11', cnpj = '11222333000181', ie = '110042490114', "
            "numero = 100, cep = '01001000', CRT = '3', codigo_municipio = '3550308', "
            "aliicms = 18, ultnfce = 41"));
        run(QStringLiteral("INSERT INTO cfop (codigo, descricao) VALUES "
                           "('5102', 'VENDA DE MERCADORIA NO ESTADO'), "
                           "('6102', 'VENDA DE MERCADORIA FORA DO ESTADO')"));
        run(QStringLiteral(
            "INSERT INTO clientes (codigo, tipo, cpf, rg, nome, fantasia, endereco, bairro, "
            "cidade, estado, cep, fone1) VALUES "
            "(20, 'F', '12345678909', '', 'JOÃO DA SILVA', '', 'RUA A', 'CENTRO', 'RIO DE "
            "JANEIRO', 'RJ', '20040002', '2133334444'), "
            "(21, 'J', '11444777000161', '110042490114', 'ÓPTICA CLIENTE LTDA', 'CLIENTE', "
            "'AV B', 'VILA', 'SANTA BARBARA D''OESTE', 'SP', '13450000', '1934445555')"));
        run(QStringLiteral("INSERT INTO produtos (codigo, nome, ncm, undint, redicms) VALUES "
                           "(101, 'ARMAÇÃO ACETATO', '90031100', 'UN', 0), "
                           "(102, 'LENTE CR39', '90015000', 'PC', 0)"));
        session().reset();
        session().logIn(QStringLiteral("ANA"));
        session().setTradeName(QStringLiteral("QUORVIN"));
    }
    ~ShopDatabase() { qv::dm = nullptr; }

    QSqlQuery run(const QString& sql) { return db->ZConnection1.run(sql); }
    QVariant scalar(const QString& sql) { return db->ZConnection1.scalar(sql); }
    Connection& connection() { return db->ZConnection1; }

    // A closed sale of client 20 with two exits (50,00 and 30,00), paid by
    // credit card and in cash.
    void SaleV000123() {
        run(QStringLiteral(
            "INSERT INTO venda (vendaI, formapagto, cliente, subtotal, desconto, total, fechada, "
            "data) VALUES ('V000123', 'CC', 20, 50, 0, 50, 'S', '2026-01-15'), "
            "('V000123', 'AV', 20, 30, 0, 30, 'S', '2026-01-15')"));
        run(QStringLiteral(
            "INSERT INTO movestoque (documento, favorecido, produto, data, TipoMov, qtd, VlrUnit, "
            "VlrTotal, und) VALUES "
            "('V000123', 20, 101, '2026-01-15', 'SV', 1, 50, 50, 'UN'), "
            "('V000123', 20, 102, '2026-01-15', 'SV', 2, 15, 30, 'UN')"));
    }

    std::unique_ptr<Tdm> db;
};

} // namespace qv::nfe::samples
