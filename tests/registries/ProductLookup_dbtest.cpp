// The product lookup answers the window that opened it, into the field
// the opener names.
#include "platform/ui/WindowRegistry.h"
#include "registries/TFrmProdutosCons.h"
#include "tests/registries/RegistryFixture.h"
#include "tests/support/GuiHelpers.h"
#include "tests/support/ScriptedDialogs.h"

#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

using namespace qv;
using qv::test::ScriptedDialogs;

// Stand-in of the optics work order.
class TFrmOtica : public FormBase {
    Q_OBJECT
public:
    // Both fields and the layout have the window as parent, so they are destroyed with it.
    TFrmOtica() {
        edarmacao = new QLineEdit(this);
        edarmacao->setObjectName(QStringLiteral("edarmacao"));
        edlente = new QLineEdit(this);
        edlente->setObjectName(QStringLiteral("edlente"));
        auto* l = new QVBoxLayout(this);
        l->addWidget(edarmacao);
        l->addWidget(edlente);
    }
    QLineEdit* edarmacao;
    QLineEdit* edlente;
};

namespace {

class ProductLookupTest : public qv::test::RegistryFixture {
protected:
    // The base must run first, as it opens the connection that run() uses. All three names contain
    // "RAY", but the one marked 'S' is a service and has no place in the lookup.
    void SetUp() override {
        RegistryFixture::SetUp();
        run(QStringLiteral("DELETE FROM produtos"));
        run(QStringLiteral("INSERT INTO produtos (nome, servico) VALUES ('ARMACAO RAY', 'N'), "
                           "('LENTE RAY', 'N'), ('MONTAGEM RAY', 'S')"));
    }
    // Builds the steps that will run inside the lookup once it is open. They must be ready
    // beforehand, because openLookup returns only when the window has closed. The name is captured
    // by value, since the steps run after this function has returned.
    static std::function<void(TFrmProdutosCons*)> pick(const QString& name) {
        return [name](TFrmProdutosCons* w) {
            qv::test::activate(*w);
            w->edpesquisa->setFocus();
            w->edpesquisa->setText(name);
            w->DBGrid1->setFocus();
            EXPECT_EQ(w->DBGrid1->model()->rowCount(), 1) << "goods only";
            QTest::keyClick(w->DBGrid1, Qt::Key_Return);
            // A lookup still open here would keep openLookup waiting for good. The failure is
            // recorded first, then the window is closed so that the test can end.
            if (w->isVisible()) {
                ADD_FAILURE() << "the pick did not close the lookup";
                w->reject();
            }
        };
    }
    // The database gives out the codes, so the expected one is read back by name.
    QString codeOf(const char* name) {
        return scalar(QStringLiteral("SELECT codigo FROM produtos WHERE nome = ?"),
                      {QString::fromLatin1(name)})
            .toString();
    }
};

TEST_F(ProductLookupTest, PicksTheGoodsRowIntoTheFieldTheOpenerNames) {
    ScriptedDialogs dialogs;
    TFrmOtica optics;
    ASSERT_TRUE(qv::test::activate(optics));
    {
        // The watcher has to exist before the lookup opens and live until it closes. The block
        // ends it before the second pick sets up its own.
        auto watch = qv::test::whenModal<TFrmProdutosCons>(pick(QStringLiteral("ARMACAO")));
        EXPECT_EQ(WindowRegistry::openLookup(QStringLiteral("TFrmProdutosCons"), &optics,
                                             {optics.edarmacao}),
                  1);
    }
    EXPECT_EQ(optics.edarmacao->text(), codeOf("ARMACAO RAY"));
    EXPECT_TRUE(optics.edlente->text().isEmpty());
    {
        auto watch = qv::test::whenModal<TFrmProdutosCons>(pick(QStringLiteral("LENTE")));
        EXPECT_EQ(WindowRegistry::openLookup(QStringLiteral("TFrmProdutosCons"), &optics,
                                             {optics.edlente}),
                  1);
    }
    // The first field must keep its code: the second pick had the same opener but named the other
    // field.
    EXPECT_EQ(optics.edarmacao->text(), codeOf("ARMACAO RAY"));
    EXPECT_EQ(optics.edlente->text(), codeOf("LENTE RAY"));
}

} // namespace

#include "ProductLookup_dbtest.moc"
