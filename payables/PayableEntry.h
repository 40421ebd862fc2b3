#pragma once
#include "routines/AmountBounds.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace qv {

class Tdm;

// The entry panel of a payable title as the operator sees it: every field as
// its text (dates as "dd/mm/yyyy" or the blank mask, amounts as "#,##0.00",
// the kind as "CODE - DESCRIPTION", the plan account as its key).
struct PayableTexts {
    QString fornecedor;
    QString fornecedorNome;
    QString doc;
    // The series of the supplier's entry note the title is of, as "Série"
    // shows it (FiscalNotes::seriesText); empty when none is chosen.
    QString nfserie;
    QString tipo;
    bool fixa = false; // "Despesa Fixa"
    QString emissao;
    QString vencto;
    QString valor;
    QString localcob;
    QString banco;
    QString ag;
    QString contaCorrente;
    QString cheque;
    QString vlrjuros;
    QString percjuros;
    QString multa;
    QString descontopgto;
    QString pgtoI;
    QString plconta;
    QString obs;
    bool vale = false;
};

// The settlement panel as loaded from a title.
struct PayableSettlementTexts {
    QString conta;   // account description
    QString pagtoem; // pay-by item ("2-CHEQUE")
    QString docorigem;
    QString pgto;
    QString planoconta; // chart-of-accounts key
    QString valorpago;
    QString desconto;
    QString juros;
    QString planojuros;
};

// The number fields of a title as they are stored: each a number, or a null
// double when left empty.
struct PayableNumbers {
    QVariant valor, vlrjuros, percjuros, multa, descontopgto;
};

struct LoadedPayable {
    int cod = 0;
    PayableTexts title;
    PayableSettlementTexts settlement;
};

// Keeping payable titles by hand: the lookups behind the entry fields, and
// inserting, changing and deleting a title, each with its audit row, each in
// one transaction.
class PayableEntry {
public:
    explicit PayableEntry(Tdm& dm) : dm_(dm) {}

    static const QString kRequired; // the message of a save without them
    // The pay-by items of the settlement panel; the stored code is the first
    // character.
    static const QStringList& payByItems();
    // The item of a stored code; empty for any other value.
    static QString payByItem(const QString& code);

    // Every payment kind as "CODE - DESCRIPTION", in the table's order.
    QStringList kindTexts();
    // The refusal of a filled "Tipo Documento" that is none of the kinds
    // (PaymentKinds::exists), naming the field; empty when it is one, or
    // when the box is empty (the save's own refusal speaks then).
    FieldRefusal kindRefusal(const QString& kindText);
    // Descriptions of every bank and cash account, in the table's order.
    QStringList accountDescriptions();

    // The supplier's name; nothing when the code is not a whole number (no
    // query is run then) or no supplier has it.
    std::optional<QString> supplierName(const QString& codeText);
    // Whether the supplier already has a title with that document number.
    bool documentExists(const QString& supplierText, const QString& doc);
    // The key of a stored title holding that cheque; nothing when the bank,
    // account or cheque number is not a whole number.
    std::optional<int> chequeTitle(const QString& banco, const QString& ag,
                                   const QString& contaCorrente, const QString& cheque);

    // The caption of the entry note's series beside "Documento".
    static const QString kSeriesField;
    // The series the supplier (a code as typed) holds the entry note in that
    // `doc` names (PayableTitles::noteOf), as "Série" lists them; none when
    // the code is no whole number or the supplier holds no such note. A
    // cancelled note's is marked (HeldSeries::texts).
    QStringList noteSeries(const QString& supplierText, const QString& doc);
    // The refusal of a title whose supplier holds the note its number names
    // in more than one series while "Série" names none of them (the title
    // goes to the series the clerk chooses, never to one in silence), or
    // whose note is cancelled ("Série" where there was a choice, else
    // "Documento"): a title of `cod` (0 for a new one) keeps the cancelled
    // note it is tied to already. Empty otherwise.
    FieldRefusal noteRefusal(const PayableTexts& typed, int cod = 0);

    // Whether the fields a save needs are filled (issue date, supplier, due
    // date, value).
    static bool hasRequired(const PayableTexts& typed);
    // What a save refuses of the typed fields, before anything is read for
    // the row, the first one in the panel's order, by its caption: the
    // supplier, issue and due date and value, refused with kRequired; for a
    // new title also the other fields the table requires (document, kind:
    // "Preencha o campo Documento"; a change may empty them); a supplier, bank, account or cheque
    // that is no whole number, a date that is none or a due date before the
    // issue date, "Valor R$" not an amount above zero up to 999.999.999,99,
    // "Juros R$" and "Desconto R$" not an amount of 0,00 up to it when
    // filled (at most two decimals, as every money field), "Juros %" and
    // "Multa %" not a percentage of 0 to 100 when filled. Empty when all read.
    static FieldRefusal refusal(const PayableTexts& typed, bool newTitle = false);
    // The title's number fields, read as the clerk's numbers are: a field
    // that holds none throws the conversion error that names it.
    static PayableNumbers numbers(const PayableTexts& typed);
    // Inserts a new title and returns its key, tied to the supplier's entry
    // note its number names, of the series chosen where the supplier holds
    // that number in several. Throws on any failure (a refusal as AppError
    // with its message, a kind that is none too); nothing is stored then.
    int insert(const PayableTexts& typed);
    // Stores the panel over the title `cod` (its audit row first), tied as
    // a new title is; refused as the insert is.
    void update(int cod, const PayableTexts& typed);
    // Deletes the title, open or paid (its ledger rows stay).
    void remove(int cod, const PayableTexts& shown, const QString& motive);

    // The title `cod` as the panels show it; nothing when it is gone.
    std::optional<LoadedPayable> load(int cod);

private:
    // The series the title is tied to (null: no note), or the refusal;
    // `keeps` as FiscalNotes::seriesChosen takes it.
    QVariant noteSeriesOf(const PayableTexts& typed, const QVariant& fornecedor,
                          const std::optional<QString>& keeps = std::nullopt);
    // The series title `cod` is tied to, when it is tied and still of the
    // note of that supplier that `doc` names.
    std::optional<QString> tiedSeries(int cod, int fornecedor, const QString& doc);

    Tdm& dm_;
};

} // namespace qv
