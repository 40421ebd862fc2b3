#pragma once
#include "routines/AmountBounds.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace qv {

class Query;
class Tdm;

// The five company settings kept by the parameters window: interest and fine
// on overdue receivables, the maximum discount, and the cash and bank
// current accounts (shown and chosen by their description).
class CompanyParameters {
public:
    // The settings as the window shows them.
    struct Texts {
        QString juros;      // "0.00" picture; empty when NULL
        QString multa;      // "0.00" picture; empty when NULL
        QString descMax;    // "0.00" picture; empty when NULL
        QString contaCaixa; // description of the account, empty when none has the code
        QString contaBanco;
    };

    enum class SaveOutcome { Saved, UnknownCashAccount, UnknownBankAccount };

    explicit CompanyParameters(Tdm& dm) : dm_(dm) {}

    // Reopens `parametros` and `ContasCorrente` and reads the settings.
    Texts load();
    // Descriptions of every current account, in the server's order.
    QStringList accountDescriptions();
    // The account a list's text names: its description or its code.
    std::optional<QString> accountCode(const QString& typed);

    // The captions of the three rates, which their refusals name.
    static const QString kInterestField, kFineField, kDiscountField;

    // What a save refuses of the typed rates, the first in the window's
    // order: a rate that is no number, or no percentage of 0 to 100. Empty
    // when all three read (an empty one reads as 0).
    static FieldRefusal refusal(const Texts& typed);

    // Stores the settings as typed, writes the audit row and reopens
    // `parametros`. Empty rate fields store 0, empty account fields an empty
    // code; an account description that names no account refuses the save
    // (nothing stored). A rate that refusal() refuses throws its message
    // and nothing is stored.
    SaveOutcome save(const Texts& typed);

    // "0.00" with the regional decimal separator.
    static QString formatRate(double value);

private:
    // The current accounts, opened when closed.
    Query& accounts();
    Tdm& dm_;
};

} // namespace qv
