#pragma once
#include "platform/db/Query.h"
#include "platform/ui/FormBase.h"
#include "serviceorders/OpticsOrderEntry.h"

#include <QHash>

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTableView;

namespace qv {

// The optics window ("O.T."): a work order with frame, lens, prescription,
// frame option and measures, lens options and forecast; the list of work
// orders new or waiting at the cashier, and the client and laboratory
// copies.
class TFrmOtica : public FormBase {
    Q_OBJECT
public:
    explicit TFrmOtica(QWidget* parent = nullptr);

    QGroupBox* gbcabecalho = nullptr;
    QGroupBox* gbitens = nullptr;
    QLabel* lbpedido = nullptr;
    QLineEdit* edcliente = nullptr;
    QLabel* lbcliente = nullptr;
    QLabel* lbdata = nullptr;
    QLabel* lbhora = nullptr;
    QLabel* lbfone = nullptr;
    QLineEdit* edarmacao = nullptr;
    QLabel* lbarmacao = nullptr;
    QLineEdit* edlente = nullptr;
    QLabel* lblente = nullptr;
    QRadioButton* rbNylon = nullptr;
    QRadioButton* rbAcetato = nullptr;
    QRadioButton* rbParafusos = nullptr;
    QRadioButton* rbAroMetal = nullptr;
    QLineEdit* medatap = nullptr;
    QLineEdit* mehorap = nullptr;
    QLineEdit* edobs = nullptr;
    QPushButton* btgravar = nullptr;
    QTableView* DBGrid1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* NovoAtendimento1 = nullptr;
    QAction* IniciarAtendimento1 = nullptr;
    QAction* ImprimirViaCliente1 = nullptr;
    QAction* ImprimirViaLaboratorio1 = nullptr;
    QAction* ExcluirAtendimento1 = nullptr;

    // The prescription, addition and measure fields, named after their
    // columns ("LODEsferico", "adicao", "armacaoP"...), and the lens boxes
    // ("Resina"...).
    QLineEdit* field(const QString& column) const { return fields_.value(column); }
    QCheckBox* lensBox(const QString& column) const { return lens_.value(column); }
    Query& list() { return list_; }
    int currentOrder() const { return pedido_; }

public slots:
    void FormShow();
    void NovoAtendimentoClick();
    void IniciarAtendimentoClick();
    void ImprimirViaClienteClick();
    void ImprimirViaLaboratorioClick();
    void ExcluirAtendimentoClick();
    void btgravarClick();
    void DBGrid1CellClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool formKeyPress(QKeyEvent* event) override;

private:
    void edclienteExit();
    void productExit(QLineEdit* edit, QLabel* name, const QString& message);
    void measureExit(QLineEdit* edit);
    void medatapExit();
    void LimparOT();
    void refreshList();
    void print(bool laboratory);
    QString frameOptionName() const;

    OpticsOrderEntry entry_;
    Query list_;
    QHash<QString, QLineEdit*> fields_;
    QHash<QString, QCheckBox*> lens_;
    QVector<OrderItem> items_; // as the last row click loaded them
    int pedido_ = 0;
    double total_ = 0;
    bool totalKnown_ = false;
    bool shown_ = false;
};

} // namespace qv
