/*
 * Runs the counter window: sets up its panels and pop-up menu, opens and abandons sales, routes
 * the function keys and opens the other counter windows. Between sales the cover P_Tela hides the
 * counter; IniciarVenda takes it away and LimparCaixa puts it back, each setting saleOpen_ to
 * match. Menu entries and keys share the same actions, which run inside dialogs::attempt. The
 * database connection is dropped after most operations and opened again by the next statement, so
 * code here must not count on it staying open.
 */
#include "sales/TFrmCheckout.h"
#include "data/AccessGate.h"
#include "data/CodeSets.h"
#include "data/ReconnectDatabase.h"
#include "data/Session.h"
#include "data/ShopParameters.h"
#include "data/Tdm.h"
#include "platform/core/ConversionError.h"
#include "platform/core/Dialogs.h"
#include "platform/locale/Clock.h"
#include "platform/ui/DatasetModel.h"
#include "platform/ui/TEditAlinh.h"
#include "platform/ui/WindowRegistry.h"
#include "routines/TypedCode.h"
#include "sales/PaymentEntry.h"
#include "sales/SaleOpening.h"
#include "sales/TFrmCheckout_Fields.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScreen>

namespace qv {

using namespace checkout;

QV_REGISTER_WINDOW(TFrmCheckout);

namespace {

const QString kNotAvailable = QStringLiteral("Janela ainda não disponível");

} // namespace

TFrmCheckout::TFrmCheckout(QWidget* parent) : FormBase(parent) {
    setObjectName(QStringLiteral("FrmCheckout"));
    setWindowTitle(QStringLiteral("Check-Out"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setWindowState(Qt::WindowMaximized);
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    // The panels are still null here. Qt holds back the resize event of a hidden window until it
    // is shown, so resizeEvent finds them built.
    resize(1024, 700);

    buildItemEntry();
    buildCancelPanel();
    buildPaymentPanel();
    // Comes after the panels, since it connects signals of edcodbarra and P_Tela, which are null
    // until they are built.
    buildPopupMenu();

    // The callback captures this window; the window owns the step, so both go together.
    reconnectStep_ = std::make_unique<ReconnectStep>([this] { showTradeName(); });
}

// Defined here because the header only declares ReconnectStep, and unique_ptr needs the full type
// to delete it.
TFrmCheckout::~TFrmCheckout() = default;

// Builds the menu from one table and fills keyEntries_ from the same rows, so formKeyPress can
// trigger an entry by its key. Adding a row with a key is enough to make both work.
void TFrmCheckout::buildPopupMenu() {
    PopupMenu1 = named(new QMenu(this), "PopupMenu1");
    // The code field's keys run the same entries.
    const struct {
        const char* name;
        const char* text;
        // 0 means the entry is reached from the menu alone and is not put in keyEntries_.
        int key;
        std::function<void()> run;
    } entries[] = {
        {"NovaVenda1", "Nova Venda", Qt::Key_F8, [this] { IniciarVenda(); }},
        {"AbortarVenda1", "Abortar Venda", Qt::Key_Escape, [this] { AbortarVenda(); }},
        {"TrocaReclamacao1", "Troca / Reclamação", Qt::Key_F4,
         [this] { openCounterWindow(QStringLiteral("TFrmTrocaReclam")); }},
        {"CancelarItem1", "Cancelar Item", Qt::Key_F5, [this] { CancelarItem(); }},
        {"RelatoriodeVendas1", "Relatório de Vendas", Qt::Key_F6,
         [this] { openCounterWindow(QStringLiteral("TFrmFechamentoVenda")); }},
        {"DevolucaodeMercadoria1", "Devolução de Mercadoria", Qt::Key_F7,
         [this] { openCounterWindow(QStringLiteral("TFrmEntDev")); }},
        {"ConsultarCancelarVenda1", "Consultar / Cancelar Venda", Qt::Key_F9,
         [this] { openCounterWindow(QStringLiteral("TFrmVenda")); }},
        {"ConsultarProduto1", "Consultar Produto", Qt::Key_F11,
         [this] {
             // The focus is put in the code field first, so that the picked code is read when the
             // clerk leaves the field.
             edcodbarra->setFocus();
             pick(QStringLiteral("TFrmProdutosCons"), {edcodbarra});
             edcodbarra->setCursorPosition(0);
         }},
        {"FecharVenda1", "Fechar Venda", Qt::Key_F12, [this] { FecharVenda(); }},
        {"ConsultarClientes1", "Consultar Clientes", 0,
         [this] {
             edcodbarra->setFocus();
             pick(QStringLiteral("TFrmCadClientes"), {edcliente});
             edcodbarra->setCursorPosition(0);
         }},
        {"Sangria1", "Sangria", 0, [this] { openCounterWindow(QStringLiteral("TFrmSangria")); }},
        {"RelatorioEstoqueFisico1", "Relatório Estoque Físico", 0,
         [this] { openCounterWindow(QStringLiteral("TFrmCadProdutosRel"), false); }},
        {"RelatorioEstoqueporGrupo1", "Relatório Estoque por Grupo", 0, [] {}},
        {"Auditoria1", "Auditoria", 0, [this] { Auditoria(); }},
        {"ConectaraoServidor1", "Conectar ao Servidor", 0, [this] { ConectarServidor(); }},
        {"AlterarNumerodaUltimaVenda1", "Alterar Número da Última  Venda", 0,
         [this] { AlterarNumeroUltimaVenda(); }},
    };
    for (const auto& e : entries) {
        QAction* a = PopupMenu1->addAction(QString::fromUtf8(e.text));
        a->setObjectName(QLatin1String(e.name));
        // A copy for the connection to keep: the table is local and is gone when this method
        // returns.
        const auto run = e.run;
        // Slots such as AlterarNumeroUltimaVenda throw on bad input. The exception has to be dealt
        // with here, as it must not pass through Qt's event loop.
        connect(a, &QAction::triggered, this, [run] { dialogs::attempt(run); });
        if (e.key)
            keyEntries_.insert(e.key, a);
    }
    // The signal gives the position within the widget, while popup wants it on the screen.
    for (QWidget* w : std::initializer_list<QWidget*>{edcodbarra, P_Tela})
        connect(w, &QWidget::customContextMenuRequested, this,
                [this, w](const QPoint& at) { PopupMenu1->popup(w->mapToGlobal(at)); });
}

void TFrmCheckout::showEvent(QShowEvent* event) {
    // The whole screen, also where no window manager maximises it.
    if (QScreen* s = screen())
        setGeometry(s->availableGeometry());
    FormBase::showEvent(event);
    // Runs at each show, not just the first, so the shop name and payment kinds are read again.
    FormShow();
}

// No layout places these three. The cover and the payment panel each fill the window, and the
// cancel panel is centred across it, a third of the way down: a panel 400 wide in a window 1024
// wide starts at 312.
void TFrmCheckout::resizeEvent(QResizeEvent* event) {
    FormBase::resizeEvent(event);
    P_Tela->setGeometry(rect());
    P_formapagto->setGeometry(rect());
    P_Cancel->move((width() - P_Cancel->width()) / 2, height() / 3);
}

void TFrmCheckout::changeEvent(QEvent* event) {
    FormBase::changeEvent(event);
    // The counter keeps no session open between operations: every return
    // to the window drops it and the next statement opens it again.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        // The window can be activated with no data module set, and then there is nothing to close.
        if (dm)
            dm->ZConnection1.close();
        // Back from a preview or a message, the keys go where the clerk
        // can see them.
        const QWidget* f = focusWidget();
        if (!f || !f->isVisible())
            edcodbarra->setFocus();
    }
}

// Keeps the session and the label in step; IniciarVenda later takes the shop name from the label.
void TFrmCheckout::showTradeName() {
    const QString fantasia = ShopParameters::read(dm->ZConnection1).heading.fantasia;
    session().setTradeName(fantasia);
    p_loja->setText(fantasia);
}

void TFrmCheckout::FormShow() {
    dialogs::attempt([&] {
        p_loja->setText(ShopParameters::read(dm->ZConnection1).heading.fantasia);
        P_Tela->setGeometry(rect());
        P_Tela->raise();
        const QStringList kinds = PaymentEntry(*dm).kindTexts();
        for (QComboBox* c : {cbformapgto, cbformapgtoI}) {
            c->clear();
            c->addItems(kinds);
            c->model()->sort(0);
            // Filling an empty combo box makes Qt select the first item, so the choice is undone
            // here. Otherwise a payment kind would look chosen before the clerk had picked one.
            c->setCurrentIndex(-1);
            c->setEditText(QString());
        }
    });
    // Each show puts the session back on location 1, which IniciarVenda then writes into the sale.
    session().setStockLocation(QStringLiteral("1"));
    edcodbarra->setFocus();
}

// Sale opening and the counter ----------------------------------------------
std::optional<Salesperson> TFrmCheckout::askSalesperson(SaleOpening& opening) {
    // OK or Cancel alike: no text is no salesperson.
    const QString typed = dialogs::inputBox(QStringLiteral("Digite o Código do Vendedor"),
                                            QStringLiteral("Código do Vendedor"))
                              .value_or(QString());
    const std::optional<Salesperson> vendedor = opening.findSalesperson(typed);
    if (!vendedor) {
        dialogs::inform(QStringLiteral("Vendedor não Cadastrado"));
        return std::nullopt;
    }
    // The salesperson becomes the operator shown and the current salesperson.
    session().setUserName(vendedor->apelido);
    // The session changes before the caller has finished. If the date is refused next, or the
    // number prompt is cancelled, the salesperson just typed stays the current one.
    session().setSalesperson(QString::number(vendedor->codigo));
    return vendedor;
}

// Opens a sale in the order reconnect, clear the fields, salesperson, date, sale number. saleOpen_
// is set and the cover hidden only once a number has been given, so giving up or failing at any
// step before that leaves the counter covered. With a sale already open it does nothing, which
// keeps a stray F8 from clearing the items on screen.
void TFrmCheckout::IniciarVenda() {
    if (saleOpen_)
        return;
    if (!qv::ReconnectDatabase())
        return;
    for (QLineEdit* e : {edcodbarra, edqtd, edunit, edDescP, static_cast<QLineEdit*>(editens),
                         static_cast<QLineEdit*>(edtotal)})
        e->clear();
    Memo1->clear();
    memo_itens->clear();
    try {
        SaleOpening opening(*dm);
        const std::optional<Salesperson> vendedor = askSalesperson(opening);
        if (!vendedor)
            return;
        const QString today = dateText(Clock::today());
        // Cancel means today, just like accepting the proposed text. A field emptied and confirmed
        // is not a date and is refused below.
        const QString dateTyped = dialogs::inputBox(QStringLiteral("Digite a Data da Venda"),
                                                    QStringLiteral("Data da Venda"), today)
                                      .value_or(today);
        const QDate data = dateOf(dateTyped);
        if (!data.isValid())
            throw ConversionError::notADate(dateTyped);
        // askSalesperson has just set the user name, so the label shows the salesperson.
        lbcaixa->setText(session().userName());
        // The location goes in twice, as its code and as text with the shop name, in the form "1 -
        // shop name".
        const QString vendaI = opening.IniciarVenda(
            {*vendedor, data, session().stockLocation(),
             session().stockLocation() + QStringLiteral(" - ") + p_loja->text()});
        lbvenda->setText(vendaI);
    } catch (const std::exception&) {
        // Whatever failed above, a bad date included, the clerk sees this one message and not the
        // exception's own text.
        dialogs::inform(QStringLiteral("Erro ao Iniciar a Venda"));
        return;
    }
    // LimparCaixa leaves these running values as they are, so a new sale has to reset them here.
    itemCount_ = 0;
    saleTotal_ = 0.0;
    itemSeq_ = 0;
    productCode_ = 0;
    saleOpen_ = true;
    // With the cover gone, formKeyPress stops taking the menu keys from every field and looks at
    // where the focus is.
    P_Tela->hide();
    P_Cancel->hide();
    edcodbarra->setFocus();
}

void TFrmCheckout::AlterarNumeroUltimaVenda() {
    SaleOpening opening(*dm);
    const std::optional<Salesperson> vendedor = askSalesperson(opening);
    if (!vendedor)
        return;
    // Cancel ends quietly, while text that is not a number raises an error for the menu action to
    // report.
    const std::optional<QString> number =
        dialogs::inputBox(QStringLiteral("Digite o Numero da Próxima Venda"),
                          QStringLiteral("Alterar Numero da Ultima Venda"));
    if (!number)
        return;
    const std::optional<int> value = ParseTypedCode(*number);
    if (!value)
        throw ConversionError::notAnInteger(*number);
    opening.setLastNumber(vendedor->codigo, *value);
}

void TFrmCheckout::ConectarServidor() {
    qv::ReconnectDatabase();
}

// Clears the screen and the flags only; nothing in the database is touched. It also empties
// edtotal, which AbortarVenda tests.
void TFrmCheckout::LimparCaixa() {
    for (QLineEdit* e :
         {edcodbarra, static_cast<QLineEdit*>(editens), static_cast<QLineEdit*>(edtotal),
          static_cast<QLineEdit*>(edTotalGeral), static_cast<QLineEdit*>(edvlrpago),
          static_cast<QLineEdit*>(edtroco), edcliente, static_cast<QLineEdit*>(eddescontoR),
          static_cast<QLineEdit*>(eddescontoP)})
        e->clear();
    Memo1->clear();
    cbformapgto->setEditText(QString());
    lbcliente->clear();
    // Raised above its siblings, since the payment panel fills the same area and may still be
    // showing.
    P_Tela->raise();
    P_Tela->show();
    saleOpen_ = false;
    closing_ = false;
}

// Works in two steps, told apart by the text of the total. With a total shown, the counter is
// cleared and covered again; with none, the window itself closes. So a first Esc in a sale with a
// total leaves the sale and a second leaves the counter, and a sale still without a total goes
// straight to closing.
void TFrmCheckout::AbortarVenda() {
    if (!edtotal->text().isEmpty()) {
        LimparCaixa();
        gbformapagto->hide();
        gbcheque->hide();
        P_formapagto->hide();
        edcodbarra->setFocus();
        dm->movvenda.close();
        // The sale stays open in the database with its items.
        dm->ZConnection1.close();
        return;
    }
    saleOpen_ = false;
    P_Cancel->hide();
    dm->ZConnection1.close();
    done(QDialog::Rejected);
}

// Other windows -------------------------------------------------------------
void TFrmCheckout::openWindow(const QString& className) {
    dialogs::attempt([&] {
        if (WindowRegistry::open(className, this) == WindowRegistry::OpenResult::NotAvailable)
            dialogs::inform(kNotAvailable);
    });
}

void TFrmCheckout::openCounterWindow(const QString& className, bool focusCodeField) {
    qv::ReconnectDatabase();
    if (focusCodeField)
        edcodbarra->setFocus();
    openWindow(className);
    // Dropped only after openWindow has returned; the next statement from the counter opens it
    // again.
    dm->ZConnection1.close();
    if (focusCodeField)
        edcodbarra->setCursorPosition(0);
}

void TFrmCheckout::pick(const QString& className, const PickTarget& target) {
    // The registry writes the picked code into this window's field and
    // closes; the field's own exit handler reads it.
    dialogs::attempt([&] { WindowRegistry::pick(className, this, target); });
}

void TFrmCheckout::Auditoria() {
    // Asks about the access user, not the user name, because askSalesperson replaces the user name
    // with the salesperson's at each sale.
    if (!CodeSets::isManager(
            AccessGate(*dm).level(session().accessUser(), QStringLiteral("parametros"), true))) {
        dialogs::inform(QStringLiteral("Acesso não Permitido"));
        return;
    }
    openWindow(QStringLiteral("TFrmRastro"));
}

// Decides by the focused field and by what is on screen, and returns true when the key is used up.
// The order matters: the cover and the code field come first and return either way, so the later
// tests see only the other fields with the cover away.
bool TFrmCheckout::formKeyPress(QKeyEvent* event) {
    // In an editable combo box the focus is on its inner line edit. Stepping up to the combo box
    // lets cbformapgto be found in the list for Esc below.
    QWidget* f = QApplication::focusWidget();
    if (f && f->parentWidget() && qobject_cast<QComboBox*>(f->parentWidget()))
        f = f->parentWidget();
    const int key = event->key();
    // Without this, Alt+F4 would count as F4 and open the exchange window.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    // While the cover is shown the code field's keys work wherever the
    // focus is: there is nothing else to type into.
    if (f == edcodbarra || P_Tela->isVisible()) {
        // A key with no entry gives a null action and is passed on, so ordinary typing reaches the
        // code field.
        if (QAction* entry = keyEntries_.value(key)) {
            entry->trigger();
            return true;
        }
        return false;
    }
    // F12 and F5, which the footer offers, close the sale and cancel an item
    // from the quantity, price and discount fields too (an extra Enter in
    // the empty code field leaves the focus in the quantity); Esc leaves the
    // item there unwritten, the sale kept.
    if ((f == edqtd || f == edunit || f == edDescP) && !P_Cancel->isVisible() &&
        !paymentPanelOn()) {
        // Reached only with the cancel and payment panels closed. F12 and F5 go to the variants
        // that write the item on screen first; the plain menu actions are for the code field,
        // where no item is half entered.
        switch (key) {
        case Qt::Key_F12:
            FecharVendaFromItem();
            return true;
        case Qt::Key_F5:
            CancelarItemFromItem();
            return true;
        case Qt::Key_Escape:
            clearItem();
            edcodbarra->setFocus();
            return true;
        // Other keys go on to the checks below.
        default:
            break;
        }
    }
    if (key == Qt::Key_F10 && (f == edcliente || f == edclienteI)) {
        // Both client fields pick into the payment's client field.
        pick(QStringLiteral("TFrmCadClientes"), {edcliente});
        return true;
    }
    if (key == Qt::Key_F10 && f == edcartao) {
        pick(QStringLiteral("TFrmCadClientesCartao"), {edcartao});
        return true;
    }
    if (key == Qt::Key_Escape && paymentPanelOn()) {
        // Esc closes the panel only from these fields. From others, such as edbanco among the
        // cheques or cbformapgtoI among the several kinds, it is passed on and the panel stays.
        const QList<QWidget*> leaving{cbformapgto, edcliente,   edconveniado, edparcelas,
                                      eddescontoR, eddescontoP, edsubtotal,   edTotalGeral,
                                      edvlrpago,   edtroco};
        if (leaving.contains(f)) {
            hidePaymentPanel();
            return true;
        }
    }
    return false;
}

} // namespace qv
