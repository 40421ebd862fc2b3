/*
 * Takes items of a closed sale back and prints the note of the return. Leaving the number field
 * loads a sale into SaleReturn, whose two queries feed the grids. A double click on a sold row
 * returns a quantity of it and one on a returned row takes that product out again; both then read
 * the total afresh. The handlers work on the current row of the query, not on the index clicked.
 * Reads and writes run inside dialogs::attempt, and a handler whose read fails goes no further.
 */
#include "sales/TFrmEntDev.h"
#include "data/SaleReturns.h"
#include "data/Tdm.h"
#include "platform/core/Dialogs.h"
#include "platform/locale/Clock.h"
#include "platform/locale/NumberFormat.h"
#include "platform/report/ReportOutput.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DatasetModel.h"
#include "platform/ui/GridBinder.h"
#include "platform/ui/WindowRegistry.h"
#include "sales/ReturnNoteReport.h"
#include "sales/SaleReturn.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

namespace qv {

QV_REGISTER_WINDOW(TFrmEntDev);

namespace {
// Field names shared by both grids, so both queries must supply them all. They pair with kTitles
// by position: the third, produto, is headed Código, and the fourth, nome, is headed Produto. A
// column added here needs its title, its width in grid() and the loop's count of 8 as well.
const QStringList kColumns = {QStringLiteral("documento"), QStringLiteral("data"),
                              QStringLiteral("produto"),   QStringLiteral("nome"),
                              QStringLiteral("und"),       QStringLiteral("qtd"),
                              QStringLiteral("VlrUnit"),   QStringLiteral("VlrTotal")};
const QStringList kTitles = {QStringLiteral("Documento"),  QStringLiteral("Data"),
                             QStringLiteral("Código"),     QStringLiteral("Produto"),
                             QStringLiteral("UND"),        QStringLiteral("QTD"),
                             QStringLiteral("Vlr. Unit."), QStringLiteral("Vlr. Total")};

// Builds either grid as a read-only list picked by whole rows, so a double click acts on a record
// instead of opening a cell editor. With no query the view is left without a model.
QTableView* grid(QWidget* parent, const char* name, const QString& hint, Query* rows) {
    auto* g = controls::named<QTableView>(parent, name);
    g->setToolTip(hint);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->horizontalHeader()->setStretchLastSection(true);
    g->verticalHeader()->hide();
    g->setWordWrap(false);
    if (rows)
        (new GridBinder(g, rows))->model()->setColumns(kColumns, kTitles);
    // Widths follow kColumns, 220 going to nome. They are set after setColumns because a header
    // has sections to size only once its model has columns; the last section stretches over
    // whatever room is left.
    const int widths[] = {105, 78, 55, 220, 40, 50, 75, 75};
    for (int i = 0; i < 8; ++i)
        g->horizontalHeader()->resizeSection(i, widths[i]);
    return g;
}

// Only an explicit Yes counts; any other way out of the dialog is taken as No and changes nothing.
bool confirm(const QString& caption) {
    return dialogs::message(QStringLiteral("Confirma Operação?"), caption, DialogIcon::Question,
                            DialogButtons::YesNo, DialogResult::No) == DialogResult::Yes;
}

// A query that is not open counts as having no rows, and the open test comes first so that isEmpty
// is asked only of an open one.
bool hasRows(Query& q) {
    return q.isActive() && !q.isEmpty();
}
} // namespace

TFrmEntDev::TFrmEntDev(QWidget* parent) : FormBase(parent) {
    setObjectName(QStringLiteral("FrmEntDev"));
    setWindowTitle(QStringLiteral("Entrada por Devolução"));
    // Must precede the grids, which are bound to the queries this object holds. Without a data
    // module it stays null and the grids are built unbound.
    if (dm)
        return_ = std::make_unique<SaleReturn>(*dm);

    eddocumento = controls::upperEdit(this, "eddocumento");
    eddocumento->setMaxLength(15);
    lbdoc = controls::named<QLabel>(this, "lbdoc");
    lbdata = controls::named<QLabel>(this, "lbdata");
    lbtotal = controls::named<QLabel>(this, "lbtotal");
    lbtotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lbtotal->setMinimumWidth(90);
    lbdoc->setMinimumWidth(110);
    lbdata->setMinimumWidth(80);
    for (QLabel* l : {lbdoc, lbdata, lbtotal}) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    DBGrid2 = grid(this, "DBGrid2", QStringLiteral("Dê um duplo clique para Devolver o Item"),
                   return_ ? &return_->soldItems() : nullptr);
    DBGrid1 = grid(this, "DBGrid1", QStringLiteral("Dê um duplo clique para Excluir o Registro"),
                   return_ ? &return_->returnedItems() : nullptr);
    btnota = controls::named<QPushButton>(this, "btnota");
    btnota->setText(QStringLiteral("Nota"));
    btnota->setToolTip(QStringLiteral("Imprimir Nota"));
    // In a dialog, Enter presses an auto-default button; turned off, Enter in the number field
    // does not set off the note.
    btnota->setAutoDefault(false);
    auto* heading = new QLabel(QStringLiteral("Itens Devolvidos"), this);
    heading->setObjectName(QStringLiteral("Panel2"));
    heading->setAlignment(Qt::AlignCenter);
    heading->setFrameShape(QFrame::Panel);
    heading->setFrameShadow(QFrame::Raised);

    auto* top = new QGridLayout;
    top->addWidget(new QLabel(QStringLiteral("Nº da Venda Original"), this), 0, 0);
    top->addWidget(new QLabel(QStringLiteral("Nº do Atendimento"), this), 0, 1);
    top->addWidget(new QLabel(QStringLiteral("Data"), this), 0, 2);
    top->addWidget(eddocumento, 1, 0);
    top->addWidget(lbdoc, 1, 1);
    top->addWidget(lbdata, 1, 2);
    top->addWidget(new QLabel(QStringLiteral("Valor Total:"), this), 1, 4, Qt::AlignRight);
    top->addWidget(lbtotal, 1, 5);
    top->addWidget(btnota, 1, 6);
    top->setColumnStretch(3, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(DBGrid2, 1);
    layout->addWidget(heading);
    layout->addWidget(DBGrid1, 1);
    resize(760, 480);
    setMinimumWidth(740);
    setTabOrder(eddocumento, DBGrid2);
    setTabOrder(DBGrid2, btnota);
    setTabOrder(btnota, DBGrid1);

    onExit(eddocumento, [this] { eddocumentoExit(); });
    connect(DBGrid2, &QAbstractItemView::doubleClicked, this, &TFrmEntDev::DBGrid2DblClick);
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, &TFrmEntDev::DBGrid1DblClick);
    connect(btnota, &QPushButton::clicked, this, &TFrmEntDev::btnotaClick);
}

// Defined here because the header only forward-declares SaleReturn, and unique_ptr needs the
// complete type to delete it.
TFrmEntDev::~TFrmEntDev() = default;

// Asks SaleReturn for the total instead of adjusting the label, so it is right whether or not the
// step before it succeeded. If the read fails, the old text stays.
void TFrmEntDev::RefreshReturnTotal() {
    dialogs::attempt([&] { lbtotal->setText(FormatMoney(return_->returnTotal())); });
}

// An empty number is let through, so the field can be left without choosing a sale.
void TFrmEntDev::eddocumentoExit() {
    const QString number = eddocumento->text();
    if (number.isEmpty())
        return;
    // Kept apart from the result of attempt: false there means the search failed, false here means
    // it ran and found no sale. Only the second gets the warning and the focus back.
    bool found = false;
    if (!dialogs::attempt([&] { found = return_->findSale(number); }))
        return;
    if (!found) {
        dialogs::warn(QStringLiteral("Tente Novamente"),
                      QStringLiteral("Atenção! Venda não Localizada"));
        eddocumento->setFocus();
        return;
    }
    // Reached only with a sale found. The date shown is today's, that of the return, not the
    // sale's.
    lbdoc->setText(return_->returnNumber());
    lbdata->setText(Clock::today().toString(QStringLiteral("dd/MM/yyyy")));
    RefreshReturnTotal();
}

void TFrmEntDev::DBGrid2DblClick() {
    Query& sold = return_->soldItems();
    if (!hasRows(sold) || !confirm(QStringLiteral("Devolver Item")))
        return;
    // Copied out before the prompts and further queries, so the rest of the handler works on fixed
    // values.
    const SaleReturn::SoldItem item{sold.fieldByName(QStringLiteral("produto")).asInteger(),
                                    sold.fieldByName(QStringLiteral("und")).asString(),
                                    sold.fieldByName(QStringLiteral("qtd")).asFloat(),
                                    sold.fieldByName(QStringLiteral("VlrUnit")).asFloat()};
    // What may still come back, after every earlier return of the sale,
    // is proposed; nothing is asked when nothing may.
    double left = 0.0;
    if (!dialogs::attempt([&] { left = return_->returnable(item.produto); }))
        return;
    if (left <= 0.0) {
        dialogs::inform(QStringLiteral("Item já Devolvido"), QStringLiteral("Devolver Item"));
        return;
    }
    if (!tellUnclaimedReturns(item.produto))
        return;
    // The limit is per product while the quantity is per row, hence the smaller of the two: a row
    // of 5 with 2 left proposes 2, a row of 1 with 4 left proposes 1. No value means the prompt
    // was cancelled. The typed text goes on as it is to returnItem.
    const std::optional<QString> typed = dialogs::inputBox(
        QStringLiteral("Devolver Produto"), QStringLiteral("Confirme a Qtd a Ser Devolvida"),
        FloatToStr(std::min(item.qtd, left)));
    if (!typed)
        return;
    dialogs::attempt([&] { return_->returnItem(item, *typed); });
    RefreshReturnTotal();
}

// Informs without blocking: the result is true after the warning too, and the user can still
// cancel at the quantity prompt.
bool TFrmEntDev::tellUnclaimedReturns(int produto) {
    std::vector<SaleReturns::Unclaimed> found;
    if (!dialogs::attempt([&] {
            found = SaleReturns::unclaimed(dm->ZConnection1, return_->saleNumber(), produto);
        }))
        return false;
    if (found.empty())
        return true;
    QStringList lines;
    for (const SaleReturns::Unclaimed& r : found)
        lines << QStringLiteral("Documento %1 de %2: quantidade %3")
                     .arg(r.documento, r.data.toString(QStringLiteral("dd/MM/yyyy")),
                          FloatToStr(r.qtd));
    dialogs::warn(QStringLiteral("Este produto tem devolução feita antes da atualização do "
                                 "programa, sem nota impressa, que não diz de que venda é:\n") +
                      lines.join(QLatin1Char('\n')) +
                      QStringLiteral("\nConfira se ela não foi desta venda antes de devolver."),
                  QStringLiteral("Devolver Item"));
    return true;
}

void TFrmEntDev::DBGrid1DblClick() {
    Query& returned = return_->returnedItems();
    if (!hasRows(returned) || !confirm(QStringLiteral("Deseja excluir esse Item")))
        return;
    // Removal goes by product code, not by row.
    const int produto = returned.fieldByName(QStringLiteral("produto")).asInteger();
    dialogs::attempt([&] { return_->removeItem(produto); });
    RefreshReturnTotal();
}

// The condition is a loaded sale with sold items; the returned items are not looked at here.
void TFrmEntDev::btnotaClick() {
    if (!hasRows(return_->soldItems()))
        return;
    std::optional<ReturnNote> note;
    if (!dialogs::attempt([&] { note = return_->note(); }))
        return;
    // The label takes the note's own total, so the screen and the printed note show the same
    // figure.
    lbtotal->setText(FormatMoney(note->total));
    ReturnNoteReport report(*note);
    reports::preview(ReportDocument(report), this);
}

} // namespace qv
