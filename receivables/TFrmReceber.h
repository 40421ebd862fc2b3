#pragma once
#include "platform/ui/FormBase.h"
#include "receivables/ReceivablesPrintouts.h"

#include <QHash>
#include <functional>
#include <optional>
#include <vector>

class QCheckBox;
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
class QWidget;
class TEditAlinh;

namespace qv {

class MaskedDateEdit;
class Query;
struct LoadedTitle;
struct TitleTexts;
struct ConsultFilters;

// Receivable titles: entry and change of a title with its settlement panel,
// the consult page with its totals and list, and the chart page. The window
// reads its fields into plain structs and hands them to the steps beside it.
class TFrmReceber : public FormBase {
    Q_OBJECT
public:
    explicit TFrmReceber(QWidget* parent = nullptr);
    ~TFrmReceber() override;

    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QWidget* TabSheet2 = nullptr;
    QWidget* TabSheet3 = nullptr;

    // Toolbar and settlement bar.
    QToolButton* btprimeiro = nullptr;
    QToolButton* btanterior = nullptr;
    QToolButton* btproximo = nullptr;
    QToolButton* btultimo = nullptr;
    QToolButton* btnovo = nullptr;
    QToolButton* btgravar = nullptr;
    QToolButton* btalterar = nullptr;
    QToolButton* btexcluir = nullptr;
    QToolButton* btcancelar = nullptr;
    QToolButton* btRecibo = nullptr;
    QToolButton* btgerarboleto = nullptr;
    QPushButton* btbaixar = nullptr;
    QPushButton* btconfirmar = nullptr;
    QLabel* lbcodigo = nullptr;

    // Entry panel.
    QGroupBox* P_dados = nullptr;
    QLineEdit* edcliente = nullptr;
    QLabel* lbcliente = nullptr;
    QLineEdit* EdDocumento = nullptr;
    QLineEdit* ednf = nullptr;
    // The series of the client's exit note "Nota Fiscal" names: a choice
    // where the client holds that number in more than one series.
    QComboBox* cbnfserie = nullptr;
    QComboBox* cbtipo = nullptr;
    MaskedDateEdit* meemissao = nullptr;
    MaskedDateEdit* mevencto = nullptr;
    TEditAlinh* edvalor = nullptr;
    TEditAlinh* edliquido = nullptr;
    QLineEdit* EdNossoNum = nullptr;
    QLineEdit* Edbanco = nullptr;
    QLineEdit* edagencia = nullptr;
    QLineEdit* EdCC = nullptr;
    QLineEdit* Edcheque = nullptr;
    QLineEdit* EdLocal = nullptr;
    QPlainTextEdit* Memo1 = nullptr;

    // Settlement panel.
    QGroupBox* P_Baixar = nullptr;
    QComboBox* cbconta = nullptr;
    QComboBox* cbplanoconta = nullptr;
    MaskedDateEdit* mepagto = nullptr;
    TEditAlinh* eddesconto = nullptr;
    TEditAlinh* edvalorpago = nullptr;
    TEditAlinh* edjuros = nullptr;
    TEditAlinh* edmulta = nullptr;
    QLineEdit* eddocorigem = nullptr;
    QComboBox* cbplanojuros = nullptr;

    // Consult page.
    MaskedDateEdit* MeDataInicial = nullptr;
    MaskedDateEdit* MeDataFinal = nullptr;
    MaskedDateEdit* medtinicial = nullptr;
    MaskedDateEdit* medtfinal = nullptr;
    MaskedDateEdit* meinicial = nullptr;
    MaskedDateEdit* mefinal = nullptr;
    QLineEdit* edclienteI = nullptr;
    QLabel* lbclienteI = nullptr;
    QComboBox* cbtipoI = nullptr;
    QLineEdit* eddoc = nullptr;
    TEditAlinh* edvlrdoc = nullptr;
    QRadioButton* rb1 = nullptr;
    QRadioButton* rb2 = nullptr;
    QRadioButton* rb5 = nullptr;
    QRadioButton* rbPagos = nullptr;
    QRadioButton* rbgeral = nullptr;
    QTableView* DBGrid1 = nullptr;
    QCheckBox* chquebrar = nullptr;
    QLineEdit* ednossonumero = nullptr;
    MaskedDateEdit* medatabase = nullptr;
    QLabel* lbvencidos = nullptr;
    QLabel* lbvencer = nullptr;
    QLabel* lbaberto = nullptr;
    QLabel* lbliquidados = nullptr;
    QLabel* lbtotal = nullptr;
    QToolButton* btconsultar = nullptr;
    QPushButton* BitBtn1 = nullptr;

    // Chart page.
    QLineEdit* edclienteII = nullptr;
    QLabel* lbclienteII = nullptr;
    MaskedDateEdit* mevenctoinicial = nullptr;
    MaskedDateEdit* mevenctofinal = nullptr;
    QToolButton* SpeedButton3 = nullptr;
    QWidget* Chart1 = nullptr; // the bar chart's view

    // Consult printouts.
    QToolButton* SpeedButton1 = nullptr;
    QToolButton* SpeedButton4 = nullptr; // "Duplicata"
    QToolButton* SpeedButton5 = nullptr; // "Carnê"
    QCheckBox* chExcel = nullptr;

    int editMode() const { return EditMode; }

public slots:
    void FormShow();
    void btnovoClick();
    void btalterarClick();
    void btgravarClick();
    void btcancelarClick();
    void btexcluirClick();
    void btprimeiroClick();
    void btanteriorClick();
    void btproximoClick();
    void btultimoClick();
    void DBGrid1DblClick();
    void btReciboClick();
    void btgerarboletoClick();
    void btbaixarClick();
    void btconfirmarClick();
    void btconsultarClick();
    void rbgeralClick();
    void SpeedButton1Click();
    void SpeedButton4Click();
    void SpeedButton5Click();
    void SpeedButton3Click();

    void edclienteExit();
    void EdDocumentoExit();
    void cbtipoExit();
    void meemissaoExit();
    void mevenctoExit();
    void EdValorExit();
    void EdLiquidoExit();
    void EdchequeExit();
    void Memo1Exit();

    void cbcontaExit();
    void cbplanocontaExit();
    void cbplanojurosExit();
    void mepagtoExit();
    void EdDescontoExit();
    void EdJurosExit();
    void edmultaExit();
    void edvalorpagoExit();

    void edclienteIExit();
    void startDateExit(MaskedDateEdit* start);
    void endDateExit(MaskedDateEdit* start, MaskedDateEdit* end);
    void edvlrdocExit();

protected:
    void showEvent(QShowEvent* event) override;
    bool formKeyPress(QKeyEvent* event) override;

private:
    void buildEntryPage();
    // The settlement bar and panel of the entry page; returns the bar.
    QWidget* buildSettlementPanel(QWidget* page);
    void buildConsultPage();
    void buildChartPage();
    void onEnter(QWidget* control, std::function<void()> handler);
    // Entering a date field: today when it is blank, the text selected.
    static std::function<void()> todayIfBlank(MaskedDateEdit* e);
    void onFocusChanged(QWidget* old, QWidget* now);

    void SetEditMode();
    void SetBrowseMode();
    void ClearTitleFields();
    void ClearSettlementFields();
    void ClearConsultTotals();
    void LoadReceivableTitle();
    void loadTitle(int cod);
    void showTitle(const LoadedTitle& t);
    void ednfExit();
    // Lists in "Série" the series the client holds the note "Nota Fiscal"
    // names in, showing `shown` when it is one of them.
    void listNoteSeries(const QString& shown);
    // The série shown, while the client and the number are those it was
    // chosen for; none once either changed.
    QString seriesStillChosen() const;
    void closeSettlementPanel();
    void cancelAction();
    void positionOnDocument(const QString& doc);
    // Moves the list's current row and loads the title it lands on.
    void moveInList(void (Query::*move)());
    // The client registry as the F10 picker of the client fields.
    void openClientPicker();

    TitleTexts titleTexts() const;
    ConsultFilters consultFilters() const;
    int currentCod() const; // the title on screen, 0 when none
    // The title of the consult list's current row; none when nothing is listed.
    std::optional<int> chosenCod() const;
    // The chart's bars and title, as last drawn (for the chart's readers).
public:
    struct ChartBar {
        QString label;
        double value; // the amount
        double share; // per cent of the three amounts, the bar's height
    };
    const std::vector<ChartBar>& chartBars() const { return chartBars_; }
    const QString& chartTitle() const { return chartTitle_; }

    // The workbook the last export wrote.
    const QString& lastExport() const { return lastExport_; }

private:
    ReceivablesPrintouts::Option consultOption() const;
    std::vector<ChartBar> chartBars_;
    QString lastExport_;
    QString chartTitle_;

    int EditMode = 0;
    // A save under way ("Gravar", or leaving the observation).
    bool saving_ = false;
    // The client and note number "Série" was last listed for.
    QString seriesClient_;
    QString seriesNote_;
    // The title's fields by the caption their refusals name.
    QHash<QString, QWidget*> titleFields_;
    QHash<QWidget*, std::function<void()>> enters_;
    bool shown_ = false;
};

} // namespace qv
