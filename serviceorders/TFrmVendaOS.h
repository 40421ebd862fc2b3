#pragma once
#include "platform/db/Query.h"
#include "platform/ui/FormBase.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableView;

namespace qv {
class MaskedDateEdit;
}

namespace qv {

// "Consulta de O.S.": the paid orders (or the cancelled ones) with their
// payment rows; prints an order, cancels a paid one and sends a cancelled
// one back to the cashier.
class TFrmVendaOS : public FormBase {
    Q_OBJECT
public:
    explicit TFrmVendaOS(QWidget* parent = nullptr);

    MaskedDateEdit* medatainicial = nullptr;
    MaskedDateEdit* medatafinal = nullptr;
    QLineEdit* edcliente = nullptr;
    QLabel* lbcliente = nullptr;
    QLineEdit* edpedido = nullptr;
    QComboBox* cbformapgto = nullptr;
    QCheckBox* cbcanceladas = nullptr;
    QPushButton* btfiltrar = nullptr;
    QPushButton* btimprimir = nullptr;
    QPushButton* btcancelar = nullptr;
    QPushButton* btsair = nullptr;
    QTableView* DBGrid1 = nullptr; // orders
    QTableView* DBGrid2 = nullptr; // items
    QMenu* PopupMenu1 = nullptr;
    QAction* RetornaraoCaixa1 = nullptr;

    Query& list() { return list_; }
    Query& items() { return items_; }

    // The period checks on leaving the date fields, shared with the
    // services closing window: a filled start must be a date; a filled end
    // must be one and not before the start.
    static void checkPeriodStart(MaskedDateEdit* start);
    static void checkPeriodEnd(MaskedDateEdit* start, MaskedDateEdit* end);

public slots:
    void FormShow();
    void btfiltrarClick();
    void btimprimirClick();
    void CancelarOS();
    void RetornaraoCaixaClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool formKeyPress(QKeyEvent* event) override;
    void done(int result) override;

private:
    void edclienteExit();
    void listMoved();
    int highlighted();

    Query list_;
    Query items_;
    bool shown_ = false;
};

} // namespace qv
