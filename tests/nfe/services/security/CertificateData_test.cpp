// Holder name, CNPJ/CPF and certifying authority as read from a
// certificate's subject and issuer lines.
#include "nfe/services/security/TDadosCertificado.h"

#include <gtest/gtest.h>

using namespace qv::nfe;

TEST(CertificateData, HolderFromSubject) {
    struct Case {
        const char* subject;
        const char* name;
        const char* cnpj;
    };
    const Case cases[] = {
        {"CN=FULANO DE TAL:52998224725, OU=Pessoa Fisica A1, O=ICP-Brasil", "FULANO DE TAL",
         "52998224725"},
        {"C=BR, O=ICP-Brasil, CN=EMPRESA TESTE LTDA:11222333000181", "EMPRESA TESTE LTDA",
         "11222333000181"},
        // Digits that are neither a valid CNPJ nor a valid CPF.
        {"CN=EMPRESA X:11222333000182, O=ICP-Brasil", "EMPRESA X", ""},
        // No colon in the common name: a colon or digits in a later part
        // say nothing of the holder.
        {"CN=EMPRESA TESTE LTDA, OU=RFB e-CNPJ A1:11222333000181", "EMPRESA TESTE LTDA", ""},
        {"O=ICP-Brasil, OU=Sem nome", "", ""},
    };
    for (const Case& c : cases) {
        TDadosCertificado data;
        data.SetSubjectText(QString::fromUtf8(c.subject));
        EXPECT_EQ(data.HolderName, QString::fromUtf8(c.name)) << c.subject;
        EXPECT_EQ(data.HolderCnpj, QString::fromUtf8(c.cnpj)) << c.subject;
    }
}

TEST(CertificateData, AuthorityFromIssuer) {
    struct Case {
        const char* issuer;
        const char* authority;
    };
    const Case cases[] = {
        {"CN=AC EXEMPLO v5, OU=AC RFB", "AC EXEMPLO v5"},
        {"C=BR, O=ICP-Brasil, CN=AC SOLUTI RFB v5", "AC SOLUTI"},
        {"CN= AC TESTE , O=ICP-Brasil", "AC TESTE"},
        {"O=ICP-Brasil", ""},
    };
    for (const Case& c : cases) {
        TDadosCertificado data;
        data.SetIssuerText(QString::fromUtf8(c.issuer));
        EXPECT_EQ(data.CertifyingAuthority, QString::fromUtf8(c.authority)) << c.issuer;
    }
}

TEST(CertificateData, ClearEmptiesEverything) {
    TDadosCertificado data;
    data.SetSubjectText(QStringLiteral("CN=FULANO:52998224725"));
    data.SetIssuerText(QStringLiteral("CN=AC X"));
    data.KeyKind = 1;
    data.Clear();
    EXPECT_TRUE(data.HolderName.isEmpty());
    EXPECT_TRUE(data.HolderCnpj.isEmpty());
    EXPECT_TRUE(data.CertifyingAuthority.isEmpty());
    EXPECT_EQ(data.KeyKind, 0);
    // The same subject again derives again after a clear.
    data.SetSubjectText(QStringLiteral("CN=FULANO:52998224725"));
    EXPECT_EQ(data.HolderCnpj, QStringLiteral("52998224725"));
}
