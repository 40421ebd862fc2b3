#pragma once
#include "platform/ui/FormBase.h"
#include "treasury/ChartEntryChecks.h"
#include "treasury/RecordBarLayout.h"

#include <array>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QTableView;
class TEditAlinh;

namespace qv {

class Query;

// The chart-of-accounts registry: accounts created under an existing
// parent, described anew and deleted when nothing hangs on them, with the
// year of the account shown: its opening balance and, month by month, the
// credits, the debits and the balance.
class TFrmplanocontas : public FormBase {
    Q_OBJECT
public:
    explicit TFrmplanocontas(QWidget* parent = nullptr);
    ~TFrmplanocontas() override;

    QTableView* DBGrid1 = nullptr;
    QGroupBox* P_Dados = nullptr;
    QLineEdit* dbclassificacao = nullptr;
    QLineEdit* eddescricao = nullptr;
    TEditAlinh* EdSaldoAnt = nullptr;
    std::array<TEditAlinh*, 12> EdEnt{};
    std::array<TEditAlinh*, 12> edSai{};
    std::array<TEditAlinh*, 12> edSld{};
    QPushButton* btprimeiro = nullptr;
    QPushButton* btanterior = nullptr;
    QPushButton* btproximo = nullptr;
    QPushButton* btultimo = nullptr;
    QPushButton* btnovo = nullptr;
    QPushButton* btgravar = nullptr;
    QPushButton* btalterar = nullptr;
    QPushButton* btexcluir = nullptr;
    QPushButton* btrelatorio = nullptr;
    QPushButton* btcancelar = nullptr;

    const ChartEntryChecks& checks() const { return checks_; }
    // The code typed in the masked field: its digits.
    QString code() const;

public slots:
    void FormShow();
    void btnovoClick();
    void btalterarClick();
    void btgravarClick();
    void btexcluirClick();
    void btrelatorioClick();
    void btcancelarClick();
    void dbclassificacaoExit();
    void eddescricaoEnter();
    void eddescricaoExit();
    void LoadPlanAccount();
    void ClearPlanAccount();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildPanel();
    void moveInList(void (Query::*step)());
    void browse();
    void edit();
    void cancelInsert(const QString& message);
    // Whether the clerk is leaving the panel: the focus went to "Cancelar"
    // or the window is closing. No field check stands in the way then.
    bool leaving() const;

    RecordBarLayout bar_;
    ChartEntryChecks checks_;
    bool editing_ = false;
    bool shown_ = false;
    bool closing_ = false;
};

} // namespace qv
