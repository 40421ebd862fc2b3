#pragma once
#include "registries/TFrmRegistryFrame.h"

class QAction;

namespace qv {

struct ClientData;
class ClientRecords;

// The client registry over `dm.clientes`: persons and companies, their
// address filled from the postal code, their service history, and the
// client lookup of the other windows.
class TFrmCadClientes : public TFrmRegistryFrame {
    Q_OBJECT
public:
    explicit TFrmCadClientes(QWidget* parent = nullptr);
    ~TFrmCadClientes() override;

    QLineEdit* edcpf = nullptr;
    QLineEdit* edrg = nullptr;
    QLineEdit* medtnasc = nullptr;
    QComboBox* cbsexo = nullptr;
    QLineEdit* EdCodigo = nullptr;
    QLineEdit* ednome = nullptr;
    QLineEdit* mecep = nullptr;
    QLineEdit* EdBairro = nullptr;
    QLineEdit* EdEndereco = nullptr;
    QComboBox* cbestado = nullptr;
    QComboBox* EdCidade = nullptr;
    QLineEdit* mefone1 = nullptr;
    QLineEdit* mefone2 = nullptr;
    QLineEdit* mefone3 = nullptr;
    QLineEdit* Edemail = nullptr;
    QLineEdit* edhome = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* BitBtn6 = nullptr;       // "Conectar"
    QAction* ImportarClientes1 = nullptr; // the grid's pop-up menu
    QWidget* TabSheet1 = nullptr;         // "Histórico"
    QLabel* lbcliente = nullptr;
    QTableView* DBGrid2 = nullptr;

    // The postal-code service asked when the CEP is left ("host:port").
    QString postalCodeHost;

    QString shownCode() const override;

public slots:
    void LoadRecordFields() override;
    void mecepExit();
    void cbestadoExit();
    void EdCidadeExit();
    void medtnascExit();
    void btrelatorioClick() override;
    // Asks for confirmation, then imports "clientes.xlsx" of the program's
    // folder.
    void ImportarClientes1Click();
    // Imports the workbook at `path`, its progress on the caption; an error
    // is shown and keeps the clients stored before it.
    void importClients(const QString& path);

protected:
    bool saveRecord() override;
    QString deletionHistory() const override;
    // The record field a client step's refusal names by its caption.
    QWidget* fieldCaptioned(const QString& caption) const;
    QWidget* firstRecordControl() const override;
    void setShownCode(const QString& code) override;
    void closeList() override;
    bool formKeyPress(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    ClientRecords& clients() const;
    // The typed birth date: empty mask gives a null date; nothing when the
    // text is no date.
    std::optional<QDate> typedBirthDate() const;
    class Query* history_ = nullptr;
    bool firstShow_ = true;
};

} // namespace qv
