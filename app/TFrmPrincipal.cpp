/*
 * Builds the main window from MainMenuTable and runs what the user picks there. Menu actions and
 * toolbar buttons carry a handler name to runHandler, function keys look up their entry directly,
 * and both ways meet in runEntry, which asks the access gate before opening a window. The status
 * bar is filled from the Session whenever it signals a change, while a timer keeps the date and
 * time. The first show queues FormShow, which runs the login and then the start-up steps. The
 * shared database connection is closed when the window becomes active again and when it closes.
 */
#include "app/TFrmPrincipal.h"
#include "app/MainMenuTable.h"
#include "app/TFrmBemVindo.h"
#include "data/ReconnectDatabase.h"
#include "data/Session.h"
#include "data/ShopParameters.h"
#include "data/Tdm.h"
#include "platform/core/Dialogs.h"
#include "platform/locale/Clock.h"
#include "platform/locale/RegionalSettings.h"
#include "platform/ui/FormBehaviour.h"
#include "platform/ui/WindowRegistry.h"
#include "receivables/DepositSettlement.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>

namespace qv {
namespace {

// The registration is a side effect of initialising this constant, so it happens during static
// initialisation, before a main window is built. The constructor mentions the constant just to
// count it as used.
const bool reconnectRegistered =
    WindowRegistry::registerCommand(kReconnectCommand, [](QWidget*) { ReconnectDatabase(); });

QString dateText(const QDate& d) {
    return d.toString(RegionalSettings::current().shortDateFormat);
}
QString timeText(const QTime& t) {
    return t.toString(RegionalSettings::current().longTimeFormat);
}

// Cuts the five letters of "Click": "Clientes1Click" becomes "Clientes1". A name without that
// ending is returned unchanged.
QString objectNameOf(const QString& handler) {
    return handler.endsWith(QLatin1String("Click")) ? handler.left(handler.size() - 5) : handler;
}

} // namespace

TFrmPrincipal::TFrmPrincipal(QWidget* parent) : QMainWindow(parent) {
    Q_UNUSED(reconnectRegistered);
    setObjectName(QStringLiteral("FrmPrincipal"));
    setStyleSheet(QStringLiteral("QMainWindow { background: white; }"));
    behaviour_ = new FormBehaviour(this);
    behaviour_->setKeyPreview([this](QKeyEvent* e) { return keyPreview(e); });

    buildMenu();
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    central->setObjectName(QStringLiteral("central"));
    central->setAutoFillBackground(true);
    QPalette white = central->palette();
    white.setColor(QPalette::Window, Qt::white);
    central->setPalette(white);
    setCentralWidget(central);
    // Needs the central widget and its layout in place. Called before the picture and Panel2 are
    // added, it puts the toolbar at the top of the column.
    buildToolbar();

    auto* picture = new QLabel(QStringLiteral("Quorvin Ótica"), central);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setAlignment(Qt::AlignCenter);
    QFont pf(QStringLiteral("Liberation Serif"));
    pf.setPointSize(48);
    pf.setItalic(true);
    picture->setFont(pf);
    picture->setStyleSheet(QStringLiteral("color: #9fb6d8;"));
    layout->addWidget(picture, 1);

    Panel2 = new QLabel(central);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setAlignment(Qt::AlignCenter);
    QFont bf(QStringLiteral("Liberation Sans"));
    bf.setBold(true);
    bf.setPixelSize(37);
    Panel2->setFont(bf);
    Panel2->setMinimumHeight(56);
    Panel2->setFrameShape(QFrame::Panel);
    Panel2->setFrameShadow(QFrame::Raised);
    layout->addWidget(Panel2);

    // Must come before the timer and showSession, which both write to panels_ by index.
    buildStatusBar();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // Ten ticks a second, so the clock panel follows a change of second within about a tenth of
    // one.
    Timer1->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, &TFrmPrincipal::Timer1Timer);
    Timer1->start();

    connect(&session(), &Session::changed, this, &TFrmPrincipal::showSession);
    // The signal reports later changes only, so the first fill is done by hand.
    showSession();
}

TFrmPrincipal::~TFrmPrincipal() = default;

std::unique_ptr<TFrmPrincipal> TFrmPrincipal::create() {
    if (!VerificarFormatoData()) {
        dialogs::error(QStringLiteral("Configuração da Data do Windows, Inválida"));
        return nullptr;
    }
    return std::make_unique<TFrmPrincipal>();
}

// The search is case-sensitive and wants the whole pattern: "d/M/yyyy" and "dd/MM/yy" both fail.
bool TFrmPrincipal::VerificarFormatoData() {
    // Dates are cut out of the local date text by position, so nothing but
    // two-digit day and month and a four-digit year will do.
    return RegionalSettings::current().shortDateFormat.contains(QLatin1String("dd/MM/yyyy"));
}

QString TFrmPrincipal::DataArquivo(const QString& path) {
    const QFileInfo info(path);
    // A folder counts as no file too. The failure comes back as text and not as an exception, so
    // the caller has something to display.
    if (!info.exists() || !info.isFile())
        return QStringLiteral("Nome de Arquivo Inválido");
    const QDateTime when = info.lastModified();
    return dateText(when.date()) + QLatin1Char(' ') + timeText(when.time());
}

QString TFrmPrincipal::programFilePath() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/Veridadovedezuv");
}

void TFrmPrincipal::buildMenu() {
    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    setMenuBar(MainMenu1);
    QHash<QString, QMenu*> menus;
    // Finds or builds the menu for a path, parents first, and remembers it under the full path.
    // With nothing built, "A/B" first calls itself for "A", which goes on the bar, then adds "B"
    // under it; a later "A/C" finds "A" in the hash. Keying by full path keeps equal captions
    // under different parents apart. It is a std::function because a lambda held in auto could not
    // call itself by name.
    std::function<QMenu*(const QString&)> menuFor = [&](const QString& path) -> QMenu* {
        if (QMenu* m = menus.value(path))
            return m;
        const int slash = path.lastIndexOf(QLatin1Char('/'));
        QMenu* m = slash < 0 ? MainMenu1->addMenu(path)
                             : menuFor(path.left(slash))->addMenu(path.mid(slash + 1));
        menus.insert(path, m);
        return m;
    };
    for (const MenuEntry& e : MainMenuTable::entries()) {
        if (!e.inMenu)
            continue;
        if (e.menuPath.isEmpty()) {
            QAction* a = MainMenu1->addAction(e.caption);
            a->setObjectName(e.caption);
            continue;
        }
        // Menus are created when an entry first needs them, so the order of the table decides the
        // order of menus and items.
        QMenu* menu = menuFor(e.menuPath);
        if (e.caption == QLatin1String("-")) {
            menu->addSeparator();
            continue;
        }
        QAction* a = menu->addAction(e.caption);
        // An entry without a handler still appears, but triggering it does nothing.
        if (!e.handler.isEmpty()) {
            a->setObjectName(objectNameOf(e.handler));
            // The action keeps its own copy of the name, and runHandler looks the entry up again
            // at each trigger.
            const QString handler = e.handler;
            connect(a, &QAction::triggered, this, [this, handler] { runHandler(handler); });
        }
    }
}

void TFrmPrincipal::buildToolbar() {
    auto* bar = new QWidget(centralWidget());
    bar->setObjectName(QStringLiteral("Panel1"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(2);
    for (const ToolbarEntry& t : MainMenuTable::toolbar()) {
        auto* b = new QToolButton(bar);
        b->setText(t.caption);
        b->setToolTip(t.hint);
        b->setAutoRaise(true);
        // A click leaves the keyboard focus where it was.
        b->setFocusPolicy(Qt::NoFocus);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setMinimumHeight(40);
        b->setStyleSheet(QStringLiteral("QToolButton { padding: 0 10px; }"));
        // An empty handler marks the exit button, which closes the window instead of running an
        // entry. The "tb" prefix keeps a button's object name apart from the menu action's:
        // "tbClientes1" beside "Clientes1".
        b->setObjectName(t.handler.isEmpty() ? QStringLiteral("btsair")
                                             : QStringLiteral("tb") + objectNameOf(t.handler));
        const QString handler = t.handler;
        connect(b, &QToolButton::clicked, this, [this, handler] {
            if (handler.isEmpty())
                close();
            else
                runHandler(handler);
        });
        row->addWidget(b);
    }
    row->addStretch(1);
    bar->setStyleSheet(
        QStringLiteral("#Panel1 { background: #e8edf5; border-bottom: 1px solid #b8c4d8; }"));
    bar->setAttribute(Qt::WA_StyledBackground);
    // The cast is unchecked and relies on the constructor having given the central widget a
    // QVBoxLayout; another layout type there would make it invalid.
    static_cast<QVBoxLayout*>(centralWidget()->layout())->addWidget(bar);
}

void TFrmPrincipal::buildStatusBar() {
    sb = new QStatusBar(this);
    sb->setObjectName(QStringLiteral("sb"));
    sb->setSizeGripEnabled(false);
    setStatusBar(sb);
    struct PanelLook {
        int width;
        bool centred;
        bool raised;
    };
    // One row per panel, in the order of the indexes used elsewhere: 0 date, 1 time, 2 the user
    // caption, 3 user name, 5 version, 6 salesperson, 7 stock location. Panel 4 is a gap.
    // Inserting a row shifts the later indexes, so showSession, Timer1Timer and the loop bound
    // must change with it.
    const PanelLook looks[8] = {{90, true, false},  {85, true, false},  {50, false, false},
                                {140, true, true},  {10, false, false}, {200, true, true},
                                {30, false, false}, {30, false, false}};
    for (int i = 0; i < 8; ++i) {
        auto* l = new QLabel(sb);
        l->setObjectName(QStringLiteral("sbPanel%1").arg(i));
        l->setMinimumWidth(looks[i].width);
        if (looks[i].centred)
            l->setAlignment(Qt::AlignCenter);
        l->setFrameShape(i == 2 || i == 4 ? QFrame::NoFrame : QFrame::Panel);
        l->setFrameShadow(looks[i].raised ? QFrame::Raised : QFrame::Sunken);
        sb->addWidget(l);
        panels_ << l;
    }
    panels_[2]->setText(QStringLiteral("Usuário:"));
    panels_[7]->setText(QStringLiteral("1"));
}

// Copies the whole displayed state each time, so it does not matter which Session value changed.
void TFrmPrincipal::showSession() {
    const Session& s = session();
    panels_[3]->setText(s.userName());
    panels_[5]->setText(s.versionText());
    panels_[6]->setText(s.salesperson());
    panels_[7]->setText(s.stockLocation());
    Panel2->setText(s.tradeName());
}

QString TFrmPrincipal::panelText(int index) const {
    // An index outside the panels, such as -1 or 8, gives an empty string instead of an invalid
    // list access.
    return index >= 0 && index < panels_.size() ? panels_[index]->text() : QString();
}

QString TFrmPrincipal::panel2Text() const {
    return Panel2->text();
}

void TFrmPrincipal::Timer1Timer() {
    // Read once, so that around midnight the date and the time still belong to the same moment.
    const QDateTime now = Clock::now();
    panels_[0]->setText(QStringLiteral("Data: ") + dateText(now.date()));
    panels_[1]->setText(QStringLiteral("Hora: ") + timeText(now.time()));
}

void TFrmPrincipal::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Show events also come later, for instance on restoring a minimised window, and must not
    // start the login again.
    if (shown_)
        return;
    shown_ = true;
    // After the window is on screen, as the login shows on top of it.
    QTimer::singleShot(0, this, &TFrmPrincipal::FormShow);
}

void TFrmPrincipal::FormShow() {
    {
        // The inner block destroys the login window before the start-up steps go on; its answer is
        // copied out first.
        TFrmBemVindo login(this);
        login.exec();
        applicationEnded_ = login.applicationEnded();
    }
    panels_[0]->setText(dateText(Clock::today()));
    // Leaving at the login skips the parameters, the version text and the card settlement.
    if (applicationEnded_) {
        close();
        return;
    }
    dialogs::attempt([&] {
        const QString tradeName = ShopParameters::read(dm->ZConnection1).heading.fantasia;
        // Has its own try so that a failure over the version text does not keep the card
        // settlement from running.
        try {
            session().setVersionText(QStringLiteral("Versão: ") + DataArquivo(programFilePath()));
        } catch (...) {
            session().setVersionText(QStringLiteral("Versão não Loc."));
        }
        // The trade name is read from the parameters read above.
        DepositSettlement(*dm).BaixarCartoes();
        // Reached only if the settlement did not throw; otherwise the Session's trade name is not
        // set here.
        session().setTradeName(tradeName);
    });
}

bool TFrmPrincipal::runHandler(const QString& handler) {
    const MenuEntry* entry = MainMenuTable::find(handler);
    if (!entry)
        return false;
    runEntry(*entry);
    return true;
}

void TFrmPrincipal::runEntry(const MenuEntry& entry) {
    dialogs::attempt([&] {
        // The gate is asked on every run with the Session's current access user, so a change of
        // user counts from the next click. The returns below leave just the lambda, before a
        // window can open.
        switch (AccessGate(*dm).check(entry.gate, session().accessUser())) {
        case GateOutcome::Allowed:
            break;
        case GateOutcome::Refused:
            dialogs::inform(QStringLiteral("Acesso não Permitido"));
            return;
        case GateOutcome::RefusedSilently:
            return;
        case GateOutcome::NotSalesperson:
            dialogs::inform(QStringLiteral("Vendedor não Cadastrado!!!"));
            return;
        }
        // An entry without a target ends here quietly once the gate has passed it, unlike a target
        // the registry cannot open, which is reported.
        if (entry.target.isEmpty())
            return;
        if (WindowRegistry::open(entry.target, this, entry.windowCaption) ==
            WindowRegistry::OpenResult::NotAvailable)
            dialogs::inform(QStringLiteral("Janela ainda não disponível"));
    });
}

bool TFrmPrincipal::keyPreview(QKeyEvent* event) {
    const int key = event->key();
    // Plain F2 to F8 are consumed even when no entry has the key. F1, F9 and combinations such as
    // Alt+F4 are passed on.
    if (key >= Qt::Key_F2 && key <= Qt::Key_F8 && event->modifiers() == Qt::NoModifier) {
        // Turns the key code into its number: F2 gives 1 + 1 = 2 and F8 gives 7 + 1 = 8.
        if (const MenuEntry* e = MainMenuTable::forFunctionKey(key - Qt::Key_F1 + 1))
            runEntry(*e);
        return true;
    }
    return false;
}

// Qt sends ActivationChange both on gaining and on losing activation; the isActiveWindow test
// keeps the gain alone. dm may be null, hence the check.
void TFrmPrincipal::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // Every return to the main window drops the connection; the next query
    // of any window opens it again.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && dm)
        dm->ZConnection1.close();
}

// Closing is accepted without a question, whether it comes from the exit button, the login's
// choice to leave or the window frame.
void TFrmPrincipal::closeEvent(QCloseEvent* event) {
    if (dm)
        dm->ZConnection1.close();
    event->accept();
}

} // namespace qv
