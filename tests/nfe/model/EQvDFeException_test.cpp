#include "nfe/model/EQvDFeException.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

TEST(EQvDFeException, CarriesTheMessageUnchanged)
{
    const QString message = QStringLiteral("Não encontrei inicio do URI: aspas inicial");
    try {
        throw EQvDFeException(message);
    } catch (const std::exception& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), message);
    }
    const EQvDFeException raw = EQvDFeException::CreateRaw(QStringLiteral(" a\nb "));
    EXPECT_EQ(raw.Message(), QStringLiteral(" a\nb "));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
