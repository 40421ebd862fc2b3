// Reading the postal-code service's answer, against a stub on 127.0.0.1.
#include "registries/PostalCodeLookup.h"
#include "tests/registries/HttpStub.h"

#include <gtest/gtest.h>

using qv::PostalAddress;
using qv::PostalCodeLookup;

namespace {

TEST(PostalCodeLookup, ReadsFlatJsonValues) {
    const QString json = QStringLiteral(
        R"({"cep":"65010-000","logradouro": "Rua A","bairro":"Centro","uf":"MA","ibge":"2111300)");
    EXPECT_EQ(PostalCodeLookup::ExtrairCampoJson(json, QStringLiteral("logradouro")),
              QStringLiteral("Rua A"));
    EXPECT_EQ(PostalCodeLookup::ExtrairCampoJson(json, QStringLiteral("bairro")),
              QStringLiteral("Centro"));
    EXPECT_EQ(PostalCodeLookup::ExtrairCampoJson(json, QStringLiteral("localidade")), QString());
    EXPECT_EQ(PostalCodeLookup::ExtrairCampoJson(json, QStringLiteral("ibge")), QString())
        << "no closing quote";
    EXPECT_EQ(PostalCodeLookup::ExtrairCampoJson(QStringLiteral(R"({"uf":"M\u00c1"})"),
                                                 QStringLiteral("uf")),
              QStringLiteral("M\\u00c1"))
        << "escapes are not decoded";
}

TEST(PostalCodeLookup, SendsOnlyTheDigitsAndTakesAMissingKeyAsEmpty) {
    qv::test::HttpStub stub(R"({"logradouro": "Rua S)"
                            "\xC3\xA3"
                            R"(o Pantale)"
                            "\xC3\xA3"
                            R"(o", "uf": "MA", "ibge": "2111300"})");
    PostalAddress address;
    QString failure;
    ASSERT_TRUE(
        PostalCodeLookup(stub.host()).ConsultarCep(QStringLiteral("65010 - 000"), address, failure))
        << failure.toStdString();
    EXPECT_EQ(stub.requests(), QStringList{QStringLiteral("GET /ws/65010000/json/ HTTP/1.1")});
    EXPECT_EQ(address.logradouro, QStringLiteral("Rua São Pantaleão"));
    EXPECT_EQ(address.bairro, QString());
    EXPECT_EQ(address.uf, QStringLiteral("MA"));
    EXPECT_EQ(address.ibge, QStringLiteral("2111300"));
}

TEST(PostalCodeLookup, UnknownCodeAndUnreachableServiceFail) {
    qv::test::HttpStub stub(R"({"erro": true})");
    PostalAddress address;
    QString failure;
    EXPECT_FALSE(
        PostalCodeLookup(stub.host()).ConsultarCep(QStringLiteral("99999999"), address, failure));
    EXPECT_EQ(failure, QStringLiteral("CEP não encontrado"));

    const QString host = stub.host();
    stub.stop();
    EXPECT_FALSE(PostalCodeLookup(host).ConsultarCep(QStringLiteral("65010000"), address, failure));
    EXPECT_TRUE(failure.startsWith(QStringLiteral("Erro ao consultar CEP: ")))
        << failure.toStdString();
    EXPECT_GT(failure.size(), QStringLiteral("Erro ao consultar CEP: ").size());
    EXPECT_TRUE(address.logradouro.isEmpty() && address.uf.isEmpty());
}

TEST(PostalCodeLookup, AServiceHostIsAskedOverHttps) {
    EXPECT_EQ(
        PostalCodeLookup::RequestUrl(QStringLiteral("viacep.com.br"), QStringLiteral("65010000")),
        QUrl(QStringLiteral("https://viacep.com.br/ws/65010000/json/")));
    // A plain server behind a bare host never sees the request: the lookup
    // opens TLS, fails, and fills nothing.
    qv::test::HttpStub stub(R"({"logradouro": "Rua A", "uf": "MA"})");
    PostalAddress address;
    QString failure;
    EXPECT_FALSE(PostalCodeLookup(stub.address(), 5000)
                     .ConsultarCep(QStringLiteral("65010000"), address, failure));
    EXPECT_TRUE(failure.startsWith(QStringLiteral("Erro ao consultar CEP: ")))
        << failure.toStdString();
    EXPECT_TRUE(stub.requests().isEmpty());
    EXPECT_TRUE(address.logradouro.isEmpty() && address.uf.isEmpty());
}

} // namespace
