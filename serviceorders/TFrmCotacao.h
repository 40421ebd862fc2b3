#pragma once
#include "platform/db/Query.h"
#include "platform/ui/FormBase.h"

class QAction;
class QComboBox;
class QGroupBox;
class QMenu;
class QPlainTextEdit;
class QTableView;
class TEditAlinh;

namespace qv {

// The service orders in service: the responsible technician finishes them,
// which sends them to the cashier; the order printout.
class TFrmCotacao : public FormBase {
    Q_OBJECT
public:
    explicit TFrmCotacao(QWidget* parent = nullptr);

    QComboBox* cbtecnico = nullptr;
    QTableView* DBGrid1 = nullptr; // orders
    QTableView* DBGrid2 = nullptr; // items
    QGroupBox* gbtotal = nullptr;
    TEditAlinh* edtotal = nullptr;
    QPlainTextEdit* mmobs = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* AtualizarListadeClientes1 = nullptr;
    QAction* ImprimirOrdemdeServico1 = nullptr;
    QAction* OrdemdeServicoFinalizada1 = nullptr;

    Query& list() { return list_; }

public slots:
    void FormShow();
    void AtualizarClick();
    void ImprimirClick();
    void FinalizadaClick();
    void DBGrid1CellClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    Query list_;
    Query items_;
    bool shown_ = false;
};

} // namespace qv
