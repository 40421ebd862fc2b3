#pragma once
#include "routines/AmountBounds.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace qv {

class Tdm;

// The entry panel of a receivable title as the operator sees it: every
// field as its text (dates as "dd/mm/yyyy" or the blank mask, amounts as
// "#,##0.00", the kind as "CODE - DESCRIPTION").
struct TitleTexts {
    QString cliente;
    QString clienteNome;
    QString doc;
    QString nf;
    // The series of the client's exit note the title is of, as "Série"
    // shows it (seriesText); empty when none is chosen.
    QString nfserie;
    QString tipo;
    QString emissao;
    QString vencto;
    QString valor;
    QString liquido;
    QString localcob;
    QString nossoNumero;
    QString banco;
    QString ag;
    QString contaCorrente;
    QString cheque;
    QString obs;
};

// The settlement panel as loaded from a title.
struct SettlementTexts {
    QString conta;      // account description
    QString planoconta; // chart-of-accounts key
    QString pgto;
    QString juros;
    QString multa;
    QString planojuros;
    QString desconto;
    QString valorpago;
};

struct LoadedTitle {
    int cod = 0;
    TitleTexts title;
    SettlementTexts settlement;
};

// Keeping receivable titles by hand: lookups behind the entry fields, and
// inserting, changing and deleting a title, each with its audit row, each
// in one transaction.
class ReceivableEntry {
public:
    explicit ReceivableEntry(Tdm& dm) : dm_(dm) {}

    // Every payment kind as "CODE - DESCRIPTION", sorted.
    QStringList kindTexts();
    // Whether a kind box's text is one of the kinds (PaymentKinds::exists).
    bool kindExists(const QString& kindText);
    // The collection place a kind proposes: the company's bank account for
    // bank slips, else nothing.
    QString collectionPlace(const QString& kindText);
    // Descriptions of every bank and cash account, in the table's order.
    QStringList accountDescriptions();

    // The client's name; nothing when the code is not a whole number (no
    // query is run then) or no client has it.
    std::optional<QString> clientName(const QString& codeText);
    // A client code typed by the operator, when it is a whole number.
    static std::optional<int> clientCode(const QString& codeText);
    // Whether the client already has a title with that document number.
    // False when the client code is not a whole number.
    bool documentExists(const QString& clientText, const QString& doc);
    // The key of a stored title holding that cheque (any client, open or
    // settled). Nothing when the bank or cheque number is not a whole number.
    std::optional<int> chequeTitle(const QString& banco, const QString& ag,
                                   const QString& contaCorrente, const QString& cheque);

    static const QString kRequired; // the message of a save without due date or value

    // The caption of the exit note's series beside "Nota Fiscal", and how
    // it shows a series: a note without one as kNoSeries.
    static const QString kSeriesField;
    static const QString kNoSeries;
    static QString seriesText(const QString& serie);
    // The series the client (a code as typed) holds the exit note in that
    // `nf` names, as "Série" lists them; none when the code is no whole
    // number or the client holds no such note. A cancelled note's is marked
    // (HeldSeries::texts).
    QStringList noteSeries(const QString& clientText, const QString& nf);
    // The refusal of a title whose client holds the note its number names
    // in more than one series while "Série" names none of them (the title
    // goes to the series the clerk chooses, never to one in silence), or
    // whose note is cancelled ("Série" where there was a choice, else
    // "Nota Fiscal"): a title of `cod` (0 for a new one) keeps the
    // cancelled note it is tied to already. Empty otherwise.
    FieldRefusal noteRefusal(const TitleTexts& typed, int cod = 0);

    // What a save refuses of the typed fields, before anything is read for
    // the row, the first one in the panel's order, by its caption: for a
    // new title the fields the table requires (client, document, kind,
    // emission: "Preencha o campo Tipo"; the due date with kRequired); a
    // client, bank or cheque that is no whole number, a date that is none
    // or a due date before the emission, "Valor R$" not an amount above
    // zero up to 999.999.999,99, "Liquido R$" not an amount of 0,00 up to
    // it when filled (at most two decimals, as every money field). Empty
    // when all read.
    static FieldRefusal refusal(const TitleTexts& typed, bool newTitle = false);
    // The net amount a new title stores: "Liquido R$" as typed, the value
    // when it is empty.
    static double netAmount(const TitleTexts& typed);
    // Inserts a new title from the panel and returns its key (the key its own
    // insert got), tied to the client's exit note its number names, of the
    // series chosen where the client holds that number in several. Throws
    // on any failure (a refusal as AppError with its message); nothing is
    // stored then.
    int insert(const TitleTexts& typed);
    // Stores the panel over the title `cod`, tied as a new title is.
    void update(int cod, const TitleTexts& typed);
    // Deletes the title (open or settled; its cash-book rows stay). The
    // title of a grouped bank slip, open, gives its sales back the titles it
    // took the place of (GroupedSlips). What the clerk is told then of the
    // slip's sales; empty for any other title.
    QString remove(int cod, const TitleTexts& shown, const QString& motive);

    // The title `cod` as the panels show it; nothing when it is gone.
    std::optional<LoadedTitle> load(int cod);

private:
    // The series the title is tied to (null: no note), or the refusal;
    // `keeps` as FiscalNotes::seriesChosen takes it.
    QVariant noteSeriesOf(const TitleTexts& typed, const QVariant& cliente,
                          const std::optional<QString>& keeps = std::nullopt);
    // The series title `cod` is tied to, when it is tied and still of the
    // note of that client that `nf` names.
    std::optional<QString> tiedSeries(int cod, int cliente, const QString& nf);

    Tdm& dm_;
};

} // namespace qv
