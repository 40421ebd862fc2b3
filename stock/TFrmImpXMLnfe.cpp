/*
 * Offers the XML files found in the data folder and imports the chosen one through
 * SupplierNfeImport. The import runs inside the click handler and reports its progress through a
 * callback that writes to Panel1. A refusal comes back as text and is shown in an error box,
 * except the one for an import the operator declined.
 */
#include "stock/TFrmImpXMLnfe.h"
#include "data/Tdm.h"
#include "platform/core/Dialogs.h"
#include "platform/files/DataFolder.h"
#include "platform/ui/Controls.h"
#include "platform/ui/WindowRegistry.h"
#include "stock/SupplierNfeImport.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace qv {

using namespace controls;

QV_REGISTER_WINDOW(TFrmImpXMLnfe);

TFrmImpXMLnfe::TFrmImpXMLnfe(QWidget* parent) : FormBase(parent) {
    setObjectName(QStringLiteral("FrmImpXMLnfe"));
    setWindowTitle(QStringLiteral("Importar XML N.F.E"));
    // The names are the files' own: no case change, or a file of a case-
    // sensitive folder would not be found.
    cbarquivo = combo(this, "cbarquivo", false);
    cbarquivo->setMinimumContentsLength(40);
    btbaixar = named<QPushButton>(this, "btbaixar");
    btbaixar->setText(QStringLiteral("Importar"));
    btbaixar->setToolTip(QStringLiteral("Importar XML N.F.E"));
    btsair = named<QPushButton>(this, "btsair");
    btsair->setText(QStringLiteral("Sair"));
    for (QPushButton* b : {btbaixar, btsair})
        b->setAutoDefault(false);
    connect(btbaixar, &QPushButton::clicked, this, &TFrmImpXMLnfe::btbaixarClick);
    connect(btsair, &QPushButton::clicked, this, &QDialog::reject);
    Panel1 = named<QLabel>(this, "Panel1");
    Panel1->setFrameShape(QFrame::Panel);
    Panel1->setFrameShadow(QFrame::Sunken);
    Panel1->setMinimumWidth(420);

    auto* g = new QGridLayout(this);
    g->addWidget(new QLabel(QStringLiteral("Arquivo")), 0, 0);
    g->addWidget(cbarquivo, 0, 1, 1, 2);
    g->addWidget(btbaixar, 1, 1);
    g->addWidget(btsair, 1, 2);
    g->addWidget(Panel1, 2, 0, 1, 3);
}

void TFrmImpXMLnfe::showEvent(QShowEvent* event) {
    FormBase::showEvent(event);
    // The folder is read on the first showing only, which also keeps the names from being added
    // twice. A file that arrives later is not in the list.
    if (shown_)
        return;
    shown_ = true;
    cbarquivo->addItems(SupplierNfeImport::ListarArquivos(DataFolder()));
    cbarquivo->setCurrentIndex(-1);
}

void TFrmImpXMLnfe::btbaixarClick() {
    const QString name = cbarquivo->currentText().trimmed();
    // Nothing is chosen when the window opens, since the index is set to -1, so a click at that
    // point does nothing.
    if (name.isEmpty())
        return;
    QString refusal;
    const bool done = dialogs::attempt([&] {
        // The name is joined to the same folder it was listed from, so the list must go on holding
        // bare file names.
        refusal = SupplierNfeImport(*dm).ImportarXMLNFe(DataFolder() + QLatin1Char('/') + name,
                                                        [this](const QString& text) {
                                                            Panel1->setText(text);
                                                            // repaint() draws the text at once. The import keeps
                                                            // the event loop from running, so a normal update
                                                            // would show only after the import had ended.
                                                            Panel1->repaint();
                                                        });
    });
    // Declined by the operator: the panel says so, and no box repeats it.
    if (done && !refusal.isEmpty() && refusal != SupplierNfeImport::cancelled())
        dialogs::error(refusal);
}

} // namespace qv
