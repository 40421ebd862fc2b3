// The product groups: the tree rules of the code, the save and the
// delete guard, through the window and through the steps.
#include "registries/GroupRecords.h"
#include "registries/TFrmGrupo.h"
#include "tests/registries/RegistryFixture.h"
#include "tests/support/GuiHelpers.h"
#include "tests/support/ScriptedDialogs.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace qv;
using qv::test::ScriptedDialogs;

namespace {

// Tests the product groups, whose code is a tree: two digits make a main group, and four digits
// make a sub-group whose first two digits must already exist. SetUp() replaces the stored groups
// with three known ones, on which the expected messages and counts depend. The rules are tested
// twice, on leaving the code field and again on saving, and the delete guard is tested both
// directly on GroupRecords and through the window.
class GroupsTest : public qv::test::RegistryFixture {
protected:
    void SetUp() override {
        RegistryFixture::SetUp();
        // Products go first because they refer to groups by code; with none left, the deletion
        // tests decide which groups are in use.
        run(QStringLiteral("DELETE FROM produtos"));
        run(QStringLiteral("DELETE FROM grupos"));
        // 01 has a sub-group and 02 has none, so 02 is the one main group here that can be
        // deleted.
        run(QStringLiteral("INSERT INTO grupos (codigo, descricao) VALUES "
                           "('01', 'ARMACOES'), ('0101', 'METAL'), ('02', 'LENTES')"));
    }
    // Types a code with a description present and leaves the code field.
    QStringList leaveCode(TFrmGrupo& w, const QString& code, int messages) {
        // Made anew in each call, so the returned texts are those of this code alone. The
        // parameter messages says how many of them get an Ok.
        ScriptedDialogs dialogs;
        for (int i = 0; i < messages; ++i)
            dialogs.answer(DialogResult::Ok);
        // A previous call leaves the window in edit mode with Novo disabled, so that entry is
        // cancelled first.
        if (!w.btnovo->isEnabled())
            w.btcancelar->click();
        w.btnovo->click();
        w.eddescricao->setText(QStringLiteral("NOVO"));
        w.mecodigo->setFocus();
        QTest::keyClicks(w.mecodigo, code);
        // Moving the focus away is what runs the check; nothing is saved here.
        w.btgravar->setFocus();
        return dialogs.texts();
    }
};

TEST_F(GroupsTest, LeavingTheCodeTestsTheTreeRules) {
    TFrmGrupo w;
    ASSERT_TRUE(qv::test::activate(w));
    EXPECT_EQ(leaveCode(w, QStringLiteral("0301"), 1),
              QStringList{QStringLiteral("Conta Superior não Localizada")});
    // A refused code gets the focus back, so the user can correct it.
    EXPECT_EQ(w.focusWidget(), w.mecodigo);
    // Three digits fit neither level. Leaving the field reports both the bad length and the
    // missing parent, while the save in the next test stops at the first message.
    EXPECT_EQ(leaveCode(w, QStringLiteral("011"), 2),
              (QStringList{QStringLiteral("Preenchimento Incorreto..."),
                           QStringLiteral("Conta Superior não Localizada")}));
    EXPECT_EQ(leaveCode(w, QStringLiteral("01"), 1),
              QStringList{QStringLiteral("Conta já Cadastrada")});
    // Accepted in silence: the parent 01 exists and 0102 is not taken.
    EXPECT_TRUE(leaveCode(w, QStringLiteral("0102"), 0).isEmpty());
    EXPECT_EQ(w.mecodigo->text(), QStringLiteral("01.02")) << "a sub-group is shown with its dot";
}

TEST_F(GroupsTest, GravarRefusesCodesOutsideTheTreeAndSavesWithAudit) {
    TFrmGrupo w;
    ASSERT_TRUE(qv::test::activate(w));
    const struct {
        const char* code;
        const char* message;
    } refused[] = {{"0301", "Conta Superior não Localizada"},
                   {"011", "Preenchimento Incorreto..."},
                   {"0101", "Conta já Cadastrada"}};
    for (const auto& c : refused) {
        ScriptedDialogs dialogs;
        dialogs.answer(DialogResult::Ok);
        w.btnovo->click();
        // The code is set without typing it or moving the focus out of the field, so the save has
        // to apply the tree rules itself.
        w.mecodigo->setText(QString::fromLatin1(c.code));
        w.eddescricao->setText(QStringLiteral("NOVO"));
        w.btgravar->click();
        EXPECT_EQ(dialogs.texts(), QStringList{QString::fromUtf8(c.message)}) << c.code;
        EXPECT_TRUE(w.btgravar->isEnabled()) << "stays in edit mode";
        w.btcancelar->click();
    }
    // Still the three groups of SetUp(): no refused code was stored.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM grupos")).toInt(), 3);

    ScriptedDialogs dialogs;
    w.btnovo->click();
    w.mecodigo->setText(QStringLiteral("0201"));
    w.eddescricao->setText(QStringLiteral("MONOFOCAL"));
    w.btgravar->click();
    EXPECT_TRUE(dialogs.texts().isEmpty());
    EXPECT_EQ(scalar(QStringLiteral("SELECT descricao FROM grupos WHERE codigo='0201'")).toString(),
              QStringLiteral("MONOFOCAL"));
    // The window stays on the group just saved, so it can be changed without a new search.
    w.btalterar->click();
    w.eddescricao->setText(QStringLiteral("VISAO SIMPLES"));
    w.btgravar->click();
    EXPECT_EQ(auditRows(), (QStringList{QStringLiteral("GRUPOS/I/0201 MONOFOCAL/0"),
                                        QStringLiteral("GRUPOS/A/0201 VISAO SIMPLES/0")}));
}

TEST_F(GroupsTest, AGroupInUseCannotBeDeleted) {
    run(QStringLiteral("INSERT INTO produtos (nome, grupo, servico) VALUES ('ARO', '0101', 'N')"));
    GroupRecords groups(*dm);
    EXPECT_TRUE(groups.inUse(QStringLiteral("0101"))) << "a product uses it";
    EXPECT_TRUE(groups.inUse(QStringLiteral("01"))) << "a sub-group uses it";
    EXPECT_FALSE(groups.inUse(QStringLiteral("02")));
    // A main group whose sub-group has no product is in use all the same.
    run(QStringLiteral("INSERT INTO grupos (codigo, descricao) VALUES ('03', 'SOLARES'), "
                       "('0301', 'INFANTIL')"));
    EXPECT_TRUE(groups.inUse(QStringLiteral("03"))) << "only its sub-group uses it";
    EXPECT_FALSE(groups.inUse(QStringLiteral("0301")));
    // Takes the two extra groups out again, because the count below expects the three of SetUp().
    run(QStringLiteral("DELETE FROM grupos WHERE codigo IN ('03', '0301')"));

    TFrmGrupo w;
    ASSERT_TRUE(qv::test::activate(w));
    {
        ScriptedDialogs dialogs;
        // Two answers are needed, as the guard speaks after the deletion has been confirmed: Yes
        // to the question, then Ok to the refusal.
        dialogs.answer(DialogResult::Yes);
        dialogs.answer(DialogResult::Ok);
        // The fields are filled directly, without picking a row: the deletion goes by the code
        // shown in the window.
        w.mecodigo->setText(QStringLiteral("0101"));
        w.eddescricao->setText(QStringLiteral("METAL"));
        w.btexcluir->click();
        EXPECT_EQ(dialogs.texts().last(), QStringLiteral("Grupo com Movimentação"));
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM grupos")).toInt(), 3);
    EXPECT_TRUE(auditRows().isEmpty());
    {
        ScriptedDialogs dialogs;
        // One answer is enough here, for the confirmation.
        dialogs.answer(DialogResult::Yes);
        w.mecodigo->setText(QStringLiteral("02"));
        w.eddescricao->setText(QStringLiteral("LENTES"));
        w.btexcluir->click();
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM grupos WHERE codigo='02'")).toInt(), 0);
    EXPECT_EQ(auditRows(), QStringList{QStringLiteral("GRUPOS/E/02 LENTES/0")});
}

} // namespace
