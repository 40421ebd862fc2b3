// The consult page of the receivables window: its filters, totals, list
// and printouts.
#include "receivables/TFrmReceber.h"

#include "data/Tdm.h"
#include "platform/core/Dialogs.h"
#include "platform/files/DataFolder.h"
#include "platform/locale/Clock.h"
#include "platform/locale/NumberFormat.h"
#include "platform/report/ReportOutput.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DatasetModel.h"
#include "platform/ui/GridBinder.h"
#include "platform/ui/MaskedDateEdit.h"
#include "platform/ui/PeriodChecks.h"
#include "platform/ui/TEditAlinh.h"
#include "receivables/CarneReport.h"
#include "receivables/DuplicataReport.h"
#include "receivables/ReceivableEntry.h"
#include "receivables/ReceivablesConsult.h"
#include "receivables/ReceivablesPrintouts.h"
#include "receivables/TFrmReceberImp.h"
#include "routines/AmountBounds.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace qv {

using namespace controls;

namespace {

// The font colour of a row: overdue red, paid blue, to fall due black; an
// open title not yet due that carries a bank number keeps the default.
class RowColours : public QStyledItemDelegate {
public:
    // The list pointer is borrowed: the query belongs to the data module and has to outlive this
    // delegate.
    RowColours(Query* list, QObject* parent) : QStyledItemDelegate(parent), list_(list) {}

protected:
    // Lets the base class fill the option first, then overrides the text colour. An invalid colour
    // means no override, so the row keeps the grid's own.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        if (const QColor colour = colourOf(index.row()); colour.isValid())
            option->palette.setColor(QPalette::Text, colour);
    }

private:
    // Looks the values up by the view's row number, which holds as long as the grid shows the
    // query's rows in the query's order. A sorting proxy between them would colour the wrong rows.
    QColor colourOf(int row) const {
        if (!list_->isActive())
            return {};
        // A column the query does not have gives a null value instead of an error. For pgto that
        // means the title is treated as unpaid.
        const auto value = [&](const char* name) {
            const Field* f = list_->findField(QLatin1String(name));
            return f ? list_->valueAt(row, f->index()) : QVariant();
        };
        const QVariant pgto = value("pgto");
        const QDate due = value("vencto").toDate();
        const QDate today = Clock::today();
        QColor colour;
        // A title is overdue from the day after its due date. Due on 10 March and unpaid, it is
        // not red on the 10th and turns red on the 11th.
        if (pgto.isNull() && due.isValid() && today > due)
            colour = Qt::red;
        // Due today still counts as to fall due. When N_numero is filled the colour stays invalid
        // and the default applies, as it does for an unpaid title without a valid due date.
        if (pgto.isNull() && due.isValid() && due >= today &&
            value("N_numero").toString().isEmpty())
            colour = Qt::black;
        // Payment decides regardless of the due date. The two tests above both ask for a null
        // pgto, so they cannot clash with this one.
        if (!pgto.isNull())
            colour = Qt::blue;
        return colour;
    }

    Query* list_;
};

} // namespace

// Builds the second tab in three stages: the fields and buttons, then the layouts that place them,
// then the tab order and the enter and exit handlers. The handlers come last because they capture
// pointers that have to be set by then.
void TFrmReceber::buildConsultPage() {
    QWidget* page = TabSheet2;
    MeDataInicial = named<MaskedDateEdit>(page, "MeDataInicial");
    MeDataFinal = named<MaskedDateEdit>(page, "MeDataFinal");
    medtinicial = named<MaskedDateEdit>(page, "medtinicial");
    medtfinal = named<MaskedDateEdit>(page, "medtfinal");
    meinicial = named<MaskedDateEdit>(page, "meinicial");
    mefinal = named<MaskedDateEdit>(page, "mefinal");
    edclienteI = named<QLineEdit>(page, "edclienteI");
    lbclienteI = named<QLabel>(page, "lbclienteI");
    lbclienteI->setMinimumWidth(220);
    cbtipoI = combo(page, "cbtipoI", true);
    cbtipoI->setMinimumWidth(200);
    eddoc = named<QLineEdit>(page, "eddoc");
    edvlrdoc = moneyEdit(page, "edvlrdoc");
    auto* options = named<QGroupBox>(page, "GroupBox1");
    options->setTitle(QStringLiteral("Opções"));
    rb1 = named<QRadioButton>(options, "rb1");
    rb1->setText(QStringLiteral("V&encidas"));
    rb2 = named<QRadioButton>(options, "rb2");
    rb2->setText(QStringLiteral("À Ve&ncer"));
    rb5 = named<QRadioButton>(options, "rb5");
    rb5->setText(QStringLiteral("Em Aberto"));
    rbPagos = named<QRadioButton>(options, "rbPagos");
    rbPagos->setText(QStringLiteral("Pagos"));
    rbgeral = named<QRadioButton>(options, "rbgeral");
    rbgeral->setText(QStringLiteral("&Geral"));
    rbgeral->setChecked(true);
    auto* opt = new QHBoxLayout(options);
    for (QRadioButton* r : {rb1, rb2, rb5, rbPagos, rbgeral})
        opt->addWidget(r);
    // Connected to clicked, not toggled, so the totals are cleared when the user presses the
    // button and not when code checks it.
    connect(rbgeral, &QRadioButton::clicked, this, &TFrmReceber::rbgeralClick);

    DBGrid1 = named<QTableView>(page, "DBGrid1");
    DBGrid1->setToolTip(
        QStringLiteral("Dê um duplo clique para passar para Manutenção ou pressione ENTER"));
    // The binder keeps the highlighted row and the list's current row as one.
    auto* binder = new GridBinder(DBGrid1, &dm->DocReceberGeral);
    DatasetModel* model = binder->model();
    // Field names and captions are two parallel lists matched by position. The widths further down
    // follow the same order, so adding or moving a column means changing all of them.
    model->setColumns(
        {QStringLiteral("nome"), QStringLiteral("doc"), QStringLiteral("nf"),
         QStringLiteral("emissao"), QStringLiteral("liquido"), QStringLiteral("vencto"),
         QStringLiteral("pgto"), QStringLiteral("valorpago")},
        {QStringLiteral("Cliente"), QStringLiteral("Documento"), QStringLiteral("Nota Fiscal"),
         QStringLiteral("Emissão"), QStringLiteral("Valor"), QStringLiteral("Vencto"),
         QStringLiteral("Pagamento"), QStringLiteral("Vlr Pago")});
    // The delegate reads the same query the binder shows, and the grid is its parent and destroys
    // it.
    DBGrid1->setItemDelegate(new RowColours(&dm->DocReceberGeral, DBGrid1));
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->verticalHeader()->hide();
    DBGrid1->verticalHeader()->setDefaultSectionSize(20);
    const int widths[] = {345, 85, 85, 85, 85, 85, 85, 85};
    for (int i = 0; i < 8; ++i)
        DBGrid1->setColumnWidth(i, widths[i]);
    DBGrid1->horizontalHeader()->setStyleSheet(QStringLiteral("color: navy;"));
    connect(DBGrid1, &QTableView::doubleClicked, this, &TFrmReceber::DBGrid1DblClick);
    // A model reset can make the header rebuild its sections and lose the widths, so they are set
    // again: 345 for the client's name and 85 for the other seven, the same as above.
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        for (int i = 0; i < 8; ++i)
            DBGrid1->setColumnWidth(i, i == 0 ? 345 : 85);
    });

    chquebrar = named<QCheckBox>(page, "chquebrar");
    chquebrar->setText(QStringLiteral("Quebrar por Cliente"));
    ednossonumero = named<QLineEdit>(page, "ednossonumero");
    medatabase = named<MaskedDateEdit>(page, "medatabase");
    // The name given here is more than a label for styling: btconsultarClick finds the total's
    // label by it. Renaming one without its key in the totals leaves that figure unfilled.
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
    btconsultar =
        speedButton(page, "btconsultar", QStringLiteral("Con&sultar"), QStringLiteral("Consultar"));
    connect(btconsultar, &QToolButton::clicked, this, &TFrmReceber::btconsultarClick);
    // Printouts and the spreadsheet export of the list.
    SpeedButton1 = speedButton(page, "SpeedButton1", QStringLiteral("Re&latório"), QString());
    connect(SpeedButton1, &QToolButton::clicked, this, &TFrmReceber::SpeedButton1Click);
    SpeedButton4 = speedButton(page, "SpeedButton4", QStringLiteral("Duplicata"), QString());
    connect(SpeedButton4, &QToolButton::clicked, this, &TFrmReceber::SpeedButton4Click);
    SpeedButton5 = speedButton(page, "SpeedButton5", QStringLiteral("Carnê"), QString());
    connect(SpeedButton5, &QToolButton::clicked, this, &TFrmReceber::SpeedButton5Click);
    chExcel = named<QCheckBox>(page, "chExcel");
    chExcel->setText(QStringLiteral("Excel"));
    BitBtn1 = named<QPushButton>(page, "BitBtn1");
    BitBtn1->setText(QStringLiteral("Sair"));
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);

    auto* filters = new QGridLayout;
    // Puts a caption over two columns in row 0 and the two fields side by side under it. With col
    // 2, the caption covers columns 2 and 3, and the start and end dates stand in 2 and 3 of row
    // 1.
    const auto pair = [filters](int col, const QString& label, QWidget* a, QWidget* b) {
        filters->addWidget(new QLabel(label), 0, col, 1, 2);
        filters->addWidget(a, 1, col);
        filters->addWidget(b, 1, col + 1);
    };
    pair(0, QStringLiteral("Emissão"), MeDataInicial, MeDataFinal);
    pair(2, QStringLiteral("Vencimento"), medtinicial, medtfinal);
    pair(4, QStringLiteral("Pagamento"), meinicial, mefinal);
    filters->addWidget(new QLabel(QStringLiteral("Cliente")), 0, 6);
    filters->addWidget(new QLabel(QStringLiteral("F10 consultar Cliente")), 0, 7);
    filters->addWidget(edclienteI, 1, 6);
    filters->addWidget(lbclienteI, 1, 7, 1, 2);
    filters->addWidget(new QLabel(QStringLiteral("Tipo do Documento")), 2, 0, 1, 2);
    filters->addWidget(cbtipoI, 3, 0, 1, 2);
    filters->addWidget(new QLabel(QStringLiteral("Documento")), 2, 2);
    filters->addWidget(eddoc, 3, 2);
    filters->addWidget(new QLabel(QStringLiteral("Vlr. Documento")), 2, 3);
    filters->addWidget(edvlrdoc, 3, 3);
    filters->addWidget(new QLabel(QStringLiteral("Nosso Número")), 2, 4);
    filters->addWidget(ednossonumero, 3, 4);
    filters->addWidget(new QLabel(QStringLiteral("Data Base")), 2, 5);
    filters->addWidget(medatabase, 3, 5);
    // The option box covers rows 2 and 3 and columns 6 to 8, beside the second line of filters.
    filters->addWidget(options, 2, 6, 2, 3);

    auto* totals = new QHBoxLayout;
    const auto caption = [](const QString& text, QLabel* value) {
        auto* box = new QVBoxLayout;
        box->addWidget(new QLabel(text));
        box->addWidget(value);
        return box;
    };
    totals->addLayout(caption(QStringLiteral("Vencidos R$"), lbvencidos));
    totals->addLayout(caption(QStringLiteral("À Vencer R$"), lbvencer));
    totals->addLayout(caption(QStringLiteral("Em Aberto R$"), lbaberto));
    totals->addLayout(caption(QStringLiteral("Liquidados R$"), lbliquidados));
    totals->addLayout(caption(QStringLiteral("Total R$"), lbtotal));
    totals->addStretch();
    totals->addWidget(chquebrar);
    totals->addWidget(btconsultar);
    totals->addWidget(SpeedButton1);
    totals->addWidget(SpeedButton4);
    totals->addWidget(SpeedButton5);
    totals->addWidget(chExcel);
    totals->addWidget(BitBtn1);

    auto* legend = new QHBoxLayout;
    const std::pair<const char*, const char*> swatches[] = {{"Títulos Vencidos", "red"},
                                                            {"Títulos Pagos", "blue"},
                                                            {"Títulos à Vencer", "black"},
                                                            {"Boletos Gerados", "maroon"}};
    // The captions hold accented letters and are read as UTF-8; the colour names are plain ASCII,
    // for which Latin-1 is enough.
    for (const auto& [text, colour] : swatches) {
        auto* swatch = new QLabel;
        swatch->setFixedSize(12, 12);
        swatch->setStyleSheet(QStringLiteral("background: %1;").arg(QLatin1String(colour)));
        legend->addWidget(swatch);
        legend->addWidget(new QLabel(QString::fromUtf8(text)));
    }
    legend->addStretch();

    // Installing the layout on the page and adding the others to it hands their widgets to the
    // page, which is why the labels above could be made without a parent.
    auto* v = new QVBoxLayout(page);
    v->addLayout(filters);
    v->addLayout(totals);
    v->addWidget(DBGrid1, 1);
    v->addLayout(legend);

    // Each call places its second field right after its first, so the chain works because every
    // call starts where the previous one ended. To insert a field, split a link in two and keep
    // the calls in order.
    setTabOrder(MeDataInicial, MeDataFinal);
    setTabOrder(MeDataFinal, medtinicial);
    setTabOrder(medtinicial, medtfinal);
    setTabOrder(medtfinal, meinicial);
    setTabOrder(meinicial, mefinal);
    setTabOrder(mefinal, edclienteI);
    setTabOrder(edclienteI, cbtipoI);
    setTabOrder(cbtipoI, eddoc);
    setTabOrder(eddoc, edvlrdoc);
    setTabOrder(edvlrdoc, rb1);
    setTabOrder(rb1, DBGrid1);
    setTabOrder(DBGrid1, chquebrar);
    setTabOrder(chquebrar, ednossonumero);
    setTabOrder(ednossonumero, medatabase);

    onExit(edclienteI, [this] { edclienteIExit(); });
    // The base date has no end to be compared with, so it gets the check of a start date.
    for (MaskedDateEdit* e : {MeDataInicial, medtinicial, meinicial, medatabase})
        onExit(e, [this, e] { startDateExit(e); });
    // Each end date is checked together with its own start, so both pointers go to the handler.
    onExit(MeDataFinal, [this] { endDateExit(MeDataInicial, MeDataFinal); });
    onExit(medtfinal, [this] { endDateExit(medtinicial, medtfinal); });
    onExit(mefinal, [this] { endDateExit(meinicial, mefinal); });
    onExit(edvlrdoc, [this] { edvlrdocExit(); });
    // The issue period and the base date offer today when entered blank. The due and payment
    // periods are left out, so passing through them leaves them blank.
    for (MaskedDateEdit* e : {MeDataInicial, MeDataFinal, medatabase})
        onEnter(e, [e] {
            if (e->isBlank())
                e->setDate(Clock::today());
            // Selecting is put off until the event loop runs again, because a mouse click places
            // the cursor after the focus arrives and would drop the selection. With the field as
            // context, the call is cancelled if the field is destroyed first.
            QTimer::singleShot(0, e, &QLineEdit::selectAll);
        });
}

// The buttons exclude one another, so the order of the tests does not matter, and Geral is what
// remains. It is read at the moment of the click, both for the title and for the choice of
// listing.
ReceivablesPrintouts::Option TFrmReceber::consultOption() const {
    using O = ReceivablesPrintouts::Option;
    return rb1->isChecked()       ? O::Vencidas
           : rb2->isChecked()     ? O::AVencer
           : rb5->isChecked()     ? O::EmAberto
           : rbPagos->isChecked() ? O::Pagos
                                  : O::Geral;
}

// Ends in one of two ways: with Excel checked the list is written to a workbook and nothing is
// previewed, otherwise it goes to a report preview. Both take the rows already in DocReceberGeral
// and run no new consult.
void TFrmReceber::SpeedButton1Click() {
    const QString title = ReceivablesPrintouts::title(consultOption());
    if (chExcel->isChecked()) {
        dialogs::attempt([&] {
            // The time stamp keeps the exports apart: one made on 5 March 2024 at 14:07:09 is
            // named Receber_20240305_140709.xlsx. Two within the same second would share a name.
            const QString path = DataFilePath(
                QStringLiteral("Receber_") +
                Clock::now().toString(QStringLiteral("yyyyMMdd_hhmmss")) + QStringLiteral(".xlsx"));
            ReceivablesPrintouts::exportXlsx(dm->DocReceberGeral, title, path);
            // Set after the export returns, so if the export throws, lastExport still names the
            // previous workbook.
            lastExport_ = path;
            // Under Qt's offscreen platform there is no desktop to show the file on, so the
            // workbook is written but not opened.
            if (!QGuiApplication::platformName().startsWith(QLatin1String("offscreen")))
                QDesktopServices::openUrl(QUrl::fromLocalFile(path));
        });
        return;
    }
    using L = ReceivablesPrintouts::Listing;
    const L listing = ReceivablesPrintouts::listing(consultOption(), chquebrar->isChecked());
    // The report window is built as a helper and not shown, so its FormShow does not run and its
    // own filters play no part. It lasts until this handler returns.
    TFrmReceberImp printer(this);
    printer.previewListing(listing == L::ByClient  ? ReceivablesListingReport::Layout::ByClient
                           : listing == L::General ? ReceivablesListingReport::Layout::General
                                                   : ReceivablesListingReport::Layout::OpenItems,
                           title);
}

// Relies on the grid binder keeping the query's current row equal to the highlighted one. Closed
// and empty lists both give none, since there is no row to read the code from.
std::optional<int> TFrmReceber::chosenCod() const {
    Query& list = dm->DocReceberGeral;
    if (!list.isActive() || list.isEmpty())
        return std::nullopt;
    return list.fieldByName(QStringLiteral("cod")).asInteger();
}

void TFrmReceber::SpeedButton4Click() {
    const auto cod = chosenCod();
    // Needs a document number in the filter field as well as a current row; lacking either, the
    // click does nothing.
    if (eddoc->text().isEmpty() || !cod)
        return;
    dialogs::attempt([&] {
        const auto data = ReceivablesPrintouts(*dm).duplicata(*cod, eddoc->text());
        // No data for this title and document means no preview, without a message.
        if (!data)
            return;
        // Built from data that is a local of this lambda, so the values stay alive until the
        // preview call returns.
        DuplicataReport report(*data);
        reports::preview(ReportDocument(report), this);
    });
}

// Unlike the Duplicata button, this one asks just for the document number. The chosen code may be
// none and is passed on as such, leaving that case to booklet.
void TFrmReceber::SpeedButton5Click() {
    if (eddoc->text().isEmpty())
        return;
    dialogs::attempt([&] {
        // The total is handed over as the text on screen, so the booklet carries the figure of the
        // last consult, not one worked out here.
        const auto data =
            ReceivablesPrintouts(*dm).booklet(chosenCod(), dm->DocReceberGeral, lbtotal->text());
        CarneReport report(data);
        reports::preview(ReportDocument(report), this);
    });
}

// Copies the page into a plain struct without judging it. Dates and the amount go as typed text,
// so it is for the consult's run to interpret them and to answer with a refusal.
ConsultFilters TFrmReceber::consultFilters() const {
    ConsultFilters f;
    f.mode = rb1->isChecked()       ? ConsultMode::Overdue
             : rb2->isChecked()     ? ConsultMode::ToFallDue
             : rbPagos->isChecked() ? ConsultMode::Paid
             : rb5->isChecked()     ? ConsultMode::Open
                                    : ConsultMode::General;
    f.issueStart = MeDataInicial->text();
    f.issueEnd = MeDataFinal->text();
    f.dueStart = medtinicial->text();
    f.dueEnd = medtfinal->text();
    f.payStart = meinicial->text();
    f.payEnd = mefinal->text();
    f.client = edclienteI->text();
    // The name shown beside the code travels with it, which is why edclienteIExit clears the label
    // when the code is emptied.
    f.clientLabel = lbclienteI->text();
    f.kind = cbtipoI->currentText();
    f.document = eddoc->text();
    f.nossoNumero = ednossonumero->text();
    f.value = edvlrdoc->text();
    f.base = medatabase->text();
    f.byClient = chquebrar->isChecked();
    return f;
}

void TFrmReceber::btconsultarClick() {
    dialogs::attempt([&] {
        const auto r = ReceivablesConsult(*dm).run(consultFilters());
        // A refusal comes back as text, not as an exception. It returns before the totals are
        // touched, so the figures of the previous consult stay.
        if (!r.refusal.isEmpty()) {
            // The unknown client is a notice and the other refusals are errors. The choice rests
            // on the exact wording, so a change to this text in the consult has to be made here
            // too.
            if (r.refusal == QLatin1String("Cliente não Localizado"))
                dialogs::inform(r.refusal);
            else
                dialogs::error(r.refusal);
            return;
        }
        // The keys are object names of labels, such as lbvencidos, searched for through the whole
        // window. A key with no matching label is skipped.
        for (auto it = r.totals.cbegin(); it != r.totals.cend(); ++it)
            if (auto* l = findChild<QLabel*>(it.key()))
                l->setText(it.value());
    });
}

// Going back to Geral blanks the totals, so the figures of an earlier consult do not stand beside
// the new choice until Consultar is pressed.
void TFrmReceber::rbgeralClick() {
    ClearConsultTotals();
}

void TFrmReceber::edclienteIExit() {
    if (edclienteI->text().isEmpty()) {
        lbclienteI->clear();
        return;
    }
    // A found name ends the handler here; otherwise the user is told and the focus returns to the
    // code.
    if (const auto name = ReceivableEntry(*dm).clientName(edclienteI->text())) {
        lbclienteI->setText(*name);
        return;
    }
    dialogs::inform(QStringLiteral("Cliente não Localizado"));
    edclienteI->setFocus();
}

// Shared by the start dates of this page and of the chart page; the caption passed is the title of
// the message.
void TFrmReceber::startDateExit(MaskedDateEdit* start) {
    period::checkStart(start, QStringLiteral("Atenção"));
}

// Takes both fields because an end date is judged against its start. The chart page's due period
// comes through here as well.
void TFrmReceber::endDateExit(MaskedDateEdit* start, MaskedDateEdit* end) {
    period::checkEnd(start, end, QStringLiteral("Atenção"));
}

void TFrmReceber::edvlrdocExit() {
    // An empty amount stays empty, so that no value is given as a filter, rather than being turned
    // into a formatted zero. A typed one is read and written back in the money format, the text
    // consultFilters then passes on.
    if (!edvlrdoc->text().isEmpty())
        edvlrdoc->setText(
            FormatMoney(ReadTypedMoney(QStringLiteral("Vlr. Documento"), edvlrdoc->text())));
}

} // namespace qv
