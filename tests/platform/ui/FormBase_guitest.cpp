// The shared window habits: Enter, focus colour, exit handlers, global
// references and the window registry.
#include "platform/ui/FormBase.h"
#include "platform/ui/WindowRegistry.h"
#include "tests/support/GuiHelpers.h"
#include "tests/support/ScriptedDialogs.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace qv;
using qv::test::ScriptedDialogs;

namespace {

// Three edits one below the other. They are created in the order a, b, c, which is Qt's default
// tab order, so "next control" means a to b to c. The watch methods let a test hang its own
// handlers on FormBase's exit and enter hooks. Q_OBJECT gives the class its own meta-object name,
// ThreeEdits, the name the global reference test looks up.
class ThreeEdits : public FormBase {
    Q_OBJECT
public:
    explicit ThreeEdits(QWidget* parent = nullptr) : FormBase(parent) {
        a = new QLineEdit(this);
        b = new QLineEdit(this);
        c = new QLineEdit(this);
        a->setGeometry(0, 0, 100, 20);
        b->setGeometry(0, 30, 100, 20);
        c->setGeometry(0, 60, 100, 20);
        resize(200, 120);
    }
    void watchExit(std::function<void()> f) { onExit(a, std::move(f)); }
    void watchExitOfB(std::function<void()> f) { onExit(b, std::move(f)); }
    void watchEnter(QWidget* w, std::function<void()> f) { onEnter(w, std::move(f)); }
    QLineEdit* a;
    QLineEdit* b;
    QLineEdit* c;
};

// A dialog that notes its caption when shown and then accepts itself, so a modal open returns
// without a click.
class SelfClosing : public QDialog {
public:
    using QDialog::QDialog;
    // Static because the test never holds the window the registry creates. It keeps its entries
    // from one window to the next, so a test clears it first.
    static inline QStringList opened;

protected:
    void showEvent(QShowEvent* e) override {
        QDialog::showEvent(e);
        opened << windowTitle();
        // The zero timer puts the accept off until the event loop runs again, when the show event
        // is over.
        QTimer::singleShot(0, this, &QDialog::accept);
    }
};

// A window that takes its opener's arguments.
class TFrmTakesArguments : public QDialog {
public:
    // The timer is started before the window is shown, but it can fire only once an event loop
    // runs, which the modal open provides.
    TFrmTakesArguments(const QVariantMap& arguments, QWidget* parent) : QDialog(parent) {
        received = arguments;
        QTimer::singleShot(0, this, &QDialog::accept);
    }
    // Outlives the window, which is gone or out of reach when the test compares the arguments.
    static inline QVariantMap received;
};
// The arguments test opens this window by name without registering it itself, so it depends on
// this line.
QV_REGISTER_WINDOW(TFrmTakesArguments);

} // namespace

// Return and Enter are two keys to Qt, the main one and the keypad's, so each gets one step. The
// window must also stay open, where a dialog could take Enter as its default button.
TEST(FormBase, EnterMovesToTheNextControlAndIsConsumed) {
    ThreeEdits form;
    // QApplication::focusWidget() answers only for the active window, so the tests stop here if
    // the window cannot be activated.
    ASSERT_TRUE(qv::test::activate(form));
    form.a->setFocus();
    QTest::keyClick(form.a, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), form.b);
    QTest::keyClick(form.b, Qt::Key_Enter);
    EXPECT_EQ(QApplication::focusWidget(), form.c);
    EXPECT_TRUE(form.isVisible());
}

// A plain QDialog rejects itself on Escape; these windows must not.
TEST(FormBase, EscDoesNotCloseTheWindow) {
    ThreeEdits form;
    ASSERT_TRUE(qv::test::activate(form));
    form.a->setFocus();
    QTest::keyClick(form.a, Qt::Key_Escape);
    EXPECT_TRUE(form.isVisible());
}

TEST(FormBase, FocusedEditTurnsLightYellowAndBack) {
    ThreeEdits form;
    ASSERT_TRUE(qv::test::activate(form));
    // Read from b before the test gives the focus to any edit, so it is the colour without the
    // highlight.
    const QColor normal = form.b->palette().color(QPalette::Base);
    form.a->setFocus();
    EXPECT_EQ(form.a->palette().color(QPalette::Base), QColor(255, 255, 128));
    EXPECT_EQ(form.b->palette().color(QPalette::Base), normal);
    form.b->setFocus();
    EXPECT_EQ(form.a->palette().color(QPalette::Base), normal);
    // Equal colours are not enough. An edit whose old palette was merely copied back would still
    // count as having its own and would stop following the window's colours.
    EXPECT_FALSE(form.a->testAttribute(Qt::WA_SetPalette)) << "back to the window's own colours";
    EXPECT_EQ(form.b->palette().color(QPalette::Base), QColor(255, 255, 128));
}

// Leaving a for b and being sent back is two focus changes but only one exit. Counting the way
// back as an exit of b would run b's checks on an edit the user never reached.
TEST(FormBase, ExitHandlerThatPutsTheFocusBackDoesNotLoop) {
    ThreeEdits form;
    ASSERT_TRUE(qv::test::activate(form));
    int exitsOfA = 0;
    int exitsOfB = 0;
    form.watchExit([&] {
        ++exitsOfA;
        form.a->setFocus(); // refuse to leave
    });
    form.watchExitOfB([&] { ++exitsOfB; });
    form.a->setFocus();
    // The handler runs inside this call: the checks follow at once, with no events processed in
    // between.
    form.b->setFocus();
    EXPECT_EQ(exitsOfA, 1);
    EXPECT_EQ(exitsOfB, 0)
        << "the focus put back by an exit handler is no exit of the other control";
    EXPECT_EQ(QApplication::focusWidget(), form.a);
}

// Entering runs after the exit of the control left, and not at all when
// that exit keeps the focus; an enter handler may pass the focus on.
TEST(FormBase, EnterHandlersRunAfterTheExitAndOnlyWhereTheFocusStays) {
    ThreeEdits form;
    ASSERT_TRUE(qv::test::activate(form));
    QStringList events;
    // One exit handler serves both halves of the test: it first holds the focus on a, then lets it
    // go.
    bool refuse = true;
    form.watchExit([&] {
        events << QStringLiteral("exit a");
        if (refuse)
            form.a->setFocus();
    });
    form.watchEnter(form.b, [&] {
        events << QStringLiteral("enter b");
        form.c->setFocus(); // b cannot be typed over
    });
    form.watchEnter(form.c, [&] { events << QStringLiteral("enter c"); });
    form.a->setFocus();
    form.b->setFocus();
    // The enter handler of b must not have run, since the focus was back on a when the exit ended.
    EXPECT_EQ(events, QStringList{QStringLiteral("exit a")});
    EXPECT_EQ(QApplication::focusWidget(), form.a);

    events.clear();
    refuse = false;
    form.b->setFocus();
    // With the exit allowed, b is entered and passes the focus to c, whose handler runs in turn.
    // Nothing is noted for leaving b, because no exit handler was set on it.
    EXPECT_EQ(events, (QStringList{QStringLiteral("exit a"), QStringLiteral("enter b"),
                                   QStringLiteral("enter c")}));
    EXPECT_EQ(QApplication::focusWidget(), form.c);
}

// Text an exit handler writes into the edit being entered is selected, as
// the edit's own text would be: typing replaces it.
TEST(FormBase, TextWrittenIntoTheEnteredEditByAnExitIsTypedOver) {
    ThreeEdits form;
    ASSERT_TRUE(qv::test::activate(form));
    // Writes into b while the focus is on its way there. Unselected, the "1" would stay and the
    // typed "2" would make it "12".
    form.watchExit([&] { form.b->setText(QStringLiteral("1")); });
    form.a->setFocus();
    QTest::keyClick(form.a, Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), form.b);
    QTest::keyClicks(form.b, QStringLiteral("2"));
    EXPECT_EQ(form.b->text(), QStringLiteral("2"));
}

// An edit entered from the keyboard, or put in focus by the program (an
// enter handler passing the focus on, a refusal), has its whole text
// selected: the clerk types over "0,00". A click leaves the caret where it
// fell, and a window getting its focus back leaves the selection alone.
TEST(FormBase, KeyboardEntrySelectsTheWholeTextAndAClickDoesNot) {
    ThreeEdits form;
    // Under the mask the typed digits step over the slashes, so 05032025 reads back as 05/03/2025.
    form.c->setInputMask(QStringLiteral("99/99/9999;_"));
    ASSERT_TRUE(qv::test::activate(form));
    const auto viaTab = [&] {
        form.a->setFocus();
        QTest::keyClick(form.a, Qt::Key_Tab);
    };
    // Goes backwards from c, so b is reached from the other side.
    const auto viaBacktab = [&] {
        form.c->setFocus();
        QTest::keyClick(form.c, Qt::Key_Backtab);
    };
    const auto viaEnter = [&] {
        form.a->setFocus();
        QTest::keyClick(form.a, Qt::Key_Return);
    };
    // No key is pressed here: the focus moves by setFocus alone, as when a handler passes it on.
    const auto viaProgram = [&] {
        form.a->setFocus();
        form.b->setFocus();
    };
    // One way of entering an edit: enter moves the focus to edit, shown is the text waiting there,
    // typed is what the keys send and expected is what must be left.
    const struct {
        const char* name;
        std::function<void()> enter;
        QLineEdit* edit;
        QString shown, typed, expected;
    } cases[] = {
        {"Tab", viaTab, form.b, QStringLiteral("0,00"), QStringLiteral("2"), QStringLiteral("2")},
        {"Backtab", viaBacktab, form.b, QStringLiteral("0,00"), QStringLiteral("2"),
         QStringLiteral("2")},
        {"Enter", viaEnter, form.b, QStringLiteral("0,00"), QStringLiteral("2"),
         QStringLiteral("2")},
        {"the program", viaProgram, form.b, QStringLiteral("0,00"), QStringLiteral("2"),
         QStringLiteral("2")},
        {"a masked edit by Tab",
         [&] {
             form.b->setFocus();
             QTest::keyClick(form.b, Qt::Key_Tab);
         },
         form.c, QStringLiteral("01/02/2024"), QStringLiteral("05032025"),
         QStringLiteral("05/03/2025")},
    };
    // The text is set before the entry, so that the selection found afterwards comes from the
    // entry. Each enter function first focuses another edit, which makes the move a real one even
    // when the case before ended on the same edit.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.edit->setText(c.shown);
        c.enter();
        ASSERT_EQ(QApplication::focusWidget(), c.edit);
        EXPECT_EQ(c.edit->selectedText(), c.shown);
        QTest::keyClicks(c.edit, c.typed);
        // The typed text must replace the old one whole: "0,00" and a typed "2" leave "2".
        EXPECT_EQ(c.edit->text(), c.expected);
    }

    // A click puts the caret where it fell.
    form.a->setFocus();
    form.b->setText(QStringLiteral("0,00"));
    // Two pixels from the left edge is before the first character. The caret was at position 4
    // after setText, so finding it at 0 shows that the click placed it.
    QTest::mouseClick(form.b, Qt::LeftButton, {}, QPoint(2, form.b->height() / 2));
    ASSERT_EQ(QApplication::focusWidget(), form.b);
    EXPECT_TRUE(form.b->selectedText().isEmpty());
    EXPECT_EQ(form.b->cursorPosition(), 0);

    // Another window and back: the caret stays where the clerk left it.
    QWidget other;
    auto* edit = new QLineEdit(&other);
    ASSERT_TRUE(qv::test::activate(other));
    edit->setFocus();
    // Activating the window again gives the focus back to b. That is no new entry, so its text
    // must not become selected.
    ASSERT_TRUE(qv::test::activate(form));
    ASSERT_EQ(QApplication::focusWidget(), form.b);
    EXPECT_TRUE(form.b->selectedText().isEmpty());
}

// The edit does lose the focus here, but only because another window became active; within its own
// window it is still the current control. Exit handlers must stay quiet, or switching windows
// would run their checks.
TEST(FormBase, FocusGoingToAnotherWindowIsNoExit) {
    ThreeEdits form;
    ASSERT_TRUE(qv::test::activate(form));
    int exits = 0;
    form.watchExit([&] { ++exits; });
    form.a->setFocus();
    QWidget other;
    auto* edit = new QLineEdit(&other);
    ASSERT_TRUE(qv::test::activate(other));
    edit->setFocus();
    EXPECT_EQ(exits, 0);
}

// The name must lead to a living window or to nothing. After the newer of two windows gives up its
// reference, the older one is found, both by name and by type.
TEST(FormBase, GlobalReferenceWhileTheWindowLives) {
    EXPECT_EQ(FormBase::globalInstance(QStringLiteral("ThreeEdits")), nullptr);
    {
        ThreeEdits first;
        ThreeEdits second;
        second.releaseGlobalReference();
        EXPECT_EQ(FormBase::globalInstance(QStringLiteral("ThreeEdits")), &first);
        EXPECT_EQ(FormBase::globalInstance<ThreeEdits>(), &first);
    }
    // Both windows are destroyed at the end of the block, so a reference left behind would now
    // point to a dead window.
    EXPECT_EQ(FormBase::globalInstance(QStringLiteral("ThreeEdits")), nullptr);
}

TEST(WindowRegistry, OpensRegisteredWindowsModallyWithTheirCaption) {
    // The list is static and may hold captions from an earlier run of the test.
    SelfClosing::opened.clear();
    WindowRegistry::registerWindow(QStringLiteral("TFrmFake"),
                                   [](QWidget* p) { return new SelfClosing(p); });
    EXPECT_EQ(WindowRegistry::open(QStringLiteral("TFrmFake"), nullptr, QStringLiteral("Título")),
              WindowRegistry::OpenResult::Opened);
    EXPECT_EQ(SelfClosing::opened, QStringList{QStringLiteral("Título")});
    EXPECT_EQ(WindowRegistry::open(QStringLiteral("TFrmNaoExiste")),
              WindowRegistry::OpenResult::NotAvailable);

    int runs = 0;
    // Registering a command under a window's name takes its place: opening the name now runs the
    // command and creates no second window.
    WindowRegistry::registerCommand(QStringLiteral("TFrmFake"), [&](QWidget*) { ++runs; });
    EXPECT_EQ(WindowRegistry::open(QStringLiteral("TFrmFake")), WindowRegistry::OpenResult::Opened);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(SelfClosing::opened.size(), 1) << "the command replaced the window";
    // The registry is shared by the whole program, and the command refers to the local runs, so it
    // must be gone before the test returns.
    WindowRegistry::unregister(QStringLiteral("TFrmFake"));
    EXPECT_FALSE(WindowRegistry::contains(QStringLiteral("TFrmFake")));
}

TEST(WindowRegistry, WindowsAndCommandsGetTheOpenersArguments) {
    // A text and a boolean, so the later comparison of whole maps covers the types of the values
    // as well as the keys.
    const QVariantMap arguments{{QStringLiteral("vendaI"), QStringLiteral("005-000001")},
                                {QStringLiteral("saidas"), true}};
    EXPECT_EQ(WindowRegistry::open(QStringLiteral("TFrmTakesArguments"), nullptr, arguments),
              WindowRegistry::OpenResult::Opened);
    EXPECT_EQ(TFrmTakesArguments::received, arguments);

    QVariantMap got;
    WindowRegistry::registerCommand(QStringLiteral("Comando"),
                                    [&](QWidget*, const QVariantMap& a) { got = a; });
    WindowRegistry::open(QStringLiteral("Comando"), nullptr, arguments);
    // The command writes to the local got, so it may not stay registered after this test.
    WindowRegistry::unregister(QStringLiteral("Comando"));
    EXPECT_EQ(got, arguments);
}

#include "FormBase_guitest.moc"
