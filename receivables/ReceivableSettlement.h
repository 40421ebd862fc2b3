#pragma once
#include "platform/core/AppError.h"

#include <QDate>
#include <QString>
#include <optional>

namespace qv {

class Tdm;

// A failure inside the split of a partial payment; the whole confirmation
// is undone. Its text is the message shown.
class SplitError : public AppError {
public:
    SplitError();
};

// Settling a receivable title by hand, in full or in part (a new title for
// the rest), and cancelling a settlement. Each command is one transaction
// that changes the title only when it is still in the state the operator
// saw, so two windows never settle (or cancel) one title twice.
class ReceivableSettlement {
public:
    // The settlement panel as typed (amounts and dates as their texts).
    struct Input {
        int cod = 0;
        QString cliente;
        QString clienteNome;
        QString doc;
        QString nossoNumero;
        QString conta;      // account description
        QString planoconta; // chart-of-accounts key
        QString pgto;
        QString valorpago;
        QString liquido;
        QString juros;
        QString multa;
        QString planojuros;
        QString desconto;
        QString docorigem;
        bool split = false; // a partial payment leaves a new title for the rest
    };

    struct CancelInput {
        int cod = 0;
        QString cliente;
        QString clienteNome;
        QString doc;
        QString nossoNumero;
        QString conta;
        QString planoconta;
        QString pgto;
        QString valorpago;
        QString docorigem;
        QString motive;
    };

    enum class Outcome {
        Done,
        MissingFields,    // account, plan, payment date or amount paid empty
        UnknownAccount,   // the account description names no account
        ChangedElsewhere, // settled or cancelled meanwhile by someone else
        NotAllowed,       // cancelling needs full access to receivables
        InvalidAmount,    // an amount paid of zero or less
    };
    struct Result {
        Outcome outcome = Outcome::Done;
        QString newDoc; // number of the title split off, when one was made
    };

    // What the panel proposes when it opens on an open title.
    struct Proposal {
        QString conta;      // the company's bank account, by description
        QString planoconta; // the client's default plan account, by key
        QString charges;    // interest and fine up to `payment`, empty when none
    };

    explicit ReceivableSettlement(Tdm& dm) : dm_(dm) {}

    Proposal propose(const QString& clientText, const QString& liquidoText, const QDate& due,
                     const QDate& payment);
    // Interest and fine of a net amount `days` late, as the field shows them;
    // empty when there are none.
    QString chargesText(const QString& liquidoText, const QDate& due, const QDate& payment);
    // Whether the operator may cancel a settlement or settle on another day.
    bool hasFullAccess(const QString& userName);
    // The code of the account "Conta Corrente" names, by its description or
    // its code.
    std::optional<QString> accountCode(const QString& typed);

    static bool isPartial(const Input& in);
    static QString remainderObs(const QString& doc, const QString& liquidoText);

    // Throws on a field that holds no number (nothing written), SplitError
    // when the split fails, and database errors; all undo the whole command.
    Result settle(const Input& in);
    Result cancel(const CancelInput& in, const QString& userName);

private:
    Result cancelOnce(const CancelInput& in, const QString& userName);
    Tdm& dm_;
};

} // namespace qv
