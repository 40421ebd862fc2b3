// Esc in the windows the menu opens: it leaves those whose habit is to be
// left by it, from whatever field holds the focus, and does nothing in the
// supplier registry, which is left through "Sair" only.
#include "data/Session.h"
#include "data/Tdm.h"
#include "platform/ui/WindowRegistry.h"
#include "tests/support/GuiHelpers.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestDatabase.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace qv;
using qv::test::ScriptedDialogs;
using qv::test::TestDatabase;

namespace {

class EscapeTest : public ::testing::Test {
protected:
    void SetUp() override {
        session().reset();
        session().logIn(QStringLiteral("ADMIN"));
        db = std::make_unique<Tdm>(TestDatabase::shared().settings());
        dm = db.get();
    }
    void TearDown() override {
        dm = nullptr;
        session().reset();
    }
    std::unique_ptr<Tdm> db;
    ScriptedDialogs dialogs;
};

TEST_F(EscapeTest, EscLeavesTheWindowsWhoseHabitItIs) {
    const struct {
        const char* window;
        const char* field; // the field the clerk is in
        bool leaves;
    } cases[] = {
        {"TFrmGrupo", "DBGrid1", true},
        {"TFrmSangria", "edhistorico", true},
        {"TFrmContasCorrentes", "edano", true},
        {"TFrmCadfornecedores", "edpesquisa", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        std::unique_ptr<QDialog> w(WindowRegistry::create(QString::fromLatin1(c.window)));
        ASSERT_TRUE(w);
        ASSERT_TRUE(test::activate(*w));
        auto* field = w->findChild<QWidget*>(QString::fromLatin1(c.field));
        ASSERT_TRUE(field);
        field->setFocus();
        ASSERT_EQ(test::focused(), QLatin1String(c.field));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_EQ(w->isVisible(), !c.leaves);
        if (c.leaves) {
            EXPECT_EQ(w->result(), QDialog::Rejected);
        }
        EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
    }
}

} // namespace
