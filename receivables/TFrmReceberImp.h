#pragma once
#include "platform/ui/FormBase.h"
#include "receivables/ReceivablesListingReport.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qv {

class MaskedDateEdit;

// "Financeiro - Documentos à Receber": lists receivable titles on paper by
// an option and the filters filled in.
class TFrmReceberImp : public FormBase {
    Q_OBJECT
public:
    explicit TFrmReceberImp(QWidget* parent = nullptr);

    QRadioButton* rb1 = nullptr;
    QRadioButton* rb2 = nullptr;
    QRadioButton* rb5 = nullptr;
    QRadioButton* rbgeral = nullptr;
    QLineEdit* edclienteI = nullptr;
    QLabel* lbclienteI = nullptr;
    QComboBox* cbtipoI = nullptr;
    MaskedDateEdit* MeDataInicial = nullptr;
    MaskedDateEdit* MeDataFinal = nullptr;
    MaskedDateEdit* medtinicial = nullptr;
    MaskedDateEdit* medtfinal = nullptr;
    MaskedDateEdit* meinicial = nullptr;
    MaskedDateEdit* mefinal = nullptr;
    QPushButton* bt1 = nullptr;
    QPushButton* bt2 = nullptr;

    // Previews `DocReceberGeral` as it stands through one of the listings
    // (the receivables window prints its consult this way).
    void previewListing(ReceivablesListingReport::Layout layout, const QString& title);

public slots:
    void FormShow();
    void edclienteIExit();
    void bt1Click();

protected:
    void showEvent(QShowEvent* event) override;
    bool formKeyPress(QKeyEvent* event) override;

private:
    void optionChosen(QRadioButton* option);
    void periodStartExit(MaskedDateEdit* start);
    void periodEndExit(MaskedDateEdit* start, MaskedDateEdit* end);

    bool shown_ = false;
};

} // namespace qv
