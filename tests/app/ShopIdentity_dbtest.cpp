// The shop's settings file refuses what an NF-e issuer cannot be: bytes that
// are not UTF-8, characters an NF-e text does not take, a CNPJ of one
// repeated digit, an IE the state's rule refuses or "ISENTO", a text past its
// column; each names the field, quotes the value by its start, and changes
// nothing. "S/N" is a street number.
#include "BuildSettings.h"
#include "app/ShopIdentity.h"
#include "data/ShopParameters.h"
#include "data/Tdm.h"
#include "tests/support/TestDatabase.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qv;
using qv::test::TestDatabase;

namespace {

// Each test swaps one line of the example settings file, applies the result to the shared test
// database and then looks at the parametros row. An empty string from applyWith means the file was
// accepted; otherwise it is the refusal's message. The database outlives a single test, so a test
// first applies a file it knows to be good before it compares anything.
class ShopIdentityTest : public ::testing::Test {
protected:
    void SetUp() override {
        db = std::make_unique<Tdm>(TestDatabase::shared().settings());
        QFile f(QString::fromLatin1(build::kSourceDir) + QStringLiteral("/data/shop.env"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        good = f.readAll();
        ASSERT_TRUE(dir.isValid());
    }
    // The example file with the line of `key` replaced by `line`, applied.
    QString applyWith(const char* key, const QByteArray& line) {
        QByteArray text = good;
        // The search includes the line break before the key and the '=' after it, so only a whole
        // key at the start of a line matches. A key that is not found gives -1 + 1 = 0, which the
        // next check reports.
        const qsizetype at = text.indexOf(QByteArray("\n") + key + '=') + 1;
        EXPECT_GT(at, 0) << key;
        // The line break itself stays, so the following key keeps its own line.
        text.replace(at, text.indexOf('\n', at) - at, line);
        const QString path = dir.filePath(QStringLiteral("shop.env"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        // Closing flushes the buffered bytes; applyFile opens the same path by name and must find
        // them on disk.
        f.close();
        return ShopIdentitySetup::applyFile(db->ZConnection1, path);
    }
    // Flattens every column of every row, so a change in any column, or a second row, makes two
    // snapshots differ.
    QVariantList settingsRow() {
        QSqlQuery q = db->ZConnection1.run(QStringLiteral("SELECT * FROM parametros"));
        QVariantList out;
        while (q.next())
            for (int i = 0; i < q.record().count(); ++i)
                out << q.value(i);
        return out;
    }

    std::unique_ptr<Tdm> db;
    QByteArray good;
    QTemporaryDir dir;
};

TEST_F(ShopIdentityTest, ValuesAnIssuerCannotHaveAreRefusedByTheirField) {
    // With the example's values already in the row, a refused file differs from it in one field
    // only, and that field would show if it were written.
    ASSERT_EQ(applyWith("QV_SHOP_FANTASIA", "QV_SHOP_FANTASIA='OTICA EXEMPLO'"), QString());
    const QVariantList before = settingsRow();
    // The line is a QByteArray because some cases are not text: \xd3 opens a two-byte UTF-8
    // sequence that the 'T' after it does not continue, and the explicit length 24 keeps the bytes
    // after the NUL. U+2605 and U+FFFD are well-formed UTF-8, so they must fail as characters, not
    // as encoding. The IE ending in 115 differs from the accepted 110042490114 only in its last
    // check digit.
    const struct {
        const char* key;
        QByteArray line;
        const char* message;
    } refused[] = {
        {"QV_SHOP_RAZAO_SOCIAL", "QV_SHOP_RAZAO_SOCIAL='\xd3TICA EXEMPLO LTDA'",
         "o texto não está em UTF-8 (QV_SHOP_RAZAO_SOCIAL)"},
        {"QV_SHOP_FANTASIA", "QV_SHOP_FANTASIA='OTICA \xff\xfe'",
         "o texto não está em UTF-8 (QV_SHOP_FANTASIA)"},
        {"QV_SHOP_FANTASIA", "QV_SHOP_FANTASIA='OTICA\tEXEMPLO'",
         "Nome fantasia (QV_SHOP_FANTASIA) tem um caractere que a NF-e não aceita (U+0009): "
         "\"OTICA?EXEMPLO\"."},
        {"QV_SHOP_FANTASIA", "QV_SHOP_FANTASIA='OTICA \x1b[31mEXEMPLO'",
         "Nome fantasia (QV_SHOP_FANTASIA) tem um caractere que a NF-e não aceita (U+001B)"},
        {"QV_SHOP_BAIRRO", QByteArray("QV_SHOP_BAIRRO='CEN\0TRO'", 24),
         "Bairro (QV_SHOP_BAIRRO) tem um caractere que a NF-e não aceita (U+0000)"},
        {"QV_SHOP_ENDERECO", "QV_SHOP_ENDERECO='RUA DAS FLORES \xe2\x98\x85'",
         "Endereço (QV_SHOP_ENDERECO) tem um caractere que a NF-e não aceita (U+2605)"},
        {"QV_SHOP_ENDERECO", "QV_SHOP_ENDERECO='RUA \xef\xbf\xbd'",
         "Endereço (QV_SHOP_ENDERECO) tem um caractere que a NF-e não aceita (U+FFFD)"},
        {"QV_SHOP_CNPJ", "QV_SHOP_CNPJ='00.000.000/0000-00'",
         "CNPJ (QV_SHOP_CNPJ) inválido: \"00000000000000\" tem todos os dígitos iguais."},
        {"QV_SHOP_IE", "QV_SHOP_IE=ISENTO",
         "Inscrição estadual (QV_SHOP_IE): o emitente da NF-e não é ISENTO"},
        {"QV_SHOP_IE", "QV_SHOP_IE='110.042.490.115'",
         "Inscrição estadual (QV_SHOP_IE) \"110042490115\" inválida para SP."},
        {"QV_SHOP_NUMERO", "QV_SHOP_NUMERO=12A", "Número (QV_SHOP_NUMERO) deve ter só dígitos"},
        {"QV_SHOP_FANTASIA", "QV_SHOP_FANTASIA='" + QString(51, QChar(0xC7)).toUtf8() + "'",
         "Nome fantasia (QV_SHOP_FANTASIA) passa de 50 caracteres"},
    };
    // The messages are compared as fragments, and the row is checked after each case, so the trace
    // names the line that wrote something.
    for (const auto& r : refused) {
        SCOPED_TRACE(r.line.toStdString());
        const QString message = applyWith(r.key, r.line);
        EXPECT_TRUE(message.contains(QString::fromUtf8(r.message))) << message.toStdString();
        EXPECT_EQ(settingsRow(), before);
    }

    // A value of ten thousand characters is quoted by its start only.
    const QString message =
        applyWith("QV_SHOP_RAZAO_SOCIAL", "QV_SHOP_RAZAO_SOCIAL='" + QByteArray(10000, 'A') + "'");
    EXPECT_TRUE(message.startsWith(
        QStringLiteral("Razão social (QV_SHOP_RAZAO_SOCIAL) passa de 50 caracteres: \"AAAA")))
        << message.left(200).toStdString();
    // The text before the quoted value takes 61 characters, so a message under 120 leaves at most
    // 58 for the quoted start and whatever closes it.
    EXPECT_LT(message.size(), 120);
    EXPECT_EQ(settingsRow(), before);
}

TEST_F(ShopIdentityTest, WhatAnIssuerMayHaveIsWritten) {
    // No street number, an IE typed with its points, fifty accented letters.
    ASSERT_EQ(applyWith("QV_SHOP_NUMERO", "QV_SHOP_NUMERO=S/N"), QString());
    // The column is a number, so "S/N" is stored as 0.
    EXPECT_EQ(ShopParameters::read(db->ZConnection1).heading.numero, 0);
    ASSERT_EQ(applyWith("QV_SHOP_IE", "QV_SHOP_IE='110.042.490.114'"), QString());
    EXPECT_EQ(ShopParameters::read(db->ZConnection1).heading.ie, QStringLiteral("110042490114"));
    // Fifty of these letters are 100 bytes in UTF-8; the limit counts characters, so 50 pass here
    // and 51 are refused above.
    const QString accented = QString(50, QChar(0xC7));
    ASSERT_EQ(applyWith("QV_SHOP_FANTASIA", "QV_SHOP_FANTASIA='" + accented.toUtf8() + "'"),
              QString());
    EXPECT_EQ(ShopParameters::read(db->ZConnection1).heading.fantasia, accented);
    // Leaves an ordinary trade name in the shared database. The number and the IE are back
    // already, since each call starts again from the example file.
    ASSERT_EQ(applyWith("QV_SHOP_FANTASIA", "QV_SHOP_FANTASIA='OTICA EXEMPLO'"), QString());
}

} // namespace
