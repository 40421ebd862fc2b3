#pragma once
#include "platform/ui/FormBase.h"

#include <QColor>
#include <QHash>
#include <utility>

class QCheckBox;
class QStyledItemDelegate;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableView;
class QToolButton;
class TEditAlinh;

namespace qv {

class MaskedDateEdit;
class Query;
struct LoadedPayable;
struct PayableTexts;
struct PayableSettlementTexts;
struct PayablesFilters;

// Payable titles: entry and change of a title with its settlement panel,
// and the consult page with its totals, list and payment authorization. The
// window reads its fields into plain structs and hands them to the steps
// beside it.
class TFrmPagar : public FormBase {
    Q_OBJECT
public:
    explicit TFrmPagar(QWidget* parent = nullptr);
    ~TFrmPagar() override;

    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet3 = nullptr;
    QWidget* TabSheet2 = nullptr;

    QToolButton* btprimeiro = nullptr;
    QToolButton* btanterior = nullptr;
    QToolButton* btproximo = nullptr;
    QToolButton* btultimo = nullptr;
    QToolButton* btnovo = nullptr;
    QToolButton* btgravar = nullptr;
    QToolButton* btalterar = nullptr;
    QToolButton* btexcluir = nullptr;
    QToolButton* btrelatorio = nullptr;
    QToolButton* btcancelar = nullptr;
    QPushButton* btbaixar = nullptr;
    QPushButton* btconfirmar = nullptr;
    QLabel* lbcodigo = nullptr;

    QGroupBox* P_dados = nullptr;
    QLineEdit* edfornecedor = nullptr;
    QLabel* lbfornecedor = nullptr;
    QLineEdit* EdDocumento = nullptr;
    // The series of the supplier's entry note the number names, a choice
    // only where the supplier holds that number in several.
    QComboBox* cbnfserie = nullptr;
    QComboBox* cbtipo = nullptr;
    QRadioButton* rbsim = nullptr;
    QRadioButton* rbnao = nullptr;
    MaskedDateEdit* meemissao = nullptr;
    MaskedDateEdit* mevencto = nullptr;
    TEditAlinh* edvalor = nullptr;
    QLineEdit* EdLocal = nullptr;
    QLineEdit* Edbanco = nullptr;
    QLineEdit* edagencia = nullptr;
    QLineEdit* EdCC = nullptr;
    QLineEdit* Edcheque = nullptr;
    TEditAlinh* EdJurosVlr = nullptr;
    QLineEdit* EdJurosPerc = nullptr;
    QLineEdit* EdMultaPerc = nullptr;
    TEditAlinh* eddesc = nullptr;
    MaskedDateEdit* mepgtoate = nullptr;
    QComboBox* cbplconta = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QCheckBox* chvale = nullptr;

    QGroupBox* P_Baixar = nullptr;
    QComboBox* cbconta = nullptr;
    QComboBox* cbpagtoem = nullptr;
    QLineEdit* eddocorigem = nullptr;
    MaskedDateEdit* mepagto = nullptr;
    QComboBox* cbplanoconta = nullptr;
    TEditAlinh* edvalorpago = nullptr;
    TEditAlinh* EdDesconto = nullptr;
    TEditAlinh* EdJuros = nullptr;
    QComboBox* cbplanojuros = nullptr;

    MaskedDateEdit* MeDataInicial = nullptr;
    MaskedDateEdit* MeDataFinal = nullptr;
    MaskedDateEdit* medtinicial = nullptr;
    MaskedDateEdit* medtfinal = nullptr;
    MaskedDateEdit* meinicial = nullptr;
    MaskedDateEdit* mefinal = nullptr;
    QLineEdit* edfornecedorI = nullptr;
    QLabel* lbfornecedorI = nullptr;
    QLineEdit* edccger = nullptr;
    QLabel* lbccger = nullptr;
    QComboBox* cbtipoI = nullptr;
    QLineEdit* eddoc = nullptr;
    TEditAlinh* edvlrdoc = nullptr;
    QLineEdit* edautorizacao = nullptr;
    QCheckBox* chVALEI = nullptr;
    QRadioButton* rb1 = nullptr;
    QRadioButton* rb2 = nullptr;
    QRadioButton* rb5 = nullptr;
    QRadioButton* rbgeral = nullptr;
    QTableView* DBGrid1 = nullptr;
    QLabel* lbvencidos = nullptr;
    QLabel* lbvencer = nullptr;
    QLabel* lbaberto = nullptr;
    QLabel* lbliquidados = nullptr;
    QLabel* lbtotal = nullptr;
    QToolButton* btconsultar = nullptr;
    QToolButton* SpeedButton1 = nullptr; // "Re&latório": the list printed
    QToolButton* SpeedButton3 = nullptr; // "Autorização": the vouchers of the list
    QPushButton* BitBtn1 = nullptr;

    int editMode() const { return EditMode; }
    // F10 in a supplier field: the supplier registry as the picker of this
    // window's supplier fields.
    void pickSupplier();
    // The font colour and weight (bold) the list draws a row with.
    std::pair<QColor, bool> rowStyle(int row) const;

public slots:
    void FormShow();
    void btnovoClick();
    void btalterarClick();
    void btgravarClick();
    void btcancelarClick();
    void btexcluirClick();
    void DBGrid1DblClick();
    void btbaixarClick();
    void btconfirmarClick();
    void btconsultarClick();
    // The consult run again after a title changed: as the click, without
    // telling why a combination lists nothing (the clerk did not ask).
    void consultAgain();
    void authorizeCurrent(); // F5 in the grid
    void SpeedButton1Click();
    void SpeedButton3Click();

    void edfornecedorExit();
    void EdDocumentoExit();
    // Lists the series of the note the supplier and number typed name,
    // `shown` chosen among them (a title loaded shows its own); nothing is
    // chosen for another supplier or number than the one listed before.
    void listNoteSeries(const QString& shown = QString(), bool fresh = false);
    void cbtipoExit();
    void EdchequeExit();
    void dateExit(MaskedDateEdit* edit);
    void mevenctoExit();
    // Writes the amount typed in the money field `edit` back as "#,##0.00";
    // a text that is no amount (no number, more than two decimals) is
    // refused naming `field`, stays as typed and keeps the focus (false).
    bool amountExit(QLineEdit* edit, const QString& field, bool aboveZero = false);
    // The same for a rate, written back as "0.00": a percentage of 0 to 100.
    bool rateExit(QLineEdit* edit, const QString& field);
    void planExit(QComboBox* combo);
    void cbcontaExit();
    void EdJurosExit();
    void EdDescontoExit();
    void edfornecedorIExit();
    void endDateExit(MaskedDateEdit* start, MaskedDateEdit* end);

protected:
    void showEvent(QShowEvent* event) override;
    bool formKeyPress(QKeyEvent* event) override;

private:
    void consult(bool sayWhyNothing);
    void buildEntryPage();
    // The settlement bar and panel of the entry page; returns the bar.
    QWidget* buildSettlementPanel(QWidget* page);
    void buildConsultPage();
    void SetEditMode();
    void SetBrowseMode();
    void ClearTitleFields();
    void ClearSettlementFields();
    void ClearConsultFields();
    void LoadPayableDocument();
    void showTitle(const LoadedPayable& t);
    void moveInList(void (Query::*move)());
    void positionOn(const char* column, const QVariant& value);

    PayableTexts titleTexts() const;
    PayableSettlementTexts settlementTexts() const;
    PayablesFilters consultFilters() const;
    int currentCod() const;

    int EditMode = 0;
    // The title's fields by the caption their refusals name.
    QHash<QString, QWidget*> titleFields_;
    // The supplier and number "Série" lists the series for.
    QString seriesListedFor_;
    QStyledItemDelegate* rowFont_ = nullptr;
    bool shown_ = false;
};

} // namespace qv
