// The services registry: the insert with its audit row, the duplicate
// name, the price and name changes and the delete guard.
#include "data/Tdm.h"
#include "registries/ServiceRecords.h"
#include "registries/TFrmCadServicos.h"
#include "tests/registries/RegistryFixture.h"
#include "tests/support/GuiHelpers.h"
#include "tests/support/ScriptedDialogs.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

using namespace qv;
using qv::test::ScriptedDialogs;

namespace {

// Checks the registry of services, which share the produtos table with goods and are told apart by
// servico 'S' or 'N'. Some tests drive TFrmCadServicos through its fields and buttons, others call
// ServiceRecords directly, and both kinds then read back produtos or the audit rows. SetUp leaves
// one good and no order items, so the counts and the name clashes are predictable. A test that
// expects a message queues its answer in ScriptedDialogs before the click that opens it.
class ServicesTest : public qv::test::RegistryFixture {
protected:
    void SetUp() override {
        RegistryFixture::SetUp();
        // Order items point at products through produto; a leftover one could make hasMovement
        // true for a code under test.
        run(QStringLiteral("DELETE FROM movpedido"));
        run(QStringLiteral("DELETE FROM produtos"));
        // This good holds the name that the tests try to give to a service. It also adds one to
        // any count over produtos that does not filter by servico.
        run(QStringLiteral("INSERT INTO produtos (nome, servico, venda) VALUES "
                           "('ARMACAO ACETATO', 'N', 100)"));
    }
};

TEST_F(ServicesTest, GravarInsertsWithAuditAndRefusesATakenName) {
    ScriptedDialogs dialogs;
    TFrmCadServicos w;
    ASSERT_TRUE(qv::test::activate(w));
    w.btnovo->click();
    w.ednome->setText(QStringLiteral("MONTAGEM"));
    w.edund->setText(QStringLiteral("UN"));
    // Shop notation: the point groups thousands and the comma starts the decimals, so this must be
    // stored as 1234.5.
    w.edvenda->setText(QStringLiteral("1.234,5"));
    w.edvlroticas->setText(QStringLiteral("20"));
    // Four digits, hours then minutes. The column keeps them bare as 0130, while the grid shows
    // 01:30.
    w.mehora->setText(QStringLiteral("0130"));
    w.btgravar->click();
    EXPECT_TRUE(dialogs.texts().isEmpty());
    // Selecting by servico = 'S' also proves that the save set the flag, which the operator does
    // not enter.
    QSqlQuery row = run(QStringLiteral("SELECT codigo, undint, undext, venda, vlroticas, tempo, "
                                       "qtdemb, compra FROM produtos WHERE servico = 'S'"));
    ASSERT_TRUE(row.next());
    const QString code = row.value(0).toString();
    EXPECT_EQ(row.value(1).toString(), QStringLiteral("UN"));
    // One unit is typed, and the save copies it to both undint and undext.
    EXPECT_EQ(row.value(2).toString(), QStringLiteral("UN"));
    EXPECT_DOUBLE_EQ(row.value(3).toDouble(), 1234.5);
    EXPECT_DOUBLE_EQ(row.value(4).toDouble(), 20);
    EXPECT_EQ(row.value(5).toString(), QStringLiteral("0130"));
    EXPECT_DOUBLE_EQ(row.value(6).toDouble(), 1);
    EXPECT_EQ(auditRows(), QStringList{QStringLiteral("SERVIÇOS/I/MONTAGEM/") + code});
    EXPECT_TRUE(w.btnovo->isEnabled());

    // A product's name is taken as well: the operator is told, nothing is written.
    dialogs.answer(DialogResult::Ok);
    w.btnovo->click();
    w.ednome->setText(QStringLiteral("ARMACAO ACETATO"));
    w.edvenda->setText(QStringLiteral("10"));
    w.btgravar->click();
    EXPECT_EQ(dialogs.texts(), QStringList{ServiceRecords::NameExistsMessage});
    EXPECT_TRUE(w.btgravar->isEnabled()) << "the panel stays open for a correction";
    // The good from SetUp plus MONTAGEM make 2; a third row would mean the refused name was
    // stored.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM produtos")).toInt(), 2);
}

// Another window left the shared product list on a product: the services
// window still opens on the services.
TEST_F(ServicesTest, TheWindowOpensOnTheServices) {
    run(QStringLiteral("INSERT INTO produtos (nome, servico, venda, vlroticas, undint, tempo) "
                       "VALUES ('SOLDA DE ARMACAO COM REFORCO', 'S', 1250, 30, 'UN', "
                       "'0130')"));
    // Sorted by servico, 'N' comes before 'S', so the shared list stands on the good. The assert
    // below confirms that starting point before the window opens.
    Tdm::reopenOn(dm->produtos, {QStringLiteral("select * from produtos order by servico")});
    ASSERT_EQ(dm->produtos.fieldByName(QStringLiteral("nome")).asString(),
              QStringLiteral("ARMACAO ACETATO"));
    ScriptedDialogs dialogs;
    TFrmCadServicos w;
    ASSERT_TRUE(qv::test::activate(w));
    // One row although produtos holds two: the window has to select its own rows instead of taking
    // over the shared list as it stands.
    ASSERT_EQ(w.DBGrid1->model()->rowCount(), 1);
    EXPECT_EQ(w.DBGrid1->model()->index(0, 1).data().toString(),
              QStringLiteral("SOLDA DE ARMACAO COM REFORCO"));
    EXPECT_EQ(w.DBGrid1->model()->index(0, 5).data().toString(), QStringLiteral("01:30"));
    // Layout requests wait in the event queue. Delivering them now gives the grid its final
    // geometry before the texts are measured for cuts.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_EQ(qv::test::cutTexts(*w.DBGrid1), QStringList());
}

// Works without the window. Only the steps that succeed may leave audit rows, so the refused
// rename and the unreadable price must be missing from the list at the end.
TEST_F(ServicesTest, PriceAndNameChangesAreAudited) {
    ServiceRecords services(*dm);
    int code = 0;
    // save hands the new code back through the pointer. The later steps address the row by it,
    // hence the assert.
    ASSERT_EQ(services.save({QStringLiteral("LIMPEZA"), QStringLiteral("UN"), QStringLiteral("15"),
                             QString(), QString()},
                            &code),
              ServiceRecords::SaveOutcome::Saved);
    // The price arrives as typed text: Shop goes to venda and Optics to vlroticas. Here 17,5 is
    // stored as 17.5 and audited as 17,50.
    services.changePrice(code, ServiceRecords::Price::Shop, QStringLiteral("17,5"));
    services.changePrice(code, ServiceRecords::Price::Optics, QStringLiteral("12"));
    // The name belongs to a good, so the clash is looked up beyond the services. It is reported by
    // the return value, not by an exception.
    EXPECT_FALSE(services.rename(code, QStringLiteral("ARMACAO ACETATO")));
    EXPECT_TRUE(services.rename(code, QStringLiteral("LIMPEZA ULTRASSOM")));
    EXPECT_THROW(services.changePrice(code, ServiceRecords::Price::Shop, QStringLiteral("abc")),
                 std::exception);
    QSqlQuery row =
        run(QStringLiteral("SELECT nome, venda, vlroticas FROM produtos WHERE codigo = ?"), {code});
    ASSERT_TRUE(row.next());
    EXPECT_EQ(row.value(0).toString(), QStringLiteral("LIMPEZA ULTRASSOM"));
    EXPECT_DOUBLE_EQ(row.value(1).toDouble(), 17.5);
    EXPECT_DOUBLE_EQ(row.value(2).toDouble(), 12);
    const QString c = QString::number(code);
    EXPECT_EQ(auditRows(), (QStringList{QStringLiteral("SERVIÇOS/I/LIMPEZA/") + c,
                                        QStringLiteral("SERVIÇOS/A/Valor na Loja: 17,50/") + c,
                                        QStringLiteral("SERVIÇOS/A/Valor na Ótica: 12,00/") + c,
                                        QStringLiteral("SERVIÇOS/A/LIMPEZA ULTRASSOM/") + c}));
}

// The guard is a question put to hasMovement before remove is called; the test removes only the
// service for which the answer is no.
TEST_F(ServicesTest, AServiceInAnOrderIsNotDeleted) {
    ServiceRecords services(*dm);
    int used = 0, free = 0;
    services.save({QStringLiteral("AJUSTE"), QString(), QStringLiteral("5"), {}, {}}, &used);
    services.save({QStringLiteral("SOLDA"), QString(), QStringLiteral("30"), {}, {}}, &free);
    run(QStringLiteral("INSERT INTO movpedido (produto) VALUES (?)"), {used});
    EXPECT_TRUE(services.hasMovement(used));
    EXPECT_FALSE(services.hasMovement(free));
    services.remove(free, QStringLiteral("SOLDA"));
    // The filter leaves out the good from SetUp, so the one row counted is AJUSTE.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM produtos WHERE servico='S'")).toInt(), 1);
}

} // namespace
