#include "data/Tdm.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace qv;
using qv::test::TestDatabase;

class TdmTest : public ::testing::Test {
protected:
    void SetUp() override { dm.ZConnection1.open(); }
    Tdm dm{TestDatabase::shared().settings()};
};

TEST_F(TdmTest, EveryDatasetOpensWithItsOwnSql)
{
    int opened = 0;
    for (Query* q : dm.datasets()) {
        if (q->sqlLines().isEmpty())
            continue; // waits for a window to give it its SQL
        EXPECT_NO_THROW(q->open()) << q->name().toStdString();
        EXPECT_TRUE(q->isActive()) << q->name().toStdString();
        ++opened;
    }
    EXPECT_EQ(opened, dm.datasets().size() - 4); // municipios, funcoes_servicos, controlcaixa, pedidosOT
    dm.pedidosOT.setSql(QStringLiteral("select * from pedidosot"));
    EXPECT_NO_THROW(dm.pedidosOT.open());
}

TEST_F(TdmTest, PersistentFieldsByComponentName)
{
    dm.clientes.open();
    dm.venda.open();
    dm.vendaformaspagto.open();
    dm.parametros.open();
    EXPECT_EQ(dm.persistentField(QStringLiteral("clientesnome")).fieldName(), QStringLiteral("nome"));
    EXPECT_EQ(&dm.persistentField(QStringLiteral("vendaformaspagtovalor")),
              dm.vendaformaspagto.findField(QStringLiteral("valor")));
    EXPECT_EQ(&dm.persistentField(QStringLiteral("vendavendaI")), dm.venda.findField(QStringLiteral("vendaI")));
    EXPECT_THROW(dm.persistentField(QStringLiteral("clientesnada")), DatabaseError);
    EXPECT_EQ(dm.parametros.recordCount(), 1) << "the seed leaves one settings row";
}
