#pragma once
#include "nfe/issuing/IssueResult.h"
#include "nfe/issuing/IssuingFields.h"
#include "nfe/issuing/IssuingSettings.h"
#include "nfe/issuing/NoteParts.h"
#include "nfe/services/component/TQvNFe.h"
#include "platform/ui/FormBase.h"
#include "routines/AmountBounds.h"

#include <QList>
#include <functional>
#include <memory>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace qv {
class Connection;
}

namespace qv::nfe {

class AnswerTabs;
class IssuingSettingsTabs;
class MaintenanceCommands;
class TQvDFeDANFeReport;

// The body the NFC-e and NF-e issuing windows share: on the left the group
// "Configurações" with the document's tabs and the settings tabs, the sale
// label, the observation and the buttons; on the right the answer tabs.
// The window owns its invoice component and printer; its fields copy to and
// from IssuingFields, which the issue steps read.
class IssuingWindow : public FormBase {
    Q_OBJECT
public:
    ~IssuingWindow() override;

    TQvNFe QvNFe1;

    IssuingFields fields() const;
    void setFields(const IssuingFields& fields);

    // Writes the settings to the shared INI file and applies them again.
    void btnSalvarConfigClick();
    // Builds, sends, records and prints.
    virtual void btMontarClick() = 0;
    // What showing the window does: the ICMS the note will carry is shown.
    virtual void FormShow();
    // Chooses the document model in the settings ("moNFe" 0, "moNFCe" 1).
    void selectModel(int index);
    // What the settings file held that keeps any note from being sent (its
    // schemas), as the window told the clerk when it opened; empty when
    // nothing did.
    QString settingsProblem() const { return settingsProblem_; }
    // What keeps this window's notes from being issued with the settings it
    // applied last (IssuingSettings::issueProblem): the schemas, the
    // certificate, the NFC-e's CSC. Empty when nothing does.
    QString issueProblem() const;

    MaintenanceCommands& commands() { return *commands_; }
    AnswerTabs* pgRespostas = nullptr;
    IssuingSettingsTabs* settings = nullptr;

    // Run after the settings are applied to the component (tests point it
    // at their own authority and printer).
    static std::function<void(TQvNFe&)>& componentPreparation();

    QGroupBox* gbConfig = nullptr;
    QTabWidget* pgConfig = nullptr;
    // "Destinatário"
    QLineEdit *edtDestCNPJ = nullptr, *edtDestIE = nullptr, *edtDestRazao = nullptr,
              *edtDestFantasia = nullptr, *edtDestFone = nullptr, *edtDestCEP = nullptr,
              *edtDestLogradouro = nullptr, *edtDestNumero = nullptr, *edtDestComp = nullptr,
              *edtDestBairro = nullptr, *edtDestCodCidade = nullptr, *edtDestCidade = nullptr,
              *edtDestUF = nullptr;
    QComboBox* cbIndIEDest = nullptr;
    // "NFe"
    QLineEdit *edNatureza = nullptr, *edModelo = nullptr, *edSerie = nullptr, *edNota = nullptr,
              *edEmissao = nullptr, *edCfop = nullptr, *edBaseIcms = nullptr,
              *edValorIcms = nullptr, *edValorProdutos = nullptr, *edValorNota = nullptr;
    QComboBox *cbPagamento = nullptr, *cbImpressao = nullptr, *cbtipo = nullptr,
              *cbfinalidade = nullptr;
    // The payments a sale's note declares, one row per kind the sale was
    // paid in (its form and amount); shown only for a sale's NF-e.
    QTableWidget* tbPagamentos = nullptr;
    // "Produtos". Only the rate is typed: the codes and amounts beside it,
    // the items' grid and the "NFe" tab's "Base ICMS" and "Valor ICMS" show
    // the ICMS the note will carry (showTax).
    QLabel* lbtipo = nullptr;
    QLineEdit *edCst = nullptr, *edBaseProduto = nullptr, *edAliquota = nullptr,
              *edIcmsProduto = nullptr, *edCSOSN = nullptr;
    QTableWidget* tbIcms = nullptr;
    // "Transportadora" (NF-e)
    QComboBox* cbfreteconta = nullptr;
    QLineEdit *edrazaotransp = nullptr, *edcnpjcpftransp = nullptr, *edietransp = nullptr,
              *edendtransp = nullptr, *edcidadetransp = nullptr, *eduftransp = nullptr,
              *edplaca = nullptr, *edufplaca = nullptr, *edcodantt = nullptr,
              *edqtdtransp = nullptr, *edespecietransp = nullptr, *edmarcatransp = nullptr,
              *ednrtransp = nullptr, *edpesoBtransp = nullptr, *edpesoLtransp = nullptr;
    // "Fatura"
    QLineEdit *ednrfatura = nullptr, *edvlrfatura = nullptr, *edvlrdescfatura = nullptr,
              *edvlrliqfatura = nullptr, *edvenctofatura = nullptr;
    // The sale's instalments the note bills, one row each ("Parcelas").
    QTableWidget* tbParcelas = nullptr;
    QLabel* lbvenda = nullptr;
    QPlainTextEdit* memoObs = nullptr;
    QLabel* lbchaveNE = nullptr;
    QLineEdit* edchaveNE = nullptr;
    QPushButton *btnStatusServ = nullptr, *btatualizarnfe = nullptr, *btnConsultarChave = nullptr,
                *btnImprimir = nullptr, *btnCancelarChave = nullptr, *btnInutilizar = nullptr,
                *btMontar = nullptr, *btnSalvarConfig = nullptr, *Button1 = nullptr,
                *Button2 = nullptr;

protected:
    IssuingWindow(bool nfeWindow, QWidget* parent);

    bool nfeWindow() const { return nfeWindow_; }
    Connection& connection();
    BuildOptions buildOptions() const;
    // Puts the settings of the window into the component and its printer.
    void applySettings();
    // Shows what an issue left: its data lines, its refusal or the failure
    // of its print.
    void showResult(const IssueResult& result);
    // Tells the clerk what keeps the settings from issuing, if anything
    // does; true then, and nothing is to be built, held or sent. For an
    // exchange that sends no note (`note` false: the service status) only
    // the schemas and the certificate count.
    bool refusedBySettings(bool note = true) const;
    // Refuses, on its field, the first money field that is no amount (no
    // number, a third decimal, below zero, too large), or what a note
    // "1 - À prazo" lacks of its typed invoice (NfeIssue::fieldRefusal);
    // true then, and nothing is to be built.
    bool refusedFields();
    // Refuses, on its field, a carrier's quantity of volumes or weight that
    // does not read (NfeIssue::volumesRefusal); true then.
    bool refusedVolumes();
    // The field of the volumes a refusal names.
    QLineEdit* volumesField(const FieldRefusal& refused) const;
    // Builds the window's note again from its fields (the refresh).
    virtual void rebuildNote() = 0;
    // Shows the ICMS the note of the window's fields will carry, item by
    // item and in total, as the build computes it; nothing while the rate
    // is no number (its exit and the build refuse it). Run on showing, and
    // while shown whenever the rate, the regime or the document changes.
    void showTax();
    // The document's items, as the fields came with them or as read the
    // first time they are needed: a new rate or regime is worked on them in
    // memory. readItemsAgain() makes the next use read them.
    const std::vector<IssuedItem>& items();
    void readItemsAgain();
    // Puts the regime in "Regime" without showing the tax for it (the
    // caller shows it).
    void setRegime(int rbCRT);
    // At its first show the window fits its screen, title bar included.
    void showEvent(QShowEvent* event) override;

private:
    void buildDocumentTabs();
    void buildButtons(QWidget* box);
    // The money fields a clerk may type, with their captions.
    QList<std::pair<QLineEdit*, QString>> moneyEdits() const;
    // The fields refusedFields puts the clerk back on, by caption.
    QList<std::pair<QWidget*, QString>> refusableFields() const;
    // Writes `rows` into `grid`, changing only the cells whose text
    // changed when the rows are as many as before; columns from
    // `firstAmountColumn` on align to the right.
    static void showRows(QTableWidget* grid, const QList<QStringList>& rows, int firstAmountColumn);
    // The sale's payments in tbPagamentos, "Pagamento" no choice when the
    // note declares them.
    void showPayments(const QList<KindPayment>& payments);
    void watchMoneyFields();
    // Recomputes what showTax shows on each change of the rate, the regime
    // or the document while the window is shown.
    void watchTaxInputs();
    void showTaxWhileShown();

    bool nfeWindow_;
    bool fitted_ = false;
    bool fillingFields_ = false;
    QString settingsProblem_;
    IssuingSettings applied_; // the settings applied last
    IssuingFields extra_;     // what no control of this window shows
    std::unique_ptr<TQvDFeDANFeReport> printer_;
    std::unique_ptr<MaintenanceCommands> commands_;
};

} // namespace qv::nfe
