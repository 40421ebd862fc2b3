#pragma once
#include "app/AuditFilter.h"
#include "platform/ui/FormBase.h"

class QAction;
class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QStatusBar;
class QTableView;

namespace qv {

class MaskedDateEdit;

// "Auditoria": browses the audit trail by period and column, prints it, and
// offers the managers' corrections on the listed rows: re-creating missing
// stock movements (F3), setting the client of a sale closed without one, and
// cancelling a closed sale.
class TFrmRastro : public FormBase {
    Q_OBJECT
public:
    explicit TFrmRastro(QWidget* parent = nullptr);
    ~TFrmRastro() override;

    MaskedDateEdit* medatainicial = nullptr;
    MaskedDateEdit* medatafinal = nullptr;
    QComboBox* cboperador = nullptr;
    QComboBox* cboperacao = nullptr;
    QLineEdit* edrotina = nullptr;
    QLineEdit* edhistorico = nullptr;
    QLineEdit* edfavorecido = nullptr;
    QLineEdit* edobs = nullptr;
    QLineEdit* edvalor = nullptr;
    QPushButton* btfiltrar = nullptr;
    QPushButton* btrelatorio = nullptr;
    QTableView* DBGrid1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* AlterarFavorecido1 = nullptr;
    QAction* CancelarVenda1 = nullptr;
    QStatusBar* StatusBar1 = nullptr;

public slots:
    void FormShow();
    void medatainicialExit();
    void medatafinalExit();
    void edvalorExit();
    void btfiltrarClick();
    void btrelatorioClick();
    void DBGrid1F3();
    void AlterarFavorecido1Click();
    void CancelarVenda1Click();

protected:
    void showEvent(QShowEvent* event) override;
    bool formKeyPress(QKeyEvent* event) override;

private:
    AuditFilter::Input input() const;
    bool shown_ = false;
};

} // namespace qv
