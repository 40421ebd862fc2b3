#pragma once
#include "platform/ui/FormBase.h"
#include "treasury/CashEntry.h"
#include "treasury/RecordBarLayout.h"

#include <optional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;
class TEditAlinh;

namespace qv {

class MaskedDateEdit;
class Query;

// The cash and bank book: the movements of a period listed by account and
// history, and the record panel where a movement is entered (with its
// counter-entry on a second account), changed, deleted or printed as a
// cheque. The window reads its panel into a plain struct and hands it to
// the cash-entry step beside it.
class TFrmFinanceiro : public FormBase {
    Q_OBJECT
public:
    explicit TFrmFinanceiro(QWidget* parent = nullptr);
    ~TFrmFinanceiro() override;

    MaskedDateEdit* medatainicial = nullptr;
    MaskedDateEdit* medatafinal = nullptr;
    QLineEdit* edcc = nullptr;
    QLineEdit* edhistoricoI = nullptr;
    QPushButton* btfiltrar = nullptr;
    QTableView* DBGrid1 = nullptr;

    QGroupBox* P_Dados = nullptr;
    QLineEdit* edconta = nullptr;
    QComboBox* cbconta = nullptr;
    MaskedDateEdit* medata = nullptr;
    QLineEdit* eddoc = nullptr;
    QLineEdit* eddocorigem = nullptr;
    QComboBox* edhistorico = nullptr;
    QComboBox* cbvendedor = nullptr;
    QComboBox* cbplanoconta = nullptr;
    QRadioButton* rbentrada = nullptr;
    QRadioButton* rbsaida = nullptr;
    TEditAlinh* edvalor = nullptr;
    QLineEdit* edcontrapartida = nullptr;
    QComboBox* cbcontrapartida = nullptr;
    QLabel* lbcodigo = nullptr;

    QPushButton* btprimeiro = nullptr;
    QPushButton* btanterior = nullptr;
    QPushButton* btproximo = nullptr;
    QPushButton* btultimo = nullptr;
    QPushButton* btnovo = nullptr;
    QPushButton* btalterar = nullptr;
    QPushButton* btgravar = nullptr;
    QPushButton* btexcluir = nullptr;
    QPushButton* btrelatorio = nullptr;
    QPushButton* btcancelar = nullptr;
    QPushButton* BitBtn2 = nullptr;

    // 1 while a new movement is typed, 0 while the loaded one is changed.
    int editMode() const { return EditMode; }

public slots:
    void FormShow();
    void btfiltrarClick();
    void btnovoClick();
    void btalterarClick();
    void btgravarClick();
    void btexcluirClick();
    void btcancelarClick();
    void btrelatorioClick();
    void BitBtn2Click();
    void DBGrid1CellClick();
    void edcontaExit();
    void cbcontaExit();
    void medataEnter();
    void medataExit();
    void cbplanocontaExit();
    void edvalorExit();
    void edcontrapartidaExit();
    void cbcontrapartidaExit();
    void cbvendedorExit();
    void medatainicialExit();
    void medatafinalExit();

    void SetEditButtons();
    void SetBrowseButtons();
    void ClearCashEntryFields();
    void LoadCashEntry();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void buildFilter(QWidget* box);
    void buildRecordPanel();
    void moveInList(void (Query::*move)());
    CashEntryTexts typedTexts() const;
    // Puts the number of the moment into an empty document field: a new
    // entry saved with it gives it, or the next free one (shown then).
    void proposeDocument();
    // Focus on the field a refused save names.
    void focusRefused(CashEntry::Outcome outcome);
    bool editing() const { return editing_; }

    RecordBarLayout bar_;
    int EditMode = 0;
    bool editing_ = false;
    bool shown_ = false;
    std::optional<CashFilter> filter_;
    QString proposedDoc_; // the number proposed, until a save gives it
};

} // namespace qv
