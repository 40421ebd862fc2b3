#pragma once
#include "platform/ui/FormBase.h"
#include "platform/ui/PickTarget.h"

#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableView;
class QComboBox;
class QPlainTextEdit;

namespace qv {

class DatasetModel;
class Query;
class RegistryRecords;
struct SearchOption;

namespace pick {
enum class Outcome { Picked, NothingToPick, NoCaller };
// Answers a pick gesture of `picker` over `list`: the window that opened
// the picker as its lookup receives the current row through the target it
// gave, and the picker closes with result 1. NoCaller when the picker was
// opened plainly or its opener takes nothing from this gesture;
// NothingToPick, the picker staying open, when the list holds no row.
Outcome answer(QDialog* picker, Query& list, PickedRow::Gesture gesture);
} // namespace pick

// What a registry window of the frame is made of, besides its record
// controls and its steps.
struct RegistryFrameSettings {
    QString objectName;                                  // "FrmCadfornecedores"
    QString caption;                                     // "Cadastro de Fornecedores"
    QString recordPage = QStringLiteral("Dados Gerais"); // caption of page 1
    bool escCloses = false;
    bool boundaryButtons = true; // "first" and "last" buttons
    QStringList gridColumns;
    QStringList gridTitles;
    QString selectMessage; // "Selecione um Fornecedor"
    QString guardMessage;  // "Fornecedor com Movimentação"
    QString changeMessage; // Alterar with no row shown
    QString listingWindow; // class opened by "Relatório", empty for the window's own
    // The gestures that pick for the window that opened the registry as
    // its lookup; the others, or with no opener, show the row.
    bool picksOnEnter = false;
    bool picksOnDoubleClick = false;
};

// The registry window frame: a search page with its options, text and
// grid over the table's shared dataset, a record page with the window's
// controls and the button bar, browse and edit modes, the delete guard and
// confirmation, and the lookup answer. The windows built on it hand it
// their settings and steps and fill in their record controls.
class TFrmRegistryFrame : public FormBase {
    Q_OBJECT
public:
    TFrmRegistryFrame(RegistryFrameSettings settings, std::unique_ptr<RegistryRecords> records,
                      QWidget* parent = nullptr);
    ~TFrmRegistryFrame() override;

    QTabWidget* PageControl1 = nullptr;
    QWidget* t1 = nullptr; // "Consulta"
    QWidget* t2 = nullptr; // the record page
    QGroupBox* gbopcao = nullptr;
    QLineEdit* edpesquisa = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QTableView* DBGrid1 = nullptr;
    QWidget* P_dados = nullptr;
    QWidget* Panel3 = nullptr;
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

    QRadioButton* radio(const QString& name) const;
    RegistryRecords& records() const { return *records_; }
    Query& list() const;
    bool inserting() const { return inserting_; }
    bool editing() const;
    // A stored telephone (10 or 11 digits) as the telephone mask takes it:
    // a 10-digit number leaves the optional ninth digit blank.
    static QString phoneForMask(const QString& digits);

    // The code holder's text (the shown row's code), empty when none.
    virtual QString shownCode() const = 0;

public slots:
    void FormShow();
    void rbcodigoClick();
    void rbgeralClick();
    void edpesquisaExit();
    void DBGrid1KeyEnter();
    void DBGrid1DblClick();
    void btprimeiroClick();
    void btanteriorClick();
    void btproximoClick();
    void btultimoClick();
    void btnovoClick();
    void btalterarClick();
    void btgravarClick();
    void btexcluirClick();
    void btcancelarClick();
    virtual void btrelatorioClick();

    void SetEditButtons();
    void SetBrowseButtons();
    virtual void ClearRecordFields();
    // Copies the list's current row into the record page.
    virtual void LoadRecordFields() = 0;
    // Asks, then deletes the row shown (with its audit row) and blanks the
    // page; the delete guard has let it through already.
    void DeleteCurrentRecord();

protected:
    // Loads the list's current row into the record page (errors shown), each
    // field showing the start of its text; false when loading failed.
    bool showRecordFields();
    // Saves the record page; false when the save was refused (the window
    // stays in edit mode). Errors it throws are shown and refuse the save.
    virtual bool saveRecord() = 0;
    // The history text of the deletion's audit row: document, blank, name.
    virtual QString deletionHistory() const = 0;
    virtual QWidget* firstRecordControl() const = 0;
    virtual void setShownCode(const QString& code) = 0;
    // Buttons of the window's own that follow the browse buttons.
    void addActionButton(QPushButton* button);

    // Record controls, laid out in P_dados in creation (and tab) order.
    QLineEdit* addEdit(const char* name, const QString& label, int maxLength = 0,
                       bool lowerCase = false);
    QLineEdit* addMasked(const char* name, const QString& label, const QString& mask);
    QComboBox* addCombo(const char* name, const QString& label, const QStringList& items,
                        bool editable);
    QPlainTextEdit* addMemo(const char* name, const QString& label);
    // Puts `w` (made by the window) into the next cell of the record page.
    void addRecordControl(QWidget* w, const QString& label);
    // Starts a new row of the record page's grid.
    void newRecordRow();

    // The text of a masked edit when something was typed into it, else
    // empty (an untouched mask still shows its separators).
    static QString filledText(const QLineEdit* edit);

    // Shows the row in the record page (Enter or double click with no caller).
    virtual void showCurrentRow();
    // Novo: readies the record page for a new row (blank by default).
    virtual void prepareNewRecord();
    // Cancelar in edit mode, after the browse buttons: blanks the page by
    // default.
    virtual void afterCancel();
    bool formKeyPress(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void done(int result) override;
    // Called when the window closes; the list stays closed by default.
    virtual void closeList();
    const RegistryFrameSettings& settings() const { return settings_; }

private:
    void pickOrShow(bool picks, PickedRow::Gesture gesture);
    const SearchOption* selectedOption() const;

    RegistryFrameSettings settings_;
    std::unique_ptr<RegistryRecords> records_;
    DatasetModel* model_ = nullptr;
    std::vector<QRadioButton*> radios_;
    std::vector<QPushButton*> actionButtons_;
    QGridLayout* recordLayout_ = nullptr;
    int recordRow_ = 0;
    int recordColumn_ = 0;
    bool inserting_ = false;
    bool shown_ = false;
};

} // namespace qv
