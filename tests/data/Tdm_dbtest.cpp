#include "data/AuditRow.h"
#include "data/Session.h"
#include "data/Tdm.h"
#include "platform/Clock.h"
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

TEST_F(TdmTest, AuditRowSameThroughBothPathsButForTheTime)
{
    session().setUserName(QStringLiteral("OPERADORA COM NOME MUITO LONGO"));
    dm.ZConnection1.run(QStringLiteral("DELETE FROM rastro"));
    AuditRow row;
    row.rotina = QStringLiteral("DOC. RECEBER");
    row.operacao = QStringLiteral("B");
    row.historico = QStringLiteral("Vlr ref CC");
    row.favorecido = 12;
    row.valor = 150.0;
    row.obs = QStringLiteral("12/12/2026");
    Clock::setFixed(QDateTime(QDate(2026, 12, 12), QTime(10, 0, 1)));
    row.writeThroughDataset(dm);
    Clock::setFixed(QDateTime(QDate(2026, 12, 12), QTime(10, 0, 2)));
    row.writeThroughProcedure(dm);
    Clock::reset();
    session().reset();

    QSqlQuery q = dm.ZConnection1.run(
        QStringLiteral("SELECT data, operador, rotina, operacao, historico, favorecido, valor, obs, hora "
                       "FROM rastro ORDER BY hora"));
    ASSERT_TRUE(q.next());
    QVariantList first;
    for (int i = 0; i < 8; ++i)
        first << q.value(i);
    const QString firstTime = q.value(8).toString();
    ASSERT_TRUE(q.next());
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(q.value(i), first[i]) << "column " << i;
    EXPECT_EQ(firstTime, QStringLiteral("10:00:01"));
    EXPECT_EQ(q.value(8).toString(), QStringLiteral("10:00:02"));
    EXPECT_EQ(first[1].toString(), QStringLiteral("OPERADORA COM NOME M")) << "operator cut to 20";
    EXPECT_FALSE(q.next());
}
