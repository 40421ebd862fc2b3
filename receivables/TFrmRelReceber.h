#pragma once
#include "platform/ui/FormBase.h"

#include <QVariantMap>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class TEditAlinh;

namespace qv {

class MaskedDateEdit;

// Issue of bank slips for open receivable titles of a period (optionally
// one client) or of a document number, and their printout.
class TFrmRelReceber : public FormBase {
    Q_OBJECT
public:
    // The document number the window opens with (the sales browser's
    // grouped title).
    static constexpr QLatin1StringView kDoc{"doc"};

    explicit TFrmRelReceber(QWidget* parent = nullptr);
    TFrmRelReceber(const QVariantMap& arguments, QWidget* parent = nullptr);

    MaskedDateEdit* medatainicial = nullptr;
    MaskedDateEdit* medatafinal = nullptr;
    QComboBox* cbconta = nullptr;
    QLineEdit* edcliente = nullptr;
    QLabel* lbcliente = nullptr;
    QLineEdit* eddoc = nullptr;
    QLineEdit* ednossonumero = nullptr;
    TEditAlinh* edjuros = nullptr;
    TEditAlinh* edmulta = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QRadioButton* rblazer = nullptr;
    QRadioButton* rbjato = nullptr;
    QPushButton* bt1 = nullptr;
    QPushButton* bt2 = nullptr;

public slots:
    void FormShow();
    void medatainicialExit();
    void medatafinalExit();
    void edclienteExit();
    void cbcontaExit();
    void ednossonumeroExit();
    void bt1Click();

protected:
    void showEvent(QShowEvent* event) override;
    bool formKeyPress(QKeyEvent* event) override;

private:
    // Shows the chosen account's next number and remembers it.
    void showNextNumber();

    bool shown_ = false;
    QString conta_;      // the chosen account's code
    QString remembered_; // the number text last read from or written to it
};

} // namespace qv
