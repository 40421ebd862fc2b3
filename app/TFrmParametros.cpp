/*
 * Takes the company's rates and two account names from CompanyParameters as texts, shows them in
 * five fields and writes them back on F5. Each show event refills the fields from storage. Leaving
 * a field tidies a rate or checks an account, but nothing is stored until gravar. gravar gathers
 * the texts, has the rates judged, saves, and turns the outcome into a message or a refusal at the
 * field concerned. Between these steps the widgets hold the values, and a CompanyParameters is
 * built on dm for each use.
 */
#include "app/TFrmParametros.h"
#include "app/CompanyParameters.h"
#include "data/Tdm.h"
#include "platform/core/Dialogs.h"
#include "platform/locale/NumberFormat.h"
#include "platform/ui/TEditAlinh.h"
#include "platform/ui/WindowRegistry.h"
#include "routines/AmountBounds.h"

#include <QComboBox>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace qv {

QV_REGISTER_WINDOW(TFrmParametros);

namespace {
TEditAlinh* rateEdit(QWidget* parent, const char* name) {
    auto* e = new TEditAlinh(parent);
    e->setObjectName(QLatin1String(name));
    e->setAlinhamento(TEditAlinh::taRightJustify);
    e->setToolTip(QStringLiteral("Pressione F5 para efetuar gravação"));
    return e;
}
QComboBox* accountList(QWidget* parent, const char* name) {
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    // Typed text need not match an item, and NoInsert keeps Enter from adding it to the list. That
    // is why cbcontaExit and the save both have to deal with unknown accounts.
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setToolTip(QStringLiteral("Pressione F5 para efetuar gravação"));
    c->setMinimumWidth(240);
    return c;
}
} // namespace

TFrmParametros::TFrmParametros(QWidget* parent) : FormBase(parent) {
    setObjectName(QStringLiteral("FrmParametros"));
    setWindowTitle(QStringLiteral("Parâmetros"));
    edjuros = rateEdit(this, "edjuros");
    edmulta = rateEdit(this, "edmulta");
    eddescmax = rateEdit(this, "eddescmax");
    cbcontacaixa = accountList(this, "cbcontacaixa");
    cbcontabanco = accountList(this, "cbcontabanco");

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Juros ( % )"), edjuros);
    form->addRow(QStringLiteral("Multa ( % )"), edmulta);
    form->addRow(QStringLiteral("Desc. Max. ( % )"), eddescmax);
    form->addRow(QStringLiteral("Conta Corrente - Caixa"), cbcontacaixa);
    form->addRow(QStringLiteral("Conta Corrente - Banco"), cbcontabanco);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    auto* hint = new QLabel(QStringLiteral("Pressione F5 para efetuar gravação"), this);
    layout->addWidget(hint);

    onExit(edjuros, [this] { edjurosExit(); });
    onExit(edmulta, [this] { edmultaExit(); });
    onExit(eddescmax, [this] { eddescmaxExit(); });
    onExit(cbcontacaixa, [this] { cbcontaExit(cbcontacaixa); });
    onExit(cbcontabanco, [this] { cbcontaExit(cbcontabanco); });
}

// There is no first-show guard here, so showing the form again replaces unsaved typing with the
// stored values.
void TFrmParametros::showEvent(QShowEvent* event) {
    FormBase::showEvent(event);
    FormShow();
}

void TFrmParametros::FormShow() {
    dialogs::attempt([&] {
        // Both reads finish before a widget is touched, so an exception from either leaves the
        // fields as they were.
        CompanyParameters parameters(*dm);
        const CompanyParameters::Texts t = parameters.load();
        const QStringList accounts = parameters.accountDescriptions();
        for (QComboBox* c : {cbcontacaixa, cbcontabanco}) {
            // The form can be shown more than once; without clearing, the accounts would be listed
            // twice.
            c->clear();
            c->addItems(accounts);
        }
        edjuros->setText(t.juros);
        edmulta->setText(t.multa);
        eddescmax->setText(t.descMax);
        // Set after the list is filled, because adding items to an empty combo box selects the
        // first one. An empty stored account therefore shows as blank instead of as that first
        // item.
        cbcontacaixa->setCurrentText(t.contaCaixa);
        cbcontabanco->setCurrentText(t.contaBanco);
    });
}

// Empty text stays empty, and text that BrazilianNumber cannot read stays as typed, so the clerk
// still sees it and gravar can judge it.
static void reformatRate(QLineEdit* edit) {
    if (edit->text().isEmpty())
        return;
    if (const auto v = BrazilianNumber(edit->text()))
        edit->setText(CompanyParameters::formatRate(*v));
}

void TFrmParametros::edjurosExit() {
    reformatRate(edjuros);
}

void TFrmParametros::edmultaExit() {
    reformatRate(edmulta);
}

void TFrmParametros::eddescmaxExit() {
    reformatRate(eddescmax);
}

// A blank account may be left without a message; other text must lead to an account code.
void TFrmParametros::cbcontaExit(QComboBox* list) {
    if (list->currentText().isEmpty())
        return;
    if (!CompanyParameters(*dm).accountCode(list->currentText())) {
        refuse(list, QStringLiteral("Conta não Cadastrada"), DialogIcon::Information);
    }
}

bool TFrmParametros::formKeyPress(QKeyEvent* event) {
    // Esc closes the form without going through gravar, so typed changes are dropped.
    if (event->key() == Qt::Key_Escape) {
        reject();
        return true;
    }
    if (event->key() != Qt::Key_F5)
        return false;
    // If the focus is on a child of a combo box, such as its line edit, step up to the combo box.
    // Otherwise the comparison below would miss it and F5 would do nothing there.
    QWidget* w = focusWidget();
    if (w && w->parentWidget() && qobject_cast<QComboBox*>(w->parentWidget()))
        w = w->parentWidget();
    if (w == edjuros || w == edmulta || w == eddescmax || w == cbcontacaixa || w == cbcontabanco) {
        gravar();
        return true;
    }
    return false;
}

void TFrmParametros::gravar() {
    CompanyParameters::Texts typed;
    typed.juros = edjuros->text();
    typed.multa = edmulta->text();
    typed.descMax = eddescmax->text();
    typed.contaCaixa = cbcontacaixa->currentText();
    typed.contaBanco = cbcontabanco->currentText();
    // A refused rate takes the clerk back to it, wherever F5 was pressed.
    if (const FieldRefusal r = CompanyParameters::refusal(typed)) {
        // A field that is neither interest nor fine falls through to eddescmax, so a refusal for a
        // further field needs its own branch here.
        QLineEdit* const field = r.field == CompanyParameters::kInterestField ? edjuros
                                 : r.field == CompanyParameters::kFineField   ? edmulta
                                                                              : eddescmax;
        refuse(field, r.message);
        return;
    }
    dialogs::attempt([&] {
        // F5 does not make the focus leave the field, so the exit check may not have run on the
        // account just typed. The unknown account outcomes below cover that case.
        switch (CompanyParameters(*dm).save(typed)) {
        case CompanyParameters::SaveOutcome::Saved: {
            // The rates as they are stored now, each as its neighbours show.
            const CompanyParameters::Texts stored = CompanyParameters(*dm).load();
            // Just the rates are rewritten; the account boxes keep the text that was saved.
            edjuros->setText(stored.juros);
            edmulta->setText(stored.multa);
            eddescmax->setText(stored.descMax);
            dialogs::inform(QStringLiteral("Operação Realizada com Sucesso!"));
            break;
        }
        case CompanyParameters::SaveOutcome::UnknownCashAccount:
            refuse(cbcontacaixa, QStringLiteral("Conta não Cadastrada"), DialogIcon::Information);
            break;
        case CompanyParameters::SaveOutcome::UnknownBankAccount:
            refuse(cbcontabanco, QStringLiteral("Conta não Cadastrada"), DialogIcon::Information);
            break;
        }
    });
}

} // namespace qv
