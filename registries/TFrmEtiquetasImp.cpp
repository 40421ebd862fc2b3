/*
 * Prints price labels for one product, given by a typed code or looked up with F11. Leaving the
 * code field looks the product up and shows its name, or clears the field when nothing is found.
 * The print button runs the lookup again before it builds the report. Both paths go through
 * openProduct and share Query1, so each lookup replaces the rows of the one before.
 */
#include "registries/TFrmEtiquetasImp.h"
#include "data/Tdm.h"
#include "platform/core/Dialogs.h"
#include "platform/report/ReportOutput.h"
#include "platform/ui/WindowRegistry.h"
#include "registries/PriceLabelReport.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

QV_REGISTER_WINDOW(TFrmEtiquetasImp);

namespace {
// Opens `rows` on the product of a typed code; a text that is no code
// selects no row instead of reaching the server.
void openProduct(Query& rows, const QString& typed) {
    // Conversion fails for empty text, letters and numbers beyond the int range. For example, " 12
    // " is trimmed and searched as 12, while "12A" is searched as -1.
    bool ok = false;
    const int code = typed.trimmed().toInt(&ok);
    rows.close();
    rows.setSql(QStringLiteral("select * from produtos where (codigo = :codigo)"));
    rows.param(0).setAsInteger(ok ? code : -1);
    rows.open();
}
} // namespace

TFrmEtiquetasImp::TFrmEtiquetasImp(QWidget* parent)
    : FormBase(parent), Query1(dm->ZConnection1, QStringLiteral("Query1")) {
    setObjectName(QStringLiteral("FrmEtiquetasImp"));
    setWindowTitle(QStringLiteral("Etiquetas Zebra"));
    edproduto = new QLineEdit(this);
    edproduto->setObjectName(QStringLiteral("edproduto"));
    edproduto->setToolTip(QStringLiteral("Pressione F11 para consultar um produto"));
    lbproduto = new QLabel(this);
    lbproduto->setObjectName(QStringLiteral("lbproduto"));
    btrelatorio = new QPushButton(QStringLiteral("Imprimir"), this);
    btrelatorio->setObjectName(QStringLiteral("btrelatorio"));
    btrelatorio->setToolTip(QStringLiteral("Relatório"));
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Produto"), this));
    row->addWidget(edproduto);
    row->addWidget(new QLabel(QStringLiteral("Pressione F11 para consultar produto"), this));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(lbproduto);
    layout->addWidget(btrelatorio, 0, Qt::AlignRight);
    onExit(edproduto, [this] { edprodutoExit(); });
    connect(btrelatorio, &QPushButton::clicked, this, &TFrmEtiquetasImp::btrelatorioClick);
}

TFrmEtiquetasImp::~TFrmEtiquetasImp() = default;

bool TFrmEtiquetasImp::formKeyPress(QKeyEvent* event) {
    // F11 opens the product lookup when the code field has the focus; elsewhere in the window the
    // key is left unhandled.
    if (event->key() == Qt::Key_F11 && focusWidget() == edproduto) {
        WindowRegistry::openLookup(QStringLiteral("TFrmCadProdutos"), this, {edproduto});
        return true;
    }
    return false;
}

void TFrmEtiquetasImp::edprodutoExit() {
    if (edproduto->text().isEmpty())
        return;
    // Stays false when no row matches and also when the lookup fails before reaching the test, so
    // both cases end in the clearing branch below.
    bool found = false;
    dialogs::attempt([&] {
        openProduct(Query1, edproduto->text());
        found = !Query1.isEmpty();
        if (found)
            lbproduto->setText(Query1.fieldByName(QStringLiteral("nome")).asString());
    });
    if (!found) {
        lbproduto->clear();
        // With the field emptied, the next exit returns at the first test and does not repeat the
        // message.
        edproduto->clear();
        dialogs::inform(QStringLiteral("Produto não Localizado"));
    }
}

void TFrmEtiquetasImp::btrelatorioClick() {
    if (edproduto->text().trimmed().isEmpty())
        return;
    dialogs::attempt([&] {
        // Looks the code up afresh, so the label follows the text now in the field and does not
        // depend on edprodutoExit having run for it.
        openProduct(Query1, edproduto->text());
        PriceLabelReport report(Query1, ShopParameters::heading(dm->ZConnection1));
        reports::print(ReportDocument(report), this);
    });
}

} // namespace qv
