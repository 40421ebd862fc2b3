/*
 * Lays out a modal choice of certificate: a label on top, a grid in the middle and a panel with
 * the two buttons below. The dialog puts no data in the grid and reads none from it; the caller
 * works through the public widget pointers, and the dialog's result tells only which button closed
 * it.
 */
#include "nfe/issuing/TfrmSelecionarCertificado.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace qv::nfe {

TfrmSelecionarCertificado::TfrmSelecionarCertificado(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("frmSelecionarCertificado"));
    setWindowTitle(QStringLiteral("Selecionar Certificado"));
    resize(674, 276);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    lblOrigem = new QLabel(this);
    lblOrigem->setObjectName(QStringLiteral("lblOrigem"));
    lblOrigem->setWordWrap(true);
    lblOrigem->setContentsMargins(6, 4, 6, 4);
    layout->addWidget(lblOrigem);
    // One row is just the starting size. The cells cannot be edited and a click selects the whole
    // row, so a choice is a row and not a cell.
    StringGrid1 = new QTableWidget(1, 5, this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->verticalHeader()->hide();
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // The stretch of 1 gives the grid the height left by the label and the 45 px panel.
    layout->addWidget(StringGrid1, 1);
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(45);
    auto* buttons = new QHBoxLayout(Panel1);
    buttons->addStretch();
    BitBtn1 = new QPushButton(QStringLiteral("Cancelar"), Panel1);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("OK"), Panel1);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    // As the default button, OK answers Enter while the grid has the focus.
    BitBtn2->setDefault(true);
    for (QPushButton* b : {BitBtn1, BitBtn2}) {
        b->setFixedSize(88, 30);
        buttons->addWidget(b);
    }
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(Panel1);
    StringGrid1->setFocus();
}

} // namespace qv::nfe
