#pragma once
// The certificate choice: a grid of certificates (serial, holder, CNPJ,
// expiry, authority) that the caller fills, with OK and Cancel.
#include <QDialog>

class QLabel;
class QPushButton;
class QTableWidget;
class QWidget;

namespace qv::nfe {

class TfrmSelecionarCertificado : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSelecionarCertificado(QWidget* owner = nullptr);

    QLabel* lblOrigem = nullptr; // where the list comes from
    QTableWidget* StringGrid1 = nullptr;
    QWidget* Panel1 = nullptr;
    QPushButton* BitBtn1 = nullptr; // Cancel
    QPushButton* BitBtn2 = nullptr; // OK
};

} // namespace qv::nfe
