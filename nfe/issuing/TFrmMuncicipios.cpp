/*
 * Shows a query of municipalities in a grid, searches it by the text typed and hands the chosen
 * row to whoever opened the window. Leaving the search field runs the search on the query, and the
 * grid shows that same query through the binder. A double click or Enter on the grid then reads
 * the query's current row, so the search, the grid and the pick all depend on one shared cursor.
 */
#include "nfe/issuing/TFrmMuncicipios.h"

#include "data/Tdm.h"
#include "nfe/issuing/MunicipalitySearch.h"
#include "platform/core/Dialogs.h"
#include "platform/db/Query.h"
#include "platform/ui/DatasetModel.h"
#include "platform/ui/GridBinder.h"
#include "platform/ui/UpperCaseValidator.h"
#include "platform/ui/WindowRegistry.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>

namespace qv::nfe {

QV_REGISTER_WINDOW(TFrmMuncicipios);

TFrmMuncicipios::TFrmMuncicipios(QWidget* parent) : TFrmMuncicipios(nullptr, parent) {}

// The query is borrowed and not deleted here, so it must outlive the window. With a null
// `municipios` the data module `dm` must already exist, as its query's address is taken now.
TFrmMuncicipios::TFrmMuncicipios(Query* municipios, QWidget* parent)
    : FormBase(parent), query_(municipios ? municipios : &dm->municipios) {
    build();
}

TFrmMuncicipios::~TFrmMuncicipios() = default;

void TFrmMuncicipios::build() {
    setObjectName(QStringLiteral("FrmMuncicipios"));
    setWindowTitle(QStringLiteral("Muncicipios"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
    setFixedSize(518, 287);
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPixelSize(11);
    setFont(f);

    Label3 = new QLabel(QStringLiteral("Nome do Municipio"), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setStyleSheet(QStringLiteral("color: maroon; font-weight: bold;"));
    Label3->setGeometry(16, 8, 481, 16);

    edpesquisa = new QLineEdit(this);
    edpesquisa->setObjectName(QStringLiteral("edpesquisa"));
    edpesquisa->setValidator(new UpperCaseValidator(edpesquisa));
    edpesquisa->setGeometry(16, 24, 481, 21);

    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setGeometry(16, 56, 481, 217);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->verticalHeader()->hide();
    DBGrid1->setTabKeyNavigation(false);
    binder_ = new GridBinder(DBGrid1, query_);
    // The widths below go by this order: 0 is the code, 1 the state, and the name, being last,
    // stretches over the rest.
    binder_->model()->setColumns(
        {QStringLiteral("Codigo"), QStringLiteral("UF"), QStringLiteral("Municipio")});
    DBGrid1->setColumnWidth(0, 95);
    DBGrid1->setColumnWidth(1, 48);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);

    // The search waits until the field is left instead of running at each key, so moving on to the
    // grid is what lists the matches.
    onExit(edpesquisa, [this] { edpesquisaExit(); });
    connect(DBGrid1, &QTableView::doubleClicked, this, [this] { DBGrid1Pick(); });
    setTabOrder(edpesquisa, DBGrid1);
    edpesquisa->setFocus();
}

void TFrmMuncicipios::edpesquisaExit() {
    dialogs::attempt([this] { MunicipalitySearch::search(*query_, edpesquisa->text()); });
}

void TFrmMuncicipios::DBGrid1Pick() {
    const PickTarget* registered = WindowRegistry::pickTarget(this);
    if (!registered || !query_->isActive() || query_->isEmpty())
        return;
    // Copied, so that the write does not depend on the registry's pointer staying valid while it
    // runs.
    const PickTarget target = *registered;
    const PickedRow row{PickedRow::Gesture::Enter, [this](const QString& column) {
                            // Every pick asks the code by the registry's usual name.
                            const QString name =
                                column.compare(QStringLiteral("codigo"), Qt::CaseInsensitive) == 0
                                    ? QStringLiteral("Codigo")
                                    : column;
                            // A column the query does not have reads as an empty text, so the
                            // target's write still gets an answer for it.
                            Field* f = query_->findField(name);
                            return f ? f->asString() : QString();
                        }};
    // The window closes with result 1 only when the write succeeds; otherwise it stays open for
    // another pick.
    if (target.write(row))
        done(1);
}

bool TFrmMuncicipios::formKeyPress(QKeyEvent* event) {
    const int key = event->key();
    // Enter picks only while the grid has the focus; in the search field it goes to the base class
    // like other keys.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && QApplication::focusWidget() == DBGrid1) {
        DBGrid1Pick();
        return true;
    }
    return FormBase::formKeyPress(event);
}

} // namespace qv::nfe
