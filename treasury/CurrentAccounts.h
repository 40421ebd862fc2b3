#pragma once
#include "routines/AmountBounds.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace qv {

class Tdm;

// The record page of an account as the operator sees it: every column as
// its text, and the opening balance of the year shown.
struct AccountTexts {
    QString conta;
    QString descricao;
    QString carteira;
    QString N_Numero;
    QString convenio;
    QString banco;
    QString agencia;
    QString agenciad;
    QString contacorrente;
    QString contacorrented;
    QString AgenciaCC;
    QString agenciaccd;
    QString pathretorno;
    QString contacontabil;
    QString SaldoAnt; // the year's opening balance, in the money picture
};

// One year of an account as its grid shows it, month by month: the credits,
// the debits and the balance at the month's end, all in the money picture. A year
// without a row shows 0,00 everywhere; a year with a row but no opening
// balance yet shows the opening empty.
struct YearBalances {
    QString SaldoAnt;
    std::array<QString, 12> entradas;
    std::array<QString, 12> saidas;
    std::array<QString, 12> saldos;
};

// A typed opening that no longer matches December of the year before, whose
// balance just moved: the clerk says whether the new balance replaces it.
struct OpeningToConfirm {
    QString conta;
    int ano = 0;          // the year whose opening it is
    double typed = 0.0;   // the opening stored
    double closing = 0.0; // December's balance of the year before, now
};

// "Iniciar Exercicio" on the year shown, before it is confirmed: the year it
// closes and the one it opens, the months of that year the start processes
// first, and what the clerk is told.
struct YearStart {
    int closes = 0;
    int opens = 0;
    QList<int> unprocessed; // months never processed
    QList<int> changed;     // months whose movements changed since processed
    QString refusal;        // not empty: the year has not ended, nothing is asked
    QString question;       // the confirmation, naming both years and the months
};

// The registry of the shop's tills and bank accounts with their year rows:
// creating, changing and deleting an account (each with its audit row in one
// transaction), the year shown (looking writes nothing), and the start of a
// new accounting year, which only a year that has ended by the shop's clock
// takes.
class CurrentAccounts {
public:
    enum class Outcome { Saved, Duplicate };

    explicit CurrentAccounts(Tdm& dm) : dm_(dm) {}

    // "Jan", "Fev" .. "Dez": the month part of the grid's edit names.
    static const QStringList& monthParts();
    static QString duplicateMessage() { return QStringLiteral("Conta Corrente já Cadastrada"); }
    // The captions of the record page's two required fields.
    static QString accountField() { return QStringLiteral("Conta"); }
    static QString descriptionField() { return QStringLiteral("Descrição"); }
    // The first required field of the record page left blank, named by its
    // caption ("Preencha o campo Conta"); empty when both are filled.
    static FieldRefusal refusal(const AccountTexts& typed);
    static QString selectMessage() { return QStringLiteral("Selecione uma Conta"); }

    // Opens the shared accounts dataset on every account, the first one
    // current; then positions it on `conta` when given and registered.
    void open(const QString& conta = QString());
    // The account the shared dataset stands on (empty texts when none).
    AccountTexts current();
    bool exists(const QString& conta);

    // The year row of the account; `ano` is the year as typed.
    YearBalances yearBalances(const QString& conta, const QString& ano);

    // A new account, its year row when an opening balance is typed, and the
    // audit row. A required field left blank or a number field that holds
    // no number throws, and nothing is written.
    Outcome insert(const AccountTexts& typed, const QString& ano);
    // Stores the account's columns (empty number fields as 0; a blank
    // description throws, writing nothing) and, when
    // typed, the year's opening balance (a year without a row gets one for
    // a figure other than 0).
    void change(const AccountTexts& typed, const QString& ano);
    // Deletes the account; its movements and year rows stay.
    void remove(const AccountTexts& shown);

    // What "Iniciar Exercicio" on `ano` would do; a year that has not ended
    // by the shop's clock is refused, and so is one whose own opening the
    // account still has to take from the year before (as the monthly
    // processing stops on it).
    YearStart yearStart(const QString& conta, const QString& ano);
    // "Iniciar Exercicio": carries the year's December balance into the next
    // year's opening (its months already processed stay), with its audit
    // row; the months of the year not processed, or changed since, are
    // processed first, in order (the account's own), so that December's
    // balance is the year's real one.
    // A year that has not ended, or whose own opening the account has yet
    // to take, throws and writes nothing. A next year
    // whose opening was typed keeps it: when it differs from December it is
    // returned for the clerk, and nothing is carried. The later years whose
    // opening was carried follow; a typed one that now differs is returned
    // for the clerk. One transaction.
    struct Carry {
        double december = 0.0;
        QList<OpeningToConfirm> toConfirm;
    };
    Carry startNextYear(const QString& conta, const QString& ano);
    // After the months of `year` changed, the account's next years follow:
    // each opening that was carried takes the new balance of the year before
    // (with the audit row of the start of a year), until one is typed, which
    // is returned when it differs and `closingBefore` (December's balance
    // before the change; none: it moved) shows that the balance moved. It
    // stops at the last year that has ended on the shop's clock.
    // Joins the caller's transaction.
    QList<OpeningToConfirm> followClosing(const QString& conta, int year,
                                          std::optional<double> closingBefore = std::nullopt);
    // The clerk's Yes to a typed opening: the balance of the year before
    // replaces it, and the years after follow. One transaction.
    QList<OpeningToConfirm> replaceTypedOpening(const OpeningToConfirm& opening);

    // `currentYear`: the shop's year now.
    static QString yearNotEndedMessage(int year, int currentYear);
    // `year` has no opening yet in `conta`, whose books reach before it: it
    // is started first.
    static QString yearOpeningMissingMessage(const QString& conta, int year);
    static QString typedOpeningQuestion(const OpeningToConfirm& opening);
    // What the confirmation says of the months processed first; empty when
    // none is.
    static QString monthsBehindText(const QString& conta, int year, const QList<int>& unprocessed,
                                    const QList<int>& changed);

private:
    // yearOpeningMissingMessage when the account's `year` still waits for
    // its opening, else empty; a locking read in the caller's transaction.
    QString openingMissingRefusal(const QString& conta, int year);
    Tdm& dm_;
};

} // namespace qv
