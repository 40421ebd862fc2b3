#pragma once
#include "platform/ui/FormBase.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class TEditAlinh;

namespace qv {

class PickTarget;

// A numbered receipt for money received or paid, booked in the ledger and
// printed twice on one A4 page.
class TFrmRecibo : public FormBase {
    Q_OBJECT
public:
    explicit TFrmRecibo(QWidget* parent = nullptr);

    QRadioButton* rbentrada = nullptr;
    QRadioButton* rbsaida = nullptr;
    QLineEdit* edsacado = nullptr;
    QLineEdit* mecpf = nullptr;
    QLabel* lbcons = nullptr;
    QComboBox* cbplanoconta = nullptr;
    QComboBox* cbconta = nullptr;
    QLineEdit* eddoc = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    TEditAlinh* edvalor = nullptr;
    QPushButton* btgravar = nullptr;

public slots:
    void FormShow();
    void mecpfExit();
    void cbplanocontaExit();
    void cbcontaExit();
    void edvalorExit();
    void btgravarClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool formKeyPress(QKeyEvent* event) override;

private:
    // F10: the client registry writes the client's CPF and name back; the
    // supplier registry, on a double click, the supplier's document.
    void pickClient();
    void pickSupplier();
    void openPicker(const QString& className, const PickTarget& target);
    // Refuses on the box an account that is neither a name nor a code,
    // leaving the text as typed; true when refused.
    bool accountRefused();

    bool shown_ = false;
};

} // namespace qv
