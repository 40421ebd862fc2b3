#pragma once
#include "platform/ui/FormBase.h"
#include "treasury/CurrentAccounts.h"
#include "treasury/RecordBarLayout.h"

#include <array>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QWidget;
class TEditAlinh;

namespace qv {

class Query;
class Tdm;

// The registry of the shop's tills and bank accounts, with the year grid of
// the account shown: the opening balance and, month by month, the credits,
// the debits and the balance. Starts a new accounting year by carrying
// December's balance into the next year.
class TFrmContasCorrentes : public FormBase {
    Q_OBJECT
public:
    explicit TFrmContasCorrentes(QWidget* parent = nullptr);
    ~TFrmContasCorrentes() override;

    QGroupBox* P_Dados = nullptr;
    QLineEdit* EdConta = nullptr;
    QLineEdit* EdDescricao = nullptr;
    QLineEdit* EdCarteira = nullptr;
    QLineEdit* EdNossoNum = nullptr;
    QLineEdit* EdConvenio = nullptr;
    QLineEdit* EdBanco = nullptr;
    QLineEdit* EdAgencia = nullptr;
    QLineEdit* EdAgenciaD = nullptr;
    QLineEdit* EdCC = nullptr;
    QLineEdit* EdCCD = nullptr;
    QLineEdit* edagcc = nullptr;
    QLineEdit* edagccD = nullptr;
    QLineEdit* edpath = nullptr;
    QLineEdit* edcontacontabil = nullptr;
    TEditAlinh* EdSaldoAnt = nullptr;
    // The year grid, January to December (display fields).
    std::array<TEditAlinh*, 12> EdEnt{};
    std::array<TEditAlinh*, 12> edSai{};
    std::array<TEditAlinh*, 12> edSld{};

    QWidget* Panel3 = nullptr;
    QLineEdit* edano = nullptr;
    QPushButton* BitBtn1 = nullptr;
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

    // 1 new account, 2 change.
    int editMode() const { return EditMode; }

public slots:
    void FormShow();
    void btnovoClick();
    void btalterarClick();
    void btcancelarClick();
    void btgravarClick();
    void btexcluirClick();
    void btrelatorioClick();
    void BitBtn1Click();
    void edanoExit();
    void EdContaExit();
    void EdSaldoAntExit();

    void SetEditButtons();
    void SetBrowseButtons();
    void ClearAccountFields();
    // The current account in the record page and its year in the grid.
    void ShowAccountYearBalances();

    // Asks the clerk about each typed opening that no longer matches the
    // December before it; Yes carries that balance (and the years after
    // follow, which may ask again), No keeps the typed figure.
    static void confirmTypedOpenings(Tdm& data, QList<OpeningToConfirm> pending,
                                     const QString& caption);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildRecordPage();
    void buildYearGrid(QGroupBox* box);
    void moveInList(void (Query::*step)());
    // The year grid of the account code shown, for the year in `edano`.
    void showYear();
    AccountTexts typedTexts() const;
    QList<QLineEdit*> recordEdits() const;

    RecordBarLayout bar_;
    int EditMode = 0;
    bool editing_ = false;
    QString shownYear_; // the year the grid shows
    bool shown_ = false;
};

} // namespace qv
