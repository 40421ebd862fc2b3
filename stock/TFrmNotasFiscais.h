/*
 * Declares a three-page window whose pages, built by separate functions, edit a note's header, its
 * stock items and its payables. The pages meet in the private state: the loaded note, the number
 * of a loaded payable, the edit mode and the flags for an entry in progress. The slots are the
 * steps a user can start, and the private helpers move data between the fields and the plain value
 * types taken from the two included stock headers. Two queries are owned here and lent out by
 * reference.
 */
#pragma once
#include "platform/ui/FormBase.h"
#include "stock/FiscalNoteRegister.h"
#include "stock/NotePayables.h"

#include <QLatin1StringView>
#include <QVariantMap>
#include <memory>
#include <optional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableView;
class TEditAlinh;

namespace qv {

// Query is only named here. Holding it through a pointer keeps its header out of this one, but
// whatever creates or destroys it needs the full type.
class MaskedDateEdit;
class Query;

// The fiscal-note register: entry and exit notes listed by period or
// number, a note's header inserted, changed, cancelled or deleted, its
// stock items and its payable instalments, and its mirror printout.
class TFrmNotasFiscais : public FormBase {
    Q_OBJECT
public:
    // true: the window opens on the exit notes.
    static constexpr QLatin1StringView kSaidas{"saidas"};

    // Explicit, so that a bare widget pointer is not silently turned into a window where one is
    // expected.
    explicit TFrmNotasFiscais(QWidget* parent = nullptr);
    TFrmNotasFiscais(const QVariantMap& arguments, QWidget* parent = nullptr);
    // Must be defined where Query is a complete type, because destroying the two unique_ptr
    // members deletes their queries. Defaulting it here would not compile for users that see only
    // the forward declaration.
    ~TFrmNotasFiscais() override;

    // The widget pointers start as null, so a member read before its page is built is a null
    // pointer and not a stray address.
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QWidget* TabSheet2 = nullptr;
    QWidget* TabSheet3 = nullptr;

    // The header.
    QGroupBox* gbnf = nullptr;
    QComboBox* cbtipo = nullptr;
    QLineEdit* edfavorecido = nullptr;
    QLabel* lbnomefavorecido = nullptr;
    QLineEdit* eddocumento = nullptr;
    MaskedDateEdit* meemissao = nullptr;
    MaskedDateEdit* merecepcao = nullptr;
    QLineEdit* EdSerie = nullptr;
    QLineEdit* EdCfop = nullptr;
    TEditAlinh* edvlrcontabil = nullptr;
    TEditAlinh* edbasecalculo = nullptr;
    TEditAlinh* edvlrfrete = nullptr;
    TEditAlinh* edicms = nullptr;
    TEditAlinh* edvlricms = nullptr;
    TEditAlinh* edvlripi = nullptr;
    TEditAlinh* edvlrisentas = nullptr;
    TEditAlinh* edvlroutras = nullptr;
    TEditAlinh* edbasesubst = nullptr;
    TEditAlinh* edicmssubst = nullptr;
    MaskedDateEdit* medatainicial = nullptr;
    MaskedDateEdit* medatafinal = nullptr;
    QRadioButton* rbentrada = nullptr;
    QRadioButton* rbsaida = nullptr;
    QPushButton* btfiltrar = nullptr;
    QPushButton* btlocalizar = nullptr;
    QTableView* DBGrid1 = nullptr;
    QComboBox* cbmotivo = nullptr;
    QLineEdit* edobs = nullptr;
    QPushButton* btnovo = nullptr;
    QPushButton* btgravar = nullptr;
    QPushButton* btalterar = nullptr;
    QPushButton* btexcluir = nullptr;
    QPushButton* btespelho = nullptr;
    QPushButton* btcancelar = nullptr;

    // The items.
    QLabel* lbdoc = nullptr;
    QLabel* lbfavorecido = nullptr;
    QLabel* lbdata = nullptr;
    QGroupBox* gbmovestoque = nullptr;
    QLineEdit* edproduto = nullptr;
    QLabel* lbnomeproduto = nullptr;
    TEditAlinh* edqtd = nullptr;
    QComboBox* cbunidade = nullptr;
    TEditAlinh* edvlrunit = nullptr;
    QPushButton* btnovoE = nullptr;
    QPushButton* btgravarE = nullptr;
    QPushButton* btexcluirE = nullptr;
    QPushButton* btsairE = nullptr;
    QTableView* DBGrid2 = nullptr;
    QLabel* qrqtd = nullptr;
    QLabel* qrvlrtotal = nullptr;

    // The payables.
    QLabel* lbdocI = nullptr;
    // A Qt widget has a single parent at a time, so this page needs labels of its own and cannot
    // share those of the items page.
    QLabel* lbfavorecidoI = nullptr;
    QLabel* lbdataI = nullptr;
    QGroupBox* gbdocpagar = nullptr;
    QComboBox* cbtipodoc = nullptr;
    QLineEdit* eddocum = nullptr;
    MaskedDateEdit* meemissaodoc = nullptr;
    MaskedDateEdit* mevencto = nullptr;
    QLineEdit* edlocalcob = nullptr;
    QComboBox* cbplconta = nullptr;
    TEditAlinh* edvalordoc = nullptr;
    QPushButton* btnovoD = nullptr;
    QPushButton* btgravarD = nullptr;
    QPushButton* btexcluirD = nullptr;
    QPushButton* btsairD = nullptr;
    QTableView* DBGrid3 = nullptr;

    // These two dereference without a check, so they may be called only once the owning pointers
    // are filled. The reference ends with the window, which keeps ownership.
    Query& qrconsulta() { return *qrconsulta_; }
    Query& qrMovEstoque() { return *qrMovEstoque_; }

public slots:
    void btnovoClick();
    void btalterarClick();
    void btgravarClick();
    void btcancelarClick();
    void btexcluirClick();
    void btfiltrarClick();
    void btlocalizarClick();
    void btespelhoClick();
    void LoadFiscalNote();
    void ClearNoteFields();
    // F4 on the grid: the note loaded and the motive asked for.
    void startCancel();
    void edobsExit();
    void showAccessKey();

    void btnovoEClick();
    void btgravarEClick();
    void btexcluirEClick();
    void LoadNoteItem();

    void btnovoDClick();
    void btexcluirDClick();
    void edvalordocExit();
    void LoadNotePayable();

protected:
    // Qt sends this event on each showing, also after a hide, so work meant for the first one
    // needs its own guard.
    void showEvent(QShowEvent* event) override;
    bool formKeyPress(QKeyEvent* event) override;

private:
    QWidget* buildNotesPage();
    QWidget* buildItemsPage();
    QWidget* buildPayablesPage();
    void connectHeaderExits();
    void connectItemExits();
    void connectPayableExits();
    void setHeaderEditing(int mode);
    void leaveHeaderEdit();
    NoteHeaderTexts headerTexts() const;
    void showNote(const LoadedNote& note);
    void reloadAfter(const FiscalNoteKey& key, const QDate& day);
    // Puts the focus on the field a refused save names.
    void focusRefused(const QString& refusal);
    void refreshItems();
    void endItemEntry();
    void clearItemFields();
    void endPayableEntry();
    void clearPayableFields();
    // Puts in "Documento" the number proposed for the note's next payable.
    void proposeDocument(const FiscalNoteKey& note);
    void restoreGrid();
    // The result may be empty, so callers must test it before they use the reference.
    std::optional<LoadedNoteRef> noteRef() const;
    bool belongsTo(QWidget* group) const;

    std::unique_ptr<Query> qrconsulta_;
    std::unique_ptr<Query> qrMovEstoque_;
    // An optional stores its value inside the window, which needs the complete type. This is why
    // the note's header is included and not just forward declared.
    std::optional<LoadedNote> loaded_;
    // Empty is distinct from 0 here, so no number has to be set aside to mean that there is none.
    std::optional<int> loadedPayable_;
    bool exitsFirst_ = false;
    int editMode_ = 0; // 0 browsing, 1 new, 2 change
    bool itemEntry_ = false;
    bool payableEntry_ = false;
    bool cancelling_ = false;
    double remaining_ = 0.0;
    bool shown_ = false;
};

} // namespace qv
