// The consult page of the payables window: its filters, totals, list,
// authorizations and printouts.
#include "payables/TFrmPagar.h"
#include "routines/AmountBounds.h"

#include "data/Session.h"
#include "data/ShopParameters.h"
#include "data/Tdm.h"
#include "payables/FilterFields.h"
#include "payables/PayableEntry.h"
#include "payables/PayablesConsult.h"
#include "payables/PayablesListReport.h"
#include "payables/PaymentAuthorization.h"
#include "payables/PaymentVoucher.h"
#include "payables/PaymentVoucherReport.h"
#include "platform/core/Dialogs.h"
#include "platform/locale/Clock.h"
#include "platform/report/ReportOutput.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DatasetModel.h"
#include "platform/ui/GridBinder.h"
#include "platform/ui/MaskedDateEdit.h"
#include "platform/ui/TEditAlinh.h"
#include "routines/FieldTexts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv {

using namespace controls;

namespace {

// The row font of the list: overdue red, not yet due black, paid blue;
// authorized titles bold.
class RowFont : public QStyledItemDelegate {
public:
    // The query is borrowed, not owned, and must outlive the delegate; the parent passed in is
    // what deletes the delegate.
    RowFont(Query* list, QObject* parent) : QStyledItemDelegate(parent), list_(list) {}

    // The colour and weight of a list row.
    std::pair<QColor, bool> styleOf(int row) const {
        // The grid may repaint while the list is closed, as between close() and open() in
        // authorizeCurrent, and there is no row to read then.
        if (!list_->isActive())
            return {QColor(Qt::black), false};
        const auto value = [&](const char* name) {
            // A column the current result lacks reads as a null value instead of failing, so a
            // list without "Autorizado" simply shows no bold rows.
            const Field* f = list_->findField(QLatin1String(name));
            return f ? list_->valueAt(row, f->index()) : QVariant();
        };
        const QVariant pgto = value("pgto");
        const QDate due = value("vencto").toDate();
        QColor colour = Qt::black;
        // Payment is tested first, so a paid title is blue however late it was. For an unpaid
        // title due on the 10th, the row is still black on the 10th and turns red on the 11th,
        // because the comparison is strict.
        if (!pgto.isNull())
            colour = Qt::blue;
        else if (due.isValid() && Clock::today() > due)
            colour = Qt::red;
        // Only the exact text "S" counts as authorized; null or anything else leaves the row in
        // normal weight.
        return {colour, value("Autorizado").toString() == QLatin1String("S")};
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        // The base call fills the option from the model, including font and text colour, so it has
        // to run first or it could overwrite the values set below.
        QStyledItemDelegate::initStyleOption(option, index);
        // The view's row number is used directly as the row of the query. Putting a sorting or
        // filtering model in between would colour the wrong titles.
        const auto [colour, bold] = styleOf(index.row());
        option->palette.setColor(QPalette::Text, colour);
        // Without the highlighted colour a selected row would lose its status colour to the
        // selection's own text colour.
        option->palette.setColor(QPalette::HighlightedText, colour);
        option->font.setBold(bold);
    }

private:
    Query* list_;
};

} // namespace

// RowFont is known only in this file, so the member is cast back without a check. It is valid only
// after buildConsultPage has set rowFont_.
std::pair<QColor, bool> TFrmPagar::rowStyle(int row) const {
    return static_cast<RowFont*>(rowFont_)->styleOf(row);
}

// Fills TabSheet2, which must already exist. Widgets are created first, then laid out, and the
// exit and enter handlers come last because they capture the finished fields.
void TFrmPagar::buildConsultPage() {
    QWidget* page = TabSheet2;
    MeDataInicial = named<MaskedDateEdit>(page, "MeDataInicial");
    MeDataFinal = named<MaskedDateEdit>(page, "MeDataFinal");
    medtinicial = named<MaskedDateEdit>(page, "medtinicial");
    medtfinal = named<MaskedDateEdit>(page, "medtfinal");
    meinicial = named<MaskedDateEdit>(page, "meinicial");
    mefinal = named<MaskedDateEdit>(page, "mefinal");
    edfornecedorI = named<QLineEdit>(page, "edfornecedorI");
    edfornecedorI->setToolTip(QStringLiteral("Pressione F10 para consultar o fornecedor"));
    lbfornecedorI = named<QLabel>(page, "lbfornecedorI");
    edccger = named<QLineEdit>(page, "edccger");
    lbccger = named<QLabel>(page, "lbccger");
    cbtipoI = combo(page, "cbtipoI");
    eddoc = named<QLineEdit>(page, "eddoc");
    edvlrdoc = moneyEdit(page, "edvlrdoc");
    edautorizacao = named<QLineEdit>(page, "edautorizacao");
    chVALEI = named<QCheckBox>(page, "chVALEI");
    chVALEI->setText(QStringLiteral("VALE"));
    chVALEI->setStyleSheet(QStringLiteral("color: red;"));

    auto* options = named<QGroupBox>(page, "GroupBox1");
    options->setTitle(QStringLiteral("Opções"));
    rb1 = named<QRadioButton>(options, "rb1");
    rb1->setText(QStringLiteral("V&encidas"));
    rb2 = named<QRadioButton>(options, "rb2");
    rb2->setText(QStringLiteral("À Ve&ncer"));
    rb5 = named<QRadioButton>(options, "rb5");
    rb5->setText(QStringLiteral("Em Aberto"));
    rbgeral = named<QRadioButton>(options, "rbgeral");
    rbgeral->setText(QStringLiteral("&Geral"));
    rbgeral->setChecked(true);
    auto* opt = new QHBoxLayout(options);
    for (QRadioButton* r : {rb1, rb2, rb5, rbgeral})
        opt->addWidget(r);

    DBGrid1 = named<QTableView>(page, "DBGrid1");
    DBGrid1->setToolTip(
        QStringLiteral("Dê um duplo clique para passar para Manutenção ou pressione ENTER"));
    // The grid shows dm->DocPagarGeral itself, so whatever reopens that query changes what is seen
    // here. Authorizing, the report and the voucher all read the same query.
    auto* binder = new GridBinder(DBGrid1, &dm->DocPagarGeral);
    // The two lists pair up by position, thirteen fields with thirteen captions; a column added to
    // one needs its partner at the same place in the other.
    binder->model()->setColumns(
        {QStringLiteral("nome"), QStringLiteral("doc"), QStringLiteral("emissao"),
         QStringLiteral("valor"), QStringLiteral("vencto"), QStringLiteral("pgto"),
         QStringLiteral("valorpago"), QStringLiteral("atraso"), QStringLiteral("juros1"),
         QStringLiteral("multa1"), QStringLiteral("Autorizado"), QStringLiteral("DataAutorizacao"),
         QStringLiteral("AutorizadoPor")},
        {QStringLiteral("Fornecedor"), QStringLiteral("Documento"), QStringLiteral("Emissão"),
         QStringLiteral("Valor"), QStringLiteral("Vencto"), QStringLiteral("Pagamento"),
         QStringLiteral("Vlr Pago"), QStringLiteral("Atraso"), QStringLiteral("Juros"),
         QStringLiteral("Multa"), QStringLiteral("Autorizado"), QStringLiteral("Data Autorização"),
         QStringLiteral("Autorizado Por")});
    rowFont_ = new RowFont(&dm->DocPagarGeral, DBGrid1);
    // Qt does not take ownership of a delegate set on a view, which is why DBGrid1 was given as
    // its parent above.
    DBGrid1->setItemDelegate(rowFont_);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    // Double click is among Qt's default edit triggers; switching them off leaves it free for
    // DBGrid1DblClick and keeps the cells read-only.
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->verticalHeader()->hide();
    DBGrid1->horizontalHeader()->setStyleSheet(QStringLiteral("color: maroon;"));
    connect(DBGrid1, &QTableView::doubleClicked, this, &TFrmPagar::DBGrid1DblClick);

    // The name given here becomes the label's object name, and consult() uses it as the key to
    // find the label's amount. Renaming a label breaks that match.
    const auto total = [page](const char* name, const char* colour) {
        auto* l = named<QLabel>(page, name);
        l->setStyleSheet(
            QStringLiteral("color: %1; font-weight: bold;").arg(QLatin1String(colour)));
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setMinimumWidth(90);
        return l;
    };
    lbvencidos = total("lbvencidos", "red");
    lbvencer = total("lbvencer", "navy");
    lbaberto = total("lbaberto", "teal");
    lbliquidados = total("lbliquidados", "blue");
    lbtotal = total("lbtotal", "black");
    btconsultar = speedButton(page, "btconsultar", QStringLiteral("Con&sultar"));
    connect(btconsultar, &QToolButton::clicked, this, &TFrmPagar::btconsultarClick);
    SpeedButton1 = speedButton(page, "SpeedButton1", QStringLiteral("Re&latório"));
    connect(SpeedButton1, &QToolButton::clicked, this, &TFrmPagar::SpeedButton1Click);
    SpeedButton3 = speedButton(page, "SpeedButton3", QStringLiteral("Autorização"));
    connect(SpeedButton3, &QToolButton::clicked, this, &TFrmPagar::SpeedButton3Click);
    BitBtn1 = named<QPushButton>(page, "BitBtn1");
    BitBtn1->setText(QStringLiteral("Sair"));
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);

    auto* f = new QGridLayout;
    // Each period takes two grid columns with one caption across both. For example, col 2 puts
    // "Vencimento" over columns 2 and 3 of row 0, and its dates in those columns of row 1.
    const auto pair = [f](int col, const QString& label, QWidget* a, QWidget* b) {
        f->addWidget(new QLabel(label), 0, col, 1, 2);
        f->addWidget(a, 1, col);
        f->addWidget(b, 1, col + 1);
    };
    pair(0, QStringLiteral("Emissão"), MeDataInicial, MeDataFinal);
    pair(2, QStringLiteral("Vencimento"), medtinicial, medtfinal);
    pair(4, QStringLiteral("Pagamento"), meinicial, mefinal);
    f->addWidget(new QLabel(QStringLiteral("Fornecedor")), 0, 6);
    f->addWidget(edfornecedorI, 1, 6);
    f->addWidget(lbfornecedorI, 1, 7, 1, 2);
    // The index is the grid column, caption in row 2 and field in row 3. Empty captions hold the
    // place above fields that need none, so the columns stay aligned.
    const std::pair<const char*, QWidget*> second[] = {{"Conta Gerencial", edccger},
                                                       {"", lbccger},
                                                       {"Tipo do Documento", cbtipoI},
                                                       {"Documento", eddoc},
                                                       {"Vlr. Doc.", edvlrdoc},
                                                       {"Autorização", edautorizacao},
                                                       {"", chVALEI}};
    // The bound repeats the size of the array above; a field added there is not laid out until it
    // is raised too.
    for (int i = 0; i < 7; ++i) {
        // The captions are narrow literals with accented letters, so they are decoded as UTF-8.
        f->addWidget(new QLabel(QString::fromUtf8(second[i].first)), 2, i);
        f->addWidget(second[i].second, 3, i);
    }
    auto* totals = new QGridLayout;
    const std::pair<const char*, QLabel*> labels[] = {{"Vencidos R$", lbvencidos},
                                                      {"À Vencer R$", lbvencer},
                                                      {"Em Aberto R$", lbaberto},
                                                      {"Liquidados R$", lbliquidados},
                                                      {"Total R$", lbtotal}};
    for (int i = 0; i < 5; ++i) {
        totals->addWidget(new QLabel(QString::fromUtf8(labels[i].first)), 0, i);
        totals->addWidget(labels[i].second, 1, i);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(options);
    buttons->addWidget(btconsultar);
    buttons->addWidget(SpeedButton1);
    buttons->addWidget(SpeedButton3);
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    auto* v = new QVBoxLayout(page);
    v->addLayout(f);
    v->addLayout(buttons);
    v->addWidget(DBGrid1, 1);
    v->addWidget(new QLabel(QStringLiteral("Pressione F5 para autorizar pagamento")));
    v->addLayout(totals);

    onExit(edfornecedorI, [this] { edfornecedorIExit(); });
    for (MaskedDateEdit* e : {MeDataInicial, medtinicial, meinicial})
        onExit(e, [this, e] { dateExit(e); });
    // The start field is passed along because the period is judged as a pair, but only when its
    // end is left.
    onExit(MeDataFinal, [this] { endDateExit(MeDataInicial, MeDataFinal); });
    onExit(medtfinal, [this] { endDateExit(medtinicial, medtfinal); });
    onExit(mefinal, [this] { endDateExit(meinicial, mefinal); });
    // A value sought that is no amount is refused as it is left (a throw
    // puts the clerk back on it); what was typed stays as typed.
    onExit(edvlrdoc, [this] {
        // Blanks alone mean that no amount is sought. The amount read is not kept: the call is
        // made for the exception it throws, and consultFilters() passes the text on.
        if (!edvlrdoc->text().trimmed().isEmpty())
            ReadTypedMoney(QStringLiteral("Vlr. Doc."), edvlrdoc->text());
    });
    // Only the issue period offers today's date. The payment period is left blank, since a filled
    // mefinal makes SpeedButton1Click print the paid report.
    for (MaskedDateEdit* e : {MeDataInicial, MeDataFinal})
        onEnter(e, [e] {
            if (e->isBlank()) {
                e->setDate(Clock::today());
                // With the proposed date selected, the clerk can type straight over it.
                e->selectAll();
            }
        });
    onExit(edccger, [this] {
        if (edccger->text().isEmpty()) {
            lbccger->clear();
            return;
        }
        const QVariant d = dm->ZConnection1.scalar(
            QStringLiteral("SELECT descricao FROM planocontas WHERE codigo = ? LIMIT 1"),
            {edccger->text()});
        // An invalid value is taken to mean that no account has this code; the clerk is then told
        // and returned to the field.
        if (d.isValid()) {
            lbccger->setText(d.toString());
            return;
        }
        dialogs::inform(QStringLiteral("Conta não Localizada"));
        edccger->setFocus();
    });
}

// Adds the five filters that only this page has to those read in common with the printouts window.
// The amount goes as typed text, not as a number.
PayablesFilters TFrmPagar::consultFilters() const {
    PayablesFilters f = readFilterFields(*this);
    f.plan = edccger->text();
    f.document = eddoc->text();
    f.value = edvlrdoc->text();
    f.authorization = edautorizacao->text();
    f.vale = chVALEI->isChecked();
    return f;
}

void TFrmPagar::btconsultarClick() {
    // The clerk asked for this list, so a notice about filters not taken is shown.
    consult(true);
}

void TFrmPagar::consultAgain() {
    // Used to refresh after another operation. It silences only the notice; a refusal is still
    // shown.
    consult(false);
}

// Runs the consult and brings the page in line with its result. The order matters: an exception or
// a refusal ends it with filters and totals untouched, and only then may fields be cleared and
// totals replaced.
void TFrmPagar::consult(bool sayWhyNothing) {
    PayablesConsult::Result r;
    // The result is declared outside the lambda because attempt() only reports whether the action
    // went through.
    if (!dialogs::attempt([&] { r = PayablesConsult(*dm).run(consultFilters()); }))
        return;
    if (!r.refusal.isEmpty()) {
        dialogs::inform(r.refusal);
        return;
    }
    if (r.clearFields) {
        // Clears the type, the three periods and the supplier with its name. The account,
        // document, amount, authorization and VALE filters keep what was entered.
        setCombo(cbtipoI, QString());
        for (QLineEdit* e :
             std::initializer_list<QLineEdit*>{MeDataInicial, MeDataFinal, medtinicial, medtfinal,
                                               meinicial, mefinal, edfornecedorI})
            e->clear();
        lbfornecedorI->clear();
    }
    const QList<QLabel*> labels{lbvencidos, lbvencer, lbaberto, lbliquidados, lbtotal};
    // Each total is looked up by the object name of its label, such as "lbvencidos", so the keys
    // of the result and the widget names must agree.
    for (QLabel* l : labels)
        l->setText(r.totals.value(l->objectName()));
    // Filters the consult does not take: the clerk is told why nothing
    // was listed.
    if (sayWhyNothing && !r.notice.isEmpty())
        dialogs::inform(r.notice);
}

// Acts on the current row of the list and does nothing when the list is closed or empty. The right
// is checked before the question, so a user without it is never asked to confirm.
void TFrmPagar::authorizeCurrent() {
    Query& list = dm->DocPagarGeral;
    if (!list.isActive() || list.isEmpty())
        return;
    PaymentAuthorization auth(*dm);
    // Authorising is a right of the user who gave the password, and names them.
    const QString user = session().accessUser();
    if (!auth.mayAuthorize(user)) {
        dialogs::inform(PaymentAuthorization::kRefused, PaymentAuthorization::kRefusedCaption);
        return;
    }
    if (dialogs::message(QStringLiteral("Confirma Operação?"),
                         QStringLiteral("Autorização de Pagamento"), DialogIcon::Question,
                         DialogButtons::YesNo) != DialogResult::Yes)
        return;
    // The row's own key: the title loaded on the entry page stays the one
    // that "Alterar" and "Excluir Doc." act on.
    const int cod = list.fieldByName(QStringLiteral("cod")).asInteger();
    auth.toggle(cod, user);
    // Running the query again brings the changed authorization into the grid. It also gives up the
    // current row, hence cod is read beforehand and looked up again afterwards.
    list.close();
    list.open();
    positionOn("cod", cod);
}

void TFrmPagar::SpeedButton1Click() {
    const CompanyHeading company = ShopParameters::heading(dm->ZConnection1);
    const bool accountGiven = !edccger->text().isEmpty();
    Query& list = dm->DocPagarGeral;
    if (!list.isActive())
        return;
    // A payment period with an end prints the paid report; without one the report covers titles
    // and takes its title from the option.
    if (mefinal->isBlank() || mefinal->text().isEmpty()) {
        // "À Vencer" gives 2, "Vencidas" gives 1; both "Em Aberto" and "Geral" fall through to 0
        // and so share a title.
        const int mode = rb2->isChecked() ? 2 : rb1->isChecked() ? 1 : 0;
        PayablesListReport report(
            PayablesListReport::Kind::Titles,
            PayablesListReport::titlesTitle(mode, accountGiven, lbccger->text()), company, list);
        reports::preview(ReportDocument(report), this);
        return;
    }
    // The title carries both ends of the payment period and, when an account was entered, the name
    // shown beside it.
    PayablesListReport report(PayablesListReport::Kind::Paid,
                              PayablesListReport::paidTitle(meinicial->text(), mefinal->text(),
                                                            accountGiven, lbccger->text()),
                              company, list);
    reports::preview(ReportDocument(report), this);
}

void TFrmPagar::SpeedButton3Click() {
    if (mefinal->isBlank() || mefinal->text().isEmpty()) {
        dialogs::inform(PaymentVoucher::kNoPeriod);
        medtfinal->setFocus();
        return;
    }
    // The voucher covers the titles now in the list, so an empty result means there is nothing to
    // print and the clerk is told so.
    const QList<int> cods = PaymentVoucher::listedTitles(dm->DocPagarGeral);
    if (cods.isEmpty()) {
        dialogs::error(PaymentVoucher::kNoConsult);
        medtfinal->setFocus();
        return;
    }
    // A separate query keeps DocPagarGeral and the grid's position as they are. Declared before
    // the report, it is also destroyed after it.
    Query rows(dm->ZConnection1, QStringLiteral("voucher"));
    PaymentVoucher(*dm).open(rows, cods);
    PaymentVoucherReport report(rows, lbccger->text());
    reports::preview(ReportDocument(report), this);
}

void TFrmPagar::edfornecedorIExit() {
    if (edfornecedorI->text().isEmpty()) {
        lbfornecedorI->clear();
        return;
    }
    // An unknown code keeps the clerk on the field, and the name of the supplier found before
    // stays in the label until a valid code or an empty field replaces it.
    if (const auto name = PayableEntry(*dm).supplierName(edfornecedorI->text())) {
        lbfornecedorI->setText(*name);
        return;
    }
    dialogs::inform(QStringLiteral("Fornecedor não Localizado"));
    edfornecedorI->setFocus();
}

void TFrmPagar::endDateExit(MaskedDateEdit* start, MaskedDateEdit* end) {
    const QString problem = fields::periodProblem(start->text(), end->text());
    if (problem.isEmpty())
        return;
    // A reversed period gets a warning and any other problem an error, but in either case the
    // clerk goes back to the end date.
    if (fields::periodReversed(start->text(), end->text()))
        dialogs::warn(problem, QStringLiteral("Atenção"));
    else
        dialogs::error(problem, QStringLiteral("Atenção"));
    end->setFocus();
}

} // namespace qv
