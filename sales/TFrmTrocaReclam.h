/*
 * Declares the window that ties attendance entry to attendance follow-up; the widgets are public
 * pointers parented to the form, while its own state is just the follow-up object and the number
 * drawn for the attendance being entered.
 */
#pragma once
#include "platform/ui/FormBase.h"
#include "sales/ExchangeAttendance.h"

#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTableView;

namespace qv {

// A forward declaration is enough for the unique_ptr member because the constructor and destructor
// are defined in the source file, where the type is complete. Defaulting the destructor here would
// not compile.
class ExchangeFollowUp;
class MaskedDateEdit;

// "Troca / Reclamação": opens an exchange or complaint attendance for a
// client and prints its ficha (ExchangeAttendance), and follows the
// attendances in a list: resolution, delivery (F11) and credit (F12)
// (ExchangeFollowUp).
class TFrmTrocaReclam : public FormBase {
    Q_OBJECT
public:
    explicit TFrmTrocaReclam(QWidget* parent = nullptr);
    ~TFrmTrocaReclam() override;

    QLineEdit* edcliente = nullptr;
    QLabel* lbcliente = nullptr;
    QLabel* lbdoc = nullptr;
    QLabel* lbdata = nullptr;
    QLineEdit* edproduto = nullptr;
    QLabel* lbproduto = nullptr;
    QComboBox* cblocalcompra = nullptr;
    MaskedDateEdit* medatacompra = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QCheckBox* chgarantia = nullptr;
    QCheckBox* chUsouProduto = nullptr;
    QCheckBox* chMalUso = nullptr;
    QCheckBox* chDefeitoFabrica = nullptr;
    QPushButton* btgravar = nullptr;
    QRadioButton* rbAtendimento = nullptr;
    QRadioButton* rbNome = nullptr;
    QRadioButton* rbGeral = nullptr;
    QLineEdit* edpesquisa = nullptr;
    QTableView* DBGrid1 = nullptr;
    QPlainTextEdit* medescricao = nullptr;
    QPlainTextEdit* meresolucao = nullptr;

public slots:
    void edclienteExit();
    // Called by edclienteExit once the client is found; it is what fills number_.
    void NewSellerDocumentNumber();
    void edprodutoExit();
    void medatacompraExit();
    void btgravarClick();
    void edpesquisaExit();
    void rbGeralClick();
    void meresolucaoEnter();
    void meresolucaoExit();
    void EntregarProduto();
    void AdicionarCredito();

protected:
    bool formKeyPress(QKeyEvent* event) override;

private:
    void pickClient();
    void showCurrentRow();
    bool hasCurrentRow() const;
    QString currentNumber() const;

    // Null when the window was built without a data module.
    std::unique_ptr<ExchangeFollowUp> followUp_;
    // Empty until a salesperson is accepted; btgravarClick refuses to save while it is.
    std::optional<ExchangeAttendance::Number> number_;
};

} // namespace qv
