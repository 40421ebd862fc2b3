#pragma once
#include "payables/PayableEntry.h"
#include "platform/core/AppError.h"

#include <QString>

namespace qv {

class Tdm;

// A failure while creating the title for the rest of a partial payment; the
// whole confirmation is undone. Its text is the message shown.
class RemainderError : public AppError {
public:
    RemainderError();
};

// Paying a payable title, in full or in part (a new open title for the
// rest), and cancelling a payment. Each command is one transaction that
// changes the title only while it is in the state the operator saw.
class PayableSettlement {
public:
    static const QString kMissingFields;
    static const QString kUnknownAccount;
    static const QString kChangedElsewhere;
    static const QString kInvalidAmount;

    // The entry panel (for the remainder title) and the settlement panel.
    struct Input {
        int cod = 0;
        PayableTexts title;
        PayableSettlementTexts settlement;
        bool remainder = false; // "Pagamento por Conta" answered Yes
    };
    struct CancelInput {
        int cod = 0;
        PayableTexts title;
        PayableSettlementTexts settlement;
        QString motive;
    };

    enum class Outcome {
        Done,
        MissingFields,
        UnknownAccount,
        ChangedElsewhere,
        InvalidAmount, // an amount paid of zero or less
    };
    struct Result {
        Outcome outcome = Outcome::Done;
        QString newDoc; // number of the remainder title, when one was made
    };

    explicit PayableSettlement(Tdm& dm) : dm_(dm) {}

    // The message of an outcome other than Done.
    static QString message(Outcome outcome);
    // Whether the amount paid leaves part of the face value owed.
    static bool isPartial(const Input& in);
    // Interest and discount fields applied to the amount paid shown.
    static QString withInterest(const QString& paidText, const QString& interestText);
    static QString withDiscount(const QString& paidText, const QString& discountText);

    // Throws on a field that holds no number (nothing written),
    // RemainderError when the remainder title fails, and database errors;
    // all undo the whole command.
    Result settle(const Input& in);
    Result cancel(const CancelInput& in);

private:
    Result cancelOnce(const CancelInput& in);
    Tdm& dm_;
};

} // namespace qv
