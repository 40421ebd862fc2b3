#pragma once
#include "registries/TFrmRegistryFrame.h"

namespace qv {

struct SupplierData;
class SupplierRecords;

// The supplier registry over `dm.fornecedores`: natural and legal persons,
// their documents checked with duplicate detection, the copy of a supplier
// into the clients, and the supplier lookup of other windows.
class TFrmCadfornecedores : public TFrmRegistryFrame {
    Q_OBJECT
public:
    explicit TFrmCadfornecedores(QWidget* parent = nullptr);

    QComboBox* cbtipo = nullptr;
    QLineEdit* mecgc = nullptr;
    QLineEdit* edie = nullptr;
    QLineEdit* edim = nullptr;
    QLineEdit* mecpf = nullptr;
    QLineEdit* edrg = nullptr;
    QLineEdit* meorgao = nullptr;
    QLineEdit* EdCodigo = nullptr;
    QLineEdit* ednome = nullptr;
    QLineEdit* edfantasia = nullptr;
    QLineEdit* EdContato = nullptr;
    QLineEdit* EdEndereco = nullptr;
    QLineEdit* EdBairro = nullptr;
    QLineEdit* EdCidade = nullptr;
    QComboBox* cbestado = nullptr;
    QLineEdit* mecep = nullptr;
    QLineEdit* mefone1 = nullptr;
    QLineEdit* mefone2 = nullptr;
    QLineEdit* mefone3 = nullptr;
    QLineEdit* Edemail = nullptr;
    QLineEdit* edhome = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* btCliente = nullptr;

    QString shownCode() const override;

public slots:
    void LoadRecordFields() override;
    void cbtipoExit();
    void mecgcExit();
    void mecpfExit();
    void edfantasiaEnter();
    void btclienteClick();

protected:
    bool saveRecord() override;
    QString deletionHistory() const override;
    QWidget* firstRecordControl() const override;
    void setShownCode(const QString& code) override;

private:
    SupplierData typed() const;
    SupplierRecords& suppliers() const;
    QString typeLetter() const;
    // Leaving a document field: check digits, the duplicate check of a new
    // row, the question when it is left empty.
    void documentExit(QLineEdit* field, bool cnpj);
    void onFocusEnter(QWidget* now);
};

} // namespace qv
