#pragma once
#include <QString>
#include <QStringList>
#include <array>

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

// The registry of the shop's tills and bank accounts with their year rows:
// creating, changing and deleting an account (each with its audit row in one
// transaction), the year shown and created when missing, and the start of a
// new accounting year.
class CurrentAccounts {
public:
    enum class Outcome { Saved, Duplicate };

    explicit CurrentAccounts(Tdm& dm) : dm_(dm) {}

    // "Jan", "Fev" .. "Dez": the month part of the grid's edit names.
    static const QStringList& monthParts();
    static QString duplicateMessage() { return QStringLiteral("Conta Corrente já Cadastrada"); }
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
    // audit row. A number field that holds no number throws, and nothing is
    // written.
    Outcome insert(const AccountTexts& typed, const QString& ano);
    // Stores the account's columns (empty number fields as 0) and, when
    // typed, the opening balance of a year that has a row.
    void change(const AccountTexts& typed, const QString& ano);
    // Deletes the account; its movements and year rows stay.
    void remove(const AccountTexts& shown);

    // Creates the year's row when the account has none, its opening empty
    // until typed or carried; true when it did.
    bool openYear(const QString& conta, const QString& ano);
    // Carries the year's December balance into the next year's opening (its
    // months already processed stay), with its audit row; returns the
    // balance carried.
    double startNextYear(const QString& conta, const QString& ano);

private:
    Tdm& dm_;
};

} // namespace qv
