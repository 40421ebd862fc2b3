#pragma once
#include "treasury/ChequeLabels.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace qv {

class Tdm;

// The record panel of the cash book as the operator sees it: every field as
// its text (the date "dd/mm/yyyy" or the blank mask, the amount as typed,
// the plan account as its key, the seller as its trade name).
struct CashEntryTexts {
    QString conta;
    QString data;
    QString doc;
    // `doc` is the number the window proposed from the moment: a new entry
    // gives it, or the next free second when another document took it
    // meanwhile (GeneratedNumbers).
    bool docProposed = false;
    QString docorigem;
    QString historico;
    QString planoconta;
    QString vendedor;
    bool entrada = true; // "Entrada" (money in) or "Saida"
    QString valor;
    QString contrapartida; // the counter account of a new entry (a transfer)
};

struct LoadedCashEntry {
    int codigo = 0;
    QString contaNome; // the account's name; empty when the code names none
    CashEntryTexts texts;
};

// The movements the cash book lists: a period, and optionally one account
// and a fragment of the history.
struct CashFilter {
    QDate start;
    QDate end;
    QString conta;
    QString historico;
};

// Keeping the cash and bank book by hand: the lists behind the record
// panel, the filtered list of movements, and entering (with an optional
// counter-entry on a second account), changing and deleting a movement,
// each with its audit rows in one transaction.
class CashEntry {
public:
    // Why a save was refused before anything was written.
    enum class Outcome {
        Saved,
        UnknownAccount,        // "Conta não Cadastrada"
        InvalidDate,           // "Data Inválida!"
        PlanRefused,           // the chart's own message
        UnknownSeller,         // "Vendedor não Localizado!"
        DocumentRequired,      // a counter-entry without a document
        UnknownCounterAccount, // "Conta não Cadastrada"
        NotFound,              // the movement is gone: "Selecione um Registro"
        InvalidAmount,         // empty, no number, not above zero or too large
        DocumentTooLong,       // wider than its column: refused, never cut
        OriginDocumentTooLong,
        HistoryTooLong,
    };
    struct Result {
        Outcome outcome = Outcome::Saved;
        QString message; // empty when saved
        int codigo = 0;  // the key of the movement saved
        QString doc;     // its document, as written
    };

    explicit CashEntry(Tdm& dm) : dm_(dm) {}

    // Every history already written, once each.
    QStringList histories();
    // Trade names of the sellers (suppliers with a commission).
    QStringList sellers();
    // Whether a seller has that trade name.
    bool sellerExists(const QString& fantasia);

    // Opens the shared cash-book dataset on the filter's movements, in
    // listing order (date, credits before debits, document, key).
    void filter(const CashFilter& f);
    // The movement the shared dataset stands on. Its direction comes from
    // its amounts: a credit is money in, whatever its kind letter (the
    // payables' reversals are "E" rows with a credit).
    LoadedCashEntry load();

    // A new movement, its counter-entry when a counter account is given,
    // and an audit row for each. Throws on database errors; nothing is then
    // written.
    Result insert(const CashEntryTexts& typed);
    // Changes every typed column of the movement (its counter-entry, if
    // any, stays), with the audit row first. A money-in movement that is
    // not a plain credit keeps its kind letter while it stays money in.
    Result change(int codigo, const CashEntryTexts& typed);
    // Deletes the movement alone (its counter-entry stays) and writes the
    // audit row with the motive.
    void remove(int codigo, const CashEntryTexts& shown, const QString& motive);

    // The cheque of the amount and date shown; the payee, when asked for,
    // is the supplier of the first payable title (by issue date) holding
    // the document number.
    ChequeLabels cheque(const CashEntryTexts& shown, bool nominal);

private:
    Result refusal(const CashEntryTexts& typed, bool newEntry);
    Tdm& dm_;
};

} // namespace qv
