#pragma once
#include "registries/TFrmRegistryFrame.h"

class QCheckBox;
class TEditAlinh;

namespace qv {

class EmployeeRecords;

// The employee registry: employees, interns and self-employed professionals
// kept in `fornecedores`, with a manager's quick CPF entry and the
// active/inactive switch on the grid.
class TFrmCadFuncionarios : public TFrmRegistryFrame {
    Q_OBJECT
public:
    explicit TFrmCadFuncionarios(QWidget* parent = nullptr);

    QLabel* lbcodigo = nullptr;
    QLineEdit* ednome = nullptr;
    QLineEdit* edmatricula = nullptr;
    QLineEdit* mecpf = nullptr;
    QLineEdit* edrg = nullptr;
    QLineEdit* meorgao = nullptr;
    QLineEdit* edapelido = nullptr;
    QComboBox* cbsexo = nullptr;
    QComboBox* cbsituacao = nullptr;
    QLineEdit* medtadmissao = nullptr;
    QLineEdit* edfuncao = nullptr;
    QLineEdit* Edctps = nullptr;
    QLineEdit* Edcnh = nullptr;
    QLineEdit* medtcnh = nullptr;
    QLineEdit* EdPsaude = nullptr;
    QLineEdit* EdEndereco = nullptr;
    QLineEdit* EdBairro = nullptr;
    QLineEdit* EdCidade = nullptr;
    QComboBox* cbestado = nullptr;
    QLineEdit* mecep = nullptr;
    QLineEdit* mefone1 = nullptr;
    QLineEdit* mefone2 = nullptr;
    QLineEdit* mefone3 = nullptr;
    QLineEdit* medtnasc = nullptr;
    QLineEdit* Edemail = nullptr;
    QLineEdit* edhome = nullptr;
    QLineEdit* Edfiliacao = nullptr;
    QLineEdit* Edfilhos = nullptr;
    QLineEdit* Eddependentes = nullptr;
    QComboBox* cbbanco = nullptr;
    QLineEdit* edagencia = nullptr;
    QLineEdit* edconta = nullptr;
    QCheckBox* chtipoc = nullptr;
    TEditAlinh* edsalario = nullptr;
    QLineEdit* mehoraent = nullptr;
    QLineEdit* mehoralm = nullptr;
    QLineEdit* mehoraalmv = nullptr;
    QLineEdit* mehorasai = nullptr;
    QLineEdit* medtdemissao = nullptr;
    QLineEdit* edfolga = nullptr;
    QLineEdit* edinss = nullptr;
    QPlainTextEdit* Memo1 = nullptr;

    QString shownCode() const override;

public slots:
    void LoadRecordFields() override;
    void ClearRecordFields() override;
    void mecpfExit();
    void edsalarioExit();

protected:
    bool saveRecord() override;
    QString deletionHistory() const override;
    QWidget* firstRecordControl() const override;
    void setShownCode(const QString& code) override;
    bool formKeyPress(QKeyEvent* event) override;

private:
    EmployeeRecords& employees() const;
    QString storedBank_; // a stored bank code the list does not offer
};

} // namespace qv
