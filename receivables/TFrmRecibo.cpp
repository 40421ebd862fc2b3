/*
 * Takes a receipt from the form to the books and then to a print preview. The radio buttons set
 * the direction: they choose which registry F10 opens for the document, and later who pays and who
 * signs. Each field is checked as the focus leaves it, and "Confirmar" checks the amount and the
 * account again before it hands a request to ReceiptIssue. Only after that call returns are the
 * texts gathered into a ReceiptTexts and laid out by ReceiptReport, so a failure while printing
 * leaves a receipt that is already booked. The fields are cleared on that same condition.
 */
#include "receivables/TFrmRecibo.h"
#include "books/AccountLedger.h"

#include "books/PlanAccountRule.h"
#include "data/Tdm.h"
#include "platform/core/Dialogs.h"
#include "platform/locale/Clock.h"
#include "platform/locale/NumberFormat.h"
#include "platform/report/Report.h"
#include "platform/report/ReportOutput.h"
#include "platform/ui/Controls.h"
#include "platform/ui/TEditAlinh.h"
#include "platform/ui/TextFit.h"
#include "platform/ui/UpperCaseValidator.h"
#include "platform/ui/WindowRegistry.h"
#include "receivables/ReceiptIssue.h"
#include "receivables/ReceivableEntry.h"
#include "routines/AmountBounds.h"
#include "routines/NumberWords.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

namespace qv {

using namespace controls;

QV_REGISTER_WINDOW(TFrmRecibo);

namespace {

// Names the field in the refusals of PositiveAmount, in the same words as the label beside the
// box.
const QString kAmountField = QStringLiteral("Valor R$");

// The layout is written in pixels at 96 to the inch and turned into millimetres here: 96 gives
// 25.4, and the width of 718 gives about 190.
double mm(double px) {
    return px * 25.4 / 96.0;
}

// Everything the two copies print, set when the receipt is saved.
struct ReceiptTexts {
    QString empresa, cnpj, endereco, cidade, titulo, valor, texto, data, assinante, documento;
};

// Two identical copies of the receipt on one A4 page.
class ReceiptReport : public Report {
public:
    explicit ReceiptReport(const ReceiptTexts& t) : Report(QStringLiteral("Recibo")) {
        page() = PageSetup::a4().margins(15, 10, 10, 10);
        defaultFont() = ReportFont::times(12);
        auto& b = detail(mm(899));
        const double w = mm(718);
        for (int copy = 0; copy < 2; ++copy) {
            // The second copy's heading starts at 464, which is also where the dividing line falls
            // (485 - 21). The first copy's last item ends at 384 + 18 = 402, so it stays clear of
            // the line.
            const double top = copy == 0 ? 0 : 464;
            const QString suffix = copy == 0 ? QString() : QStringLiteral("I");
            // Captures by reference, so it must only be called within this pass of the loop, while
            // top and suffix still hold this copy's values.
            const auto head = [&](const QString& text, double y, const QString& name) {
                b.label(text, {0, mm(top + y), w, mm(20)})
                    .font(ReportFont::arial(11))
                    .bold()
                    .align(Qt::AlignHCenter | Qt::AlignTop)
                    .name(name + suffix);
            };
            head(t.empresa, 0, QStringLiteral("qrempresa"));
            head(t.cnpj, 24, QStringLiteral("qrcnpj"));
            head(t.endereco, 48, QStringLiteral("qrendereco"));
            head(t.cidade, 72, QStringLiteral("qremail"));
            // Body items move by 472 and headings by 464, so the second title lands at 112 + 472 =
            // 584. The last item ends at 384 + 472 + 18 = 874, inside the band of 899; a larger
            // offset or a new item has to keep within that.
            const double body = copy == 0 ? 0 : 472; // the second copy's items sit 472 lower
            b.label(t.titulo, {0, mm(112 + body), w, mm(24)})
                .font(ReportFont::arial(14))
                .bold()
                .align(Qt::AlignHCenter | Qt::AlignTop)
                .name(copy == 0 ? QStringLiteral("qrtitulo1") : QStringLiteral("qrtitulo"));
            b.label(t.valor, {0, mm(152 + body), mm(copy == 0 ? 705 : 689), mm(24)})
                .font(ReportFont::arial(14))
                .bold()
                .align(Qt::AlignRight | Qt::AlignTop)
                .name(copy == 0 ? QStringLiteral("qrvalor1") : QStringLiteral("qrvalor"));
            // The memo text comes from a callback, so it is copied into the lambda and does not
            // depend on the caller's ReceiptTexts still being there when the callback runs.
            b.memo([text = t.texto](const ReportContext&) { return QVariant(text); },
                   {mm(10), mm(200 + body), mm(697), mm(20)})
                .align(Qt::AlignJustify | Qt::AlignTop)
                .name(copy == 0 ? QStringLiteral("qrmemo1") : QStringLiteral("qrmemo2"));
            b.label(t.data, {mm(48), mm(304 + body), mm(600), mm(20)})
                .name(copy == 0 ? QStringLiteral("qrdata1") : QStringLiteral("qrdata"));
            b.label(t.assinante, {mm(136), mm(360 + body), mm(425), mm(18)})
                .fontSize(10)
                .align(Qt::AlignHCenter | Qt::AlignTop)
                .name(QStringLiteral("QrAssin") + suffix);
            b.label(t.documento, {mm(136), mm(384 + body), mm(425), mm(18)})
                .fontSize(10)
                .align(Qt::AlignHCenter | Qt::AlignTop)
                .name(QStringLiteral("qrdoc") + suffix);
        }
        b.line({0, mm(485 - 21)}, {w, mm(485 - 21)});
    }
};

// Cuts the text into runs of the given lengths and writes each separator after its run; a null
// QChar writes none. It counts characters, not digits, so the input must come without punctuation.
// With cuts 3., 3., 3-, 2 the text "12345678909" becomes "123.456.789-09". Separators are written
// even when the text has run out, and characters beyond the sum of the lengths are dropped.
QString grouped(const QString& digits, std::initializer_list<std::pair<int, QChar>> cuts) {
    QString out;
    int from = 0;
    for (const auto& [len, sep] : cuts) {
        out += digits.mid(from, len);
        if (!sep.isNull())
            out += sep;
        from += len;
    }
    return out;
}

// Fourteen characters fill the pattern: "12345678000195" gives "12.345.678/0001-95".
QString cnpjText(const QString& d) {
    return grouped(d, {{2, '.'}, {3, '.'}, {3, '/'}, {4, '-'}, {2, QChar()}});
}

// "CPF: 123.456.789-09" for up to eleven characters, else the CNPJ form.
QString partyDocumentText(const QString& d) {
    // Length alone decides, which again needs bare digits: a CPF typed with its dots and dash has
    // 14 characters and would take the other branch.
    if (d.size() < 12)
        return QStringLiteral("CPF: ") + grouped(d, {{3, '.'}, {3, '.'}, {3, '-'}, {2, QChar()}});
    return QStringLiteral("CNPJ: ") + cnpjText(d);
}

} // namespace

TFrmRecibo::TFrmRecibo(QWidget* parent) : FormBase(parent) {
    setObjectName(QStringLiteral("FrmRecibo"));
    setWindowTitle(QStringLiteral("Recibo"));
    rbentrada = new QRadioButton(QStringLiteral("Entrada"), this);
    rbentrada->setObjectName(QStringLiteral("rbentrada"));
    rbentrada->setChecked(true);
    rbsaida = new QRadioButton(QStringLiteral("Saida"), this);
    rbsaida->setObjectName(QStringLiteral("rbsaida"));
    edsacado = named<QLineEdit>(this, "edsacado");
    edsacado->setValidator(new UpperCaseValidator(edsacado));
    mecpf = named<QLineEdit>(this, "mecpf");
    lbcons = named<QLabel>(this, "lbcons");
    lbcons->setText(QStringLiteral("F10 para Consultar Cliente"));
    cbplanoconta = named<QComboBox>(this, "cbplanoconta");
    cbconta = named<QComboBox>(this, "cbconta");
    // Both boxes accept free text, and NoInsert keeps Enter from adding that text to the list.
    // What was typed is therefore checked when the box is left.
    for (QComboBox* c : {cbplanoconta, cbconta}) {
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert);
        c->lineEdit()->setValidator(new UpperCaseValidator(c));
    }
    eddoc = named<QLineEdit>(this, "eddoc");
    eddoc->setValidator(new UpperCaseValidator(eddoc));
    Memo1 = named<QPlainTextEdit>(this, "Memo1");
    Memo1->setMaximumHeight(70);
    edvalor = named<TEditAlinh>(this, "edvalor");
    btgravar = new QPushButton(QStringLiteral("Confirmar"), this);
    btgravar->setObjectName(QStringLiteral("btgravar"));
    btgravar->setToolTip(QStringLiteral("Gravar"));

    auto* g = new QGridLayout(this);
    int row = 0;
    auto* kind = new QHBoxLayout;
    kind->addWidget(rbentrada);
    kind->addWidget(rbsaida);
    kind->addStretch();
    g->addWidget(new QLabel(QStringLiteral("Tipo Movimento")), row, 0);
    g->addLayout(kind, row++, 1);
    const auto add = [&](const char* label, QWidget* w) {
        g->addWidget(new QLabel(QString::fromUtf8(label)), row, 0);
        g->addWidget(w, row++, 1);
    };
    add("Nome", edsacado);
    auto* doc = new QHBoxLayout;
    doc->addWidget(mecpf);
    doc->addWidget(lbcons);
    g->addWidget(new QLabel(QStringLiteral("CPF/CNPJ")), row, 0);
    g->addLayout(doc, row++, 1);
    add("Plano de Contas", cbplanoconta);
    add("Contas Corrente", cbconta);
    add("Documento", eddoc);
    add("Referente", Memo1);
    add("Valor R$", edvalor);
    g->addWidget(btgravar, row, 1, Qt::AlignRight);
    // setTabOrder links one pair at a time, so the array is walked as a chain; a new field must be
    // put in its place here as well as in the grid.
    QWidget* order[] = {rbentrada, rbsaida, edsacado, mecpf,   cbplanoconta,
                        cbconta,   eddoc,   Memo1,    edvalor, btgravar};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    connect(btgravar, &QPushButton::clicked, this, &TFrmRecibo::btgravarClick);
    // The clicked signal answers the user only. A setChecked from code, like the one above,
    // neither changes the hint nor moves the focus.
    connect(rbentrada, &QRadioButton::clicked, this, [this] {
        lbcons->setText(QStringLiteral("F10 para Consultar Cliente"));
        mecpf->setFocus();
    });
    connect(rbsaida, &QRadioButton::clicked, this, [this] {
        lbcons->setText(QStringLiteral("F10 para Consultar Fornecedor"));
        mecpf->setFocus();
    });
    // setPlainText fires textChanged again from inside this handler. The nested call finds exactly
    // 150 characters, fails the test and ends the recursion; a cut that left more than the limit
    // would never stop.
    connect(Memo1, &QPlainTextEdit::textChanged, this, [this] {
        // The reference holds at most 150 characters.
        if (Memo1->toPlainText().size() > 150)
            Memo1->setPlainText(Memo1->toPlainText().left(150));
    });
    onExit(mecpf, [this] { mecpfExit(); });
    onExit(cbplanoconta, [this] { cbplanocontaExit(); });
    onExit(cbconta, [this] { cbcontaExit(); });
    onExit(edvalor, [this] { edvalorExit(); });
}

// The lists load on the first show only, so hiding and showing the window again keeps what has
// been typed. The flag is set before FormShow, so a show event arriving during the load does not
// start it twice.
void TFrmRecibo::showEvent(QShowEvent* event) {
    FormBase::showEvent(event);
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

bool TFrmRecibo::formKeyPress(QKeyEvent* event) {
    if (event->key() == Qt::Key_F10) {
        if (mecpf->hasFocus()) {
            if (rbsaida->isChecked())
                pickSupplier();
            else
                pickClient();
            return true;
        }
        // On the name box F10 opens the client registry for "Entrada" only. For "Saida" the key is
        // still reported as handled and nothing opens.
        if (edsacado->hasFocus()) {
            if (rbentrada->isChecked())
                pickClient();
            return true;
        }
    }
    return FormBase::formKeyPress(event);
}

void TFrmRecibo::pickClient() {
    openPicker(QStringLiteral("TFrmCadClientes"), PickTarget([this](const PickedRow& row) {
                   PickTarget::put(mecpf, row.text(QStringLiteral("cpf")));
                   edsacado->setText(row.text(QStringLiteral("nome")));
                   return true;
               }));
}

// Only the document is written here. The supplier's name reaches edsacado when the focus leaves
// mecpf and mecpfExit looks it up.
void TFrmRecibo::pickSupplier() {
    // The document that fits the person: the CNPJ of a legal person, else
    // the CPF. Enter in the registry shows the row instead.
    openPicker(QStringLiteral("TFrmCadfornecedores"), PickTarget([this](const PickedRow& row) {
                   if (row.gesture != PickedRow::Gesture::DoubleClick)
                       return false;
                   const bool legal = row.text(QStringLiteral("tipo")) == QLatin1String("J");
                   PickTarget::put(
                       mecpf, row.text(legal ? QStringLiteral("cnpj") : QStringLiteral("cpf")));
                   return true;
               }));
}

// The registry window is asked for by its class name, so its header is not needed here, but a
// misspelt name is not caught when compiling.
void TFrmRecibo::openPicker(const QString& className, const PickTarget& target) {
    WindowRegistry::pick(className, this, target);
}

void TFrmRecibo::FormShow() {
    dialogs::attempt([&] {
        cbconta->clear();
        cbconta->addItems(ReceivableEntry(*dm).accountDescriptions());
        // Filling an empty combo box selects its first item. Blanking the text undoes that, since
        // otherwise every receipt would start on the first account in the list instead of on the
        // till.
        cbconta->setEditText(QString());
        cbplanoconta->clear();
        cbplanoconta->addItems(PlanAccountRule(*dm).keys());
        cbplanoconta->setEditText(QString());
        fitPopup(cbplanoconta);
    });
    mecpf->setFocus();
}

// The radio button tells partyName which side to search. A document it finds no name for leaves
// edsacado as typed, so a receipt can be made out to someone who is not registered. The reference
// is emptied before the lookup, whatever its result.
void TFrmRecibo::mecpfExit() {
    if (mecpf->text().isEmpty())
        return;
    Memo1->clear();
    dialogs::attempt([&] {
        const QString name = ReceiptIssue(*dm).partyName(rbentrada->isChecked(), mecpf->text());
        if (!name.isEmpty())
            edsacado->setText(name);
    });
}

// A blank plan account passes without a lookup. A refused one keeps its text and takes the focus
// back, so the clerk can correct it.
void TFrmRecibo::cbplanocontaExit() {
    if (cbplanoconta->currentText().isEmpty())
        return;
    dialogs::attempt([&] {
        const auto check = PlanAccountRule(*dm).check(cbplanoconta->currentText());
        if (check != PlanAccountRule::Check::Accepted) {
            dialogs::inform(PlanAccountRule::message(check));
            cbplanoconta->setFocus();
        }
    });
}

// Blank text short-circuits the test, so the ledger is not asked. The code found is not kept: the
// request carries the text of the box.
bool TFrmRecibo::accountRefused() {
    // An empty box is the till's; a refused text stays as typed, so that
    // "Confirmar" never books the receipt to the till in its place.
    if (cbconta->currentText().trimmed().isEmpty() ||
        AccountLedger(dm->ZConnection1).codeOf(cbconta->currentText()))
        return false;
    refuse(cbconta, AccountLedger::notRegistered(), DialogIcon::Information);
    return true;
}

// The answer is not needed here, as the refusal has already been shown on the box; btgravarClick
// uses it to stop.
void TFrmRecibo::cbcontaExit() {
    accountRefused();
}

void TFrmRecibo::edvalorExit() {
    if (edvalor->text().isEmpty())
        return;
    // A refused amount keeps the clerk on it, its text selected.
    const TypedAmount amount = PositiveAmount(kAmountField, edvalor->text());
    if (!amount.accepted()) {
        refuse(edvalor, amount.refusal);
        return;
    }
    // The box now holds the formatted text, and btgravarClick parses it again, so what FormatMoney
    // writes must stay readable to PositiveAmount.
    edvalor->setText(FormatMoney(amount.value));
}

void TFrmRecibo::btgravarClick() {
    if (edvalor->text().isEmpty() || edsacado->text().isEmpty())
        return;
    // A receipt is of an amount above zero and within what a money field
    // takes, refused on "Valor R$" before anything is numbered.
    const TypedAmount amount = PositiveAmount(kAmountField, edvalor->text());
    if (!amount.accepted()) {
        refuse(edvalor, amount.refusal);
        return;
    }
    if (accountRefused())
        return;
    bool issued = false;
    dialogs::attempt([&] {
        ReceiptIssue issue(*dm);
        ReceiptIssue::Request r;
        r.entrada = rbentrada->isChecked();
        r.sacado = edsacado->text();
        r.memo = Memo1->toPlainText();
        r.doc = eddoc->text();
        r.contaDescricao = cbconta->currentText();
        r.planoChave = cbplanoconta->currentText();
        r.amount = amount.value;
        // Spelled out before the receipt is issued, so a failure here leaves nothing numbered or
        // booked.
        const QString words = ValorExtenso(r.amount);
        const int number = issue.issue(r);
        // Set directly after issue returns. If issue throws, the flag stays false and the fields
        // keep their contents for another try; if a later step throws, they are cleared all the
        // same.
        issued = true;
        // The receipt is committed; what follows only prints it.
        const auto c = issue.company();
        const QDate today = Clock::today();
        // From here on this name means the formatted text and hides the parsed amount of the outer
        // scope.
        const QString amount = FormatMoney(r.amount);
        const QString companyDoc = cnpjText(c.cnpj);
        const QString partyDoc = partyDocumentText(mecpf->text());
        ReceiptTexts t;
        t.empresa = c.razaosocial;
        t.cnpj = companyDoc + QStringLiteral(" -  I.E.: ") + c.ie;
        t.endereco = c.endereco + QStringLiteral(" - ") + c.bairro + QStringLiteral(" - Fone: (") +
                     c.ddd + QStringLiteral(")") + c.fone1;
        t.cidade = c.cidade + QStringLiteral("-") + c.uf + QStringLiteral(" - CEP: ") + c.cep;
        t.titulo = QStringLiteral("RECIBO - Nº: ") + ReceiptIssue::numberText(number, today.year());
        t.valor = QStringLiteral("Valor R$ ") + amount;
        // The payer is the party for "Entrada" and the company for "Saida". The signature below
        // takes the opposite side, because whoever receives the money signs; the two choices must
        // change together.
        const QString payer = r.entrada ? r.sacado + QStringLiteral(", ") + partyDoc
                                        : c.razaosocial + QStringLiteral(", ") + companyDoc;
        t.texto = QStringLiteral("Recebi do(a) Sr(a). ") + payer +
                  QStringLiteral(", a importância de R$ ") + amount + QStringLiteral(" (") + words +
                  QStringLiteral("), referente ao ") + r.memo;
        t.assinante = r.entrada ? c.razaosocial : r.sacado;
        t.documento = r.entrada ? companyDoc : partyDoc;
        // The locale is fixed so that the month comes out in Portuguese on any system. The quoted
        // 'de' is literal text: the fifth of March begins "05 de março de".
        t.data = c.cidade + QStringLiteral(", ") +
                 QLocale(QLocale::Portuguese, QLocale::Brazil)
                     .toString(today, QStringLiteral("dd 'de' MMMM 'de' yyyy"));
        ReceiptReport report(t);
        reports::preview(ReportDocument(report), this);
    });
    // An issued receipt is booked: the fields clear, so a second "Confirmar"
    // cannot book its cash again.
    if (issued) {
        // The cast gives the braced list a single element type, without which it does not compile.
        // Accounts and direction stay as they were for the next receipt, while the blank name and
        // amount make a second click return at the first test.
        for (QLineEdit* e : {edsacado, mecpf, eddoc, static_cast<QLineEdit*>(edvalor)})
            e->clear();
        Memo1->clear();
    }
    mecpf->selectAll();
    mecpf->setFocus();
}

} // namespace qv
