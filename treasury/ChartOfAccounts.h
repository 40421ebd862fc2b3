#pragma once
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>

namespace qv {

class Tdm;

// One account of the chart (`planocontas`) as read; an empty amount reads 0.
struct PlanAccount {
    QString codigo;
    QString descricao;
    QString chave;
    double saldoant = 0.0;
    std::array<double, 12> cred{}; // cred1 .. cred12
    std::array<double, 12> deb{};  // deb1 .. deb12

    // The balance before month `month` (1 .. 12): the opening balance plus
    // the credits less the debits of the months before it.
    double openingOf(int month) const;
    // The balance after month `month`.
    double balanceAfter(int month) const;
};

// The chart of accounts: a five-level tree of codes of 1, 2, 3, 5 and 8
// digits, the parent of a code being its longest shorter level; only 8-digit
// accounts take postings. The account's display key (`chave`), the balance
// arithmetic every reader uses, and the registry's insert, change and
// delete, each in one transaction.
class ChartOfAccounts {
public:
    static constexpr int PostingLength = 8;
    static constexpr int KeyWidth = 60;
    static constexpr int DescriptionWidth = 50;

    // 1 to 5 for a code of 1, 2, 3, 5 or 8 characters; 0 otherwise.
    static int level(const QString& code);
    // The code one level up; empty for a 1-digit code or an invalid length.
    static QString parentOf(const QString& code);
    // The prefixes of 5, 3, 2 and 1 characters strictly shorter than the
    // code, longest first: the accounts a movement of the code rolls up into.
    static QStringList ancestorsOf(const QString& code);
    // The digits of a masked code field's text, in order.
    static QString digitsOf(const QString& maskText);
    // "1.1.1.01.001" + three blanks + description, cut to 60 characters.
    static QString chave(const QString& codigo, const QString& descricao);
    // The code as the mask shows it, without its empty groups: 11101 gives
    // "1.1.1.01".
    static QString formattedCode(const QString& code);
    // The SQL expression of the opening balance of `month` over the
    // columns of a `planocontas` row, with `alias.` before each column
    // (empty alias: none); empty columns count 0.
    static QString openingExpression(int month, const QString& alias = QString());

    enum class CodeCheck { Accepted, WrongLength, Duplicate, NoParent };
    static QString message(CodeCheck check);
    // Whether a code is in the chart.
    using Exists = std::function<bool(const QString& code)>;
    struct CodeVerdict {
        CodeCheck check = CodeCheck::Accepted;
        QString message; // empty when accepted
    };
    // What leaving the code field of a new account finds: a wrong length, a
    // 1-digit code already there, or a missing parent, whose message names
    // the highest account missing above the code, the one to create first
    // ("Conta Superior não Localizada. Cadastre primeiro a conta 1.1.1").
    static CodeVerdict checkCode(const QString& code, const Exists& exists);
    static QString removalRefused() { return QStringLiteral("Conta com Movimentação"); }

    explicit ChartOfAccounts(Tdm& dm) : dm_(dm) {}

    // The data module's chart, every account in code order.
    void open();
    bool exists(const QString& code);
    std::optional<PlanAccount> account(const QString& code);

    // The same against the chart in the database.
    CodeCheck checkCode(const QString& code);

    // A new account with its display key; throws (nothing written) when
    // the code breaks the tree or is taken or the description is empty.
    void insert(const QString& code, const QString& descricao);
    // A new description and display key; false when no account has the code.
    bool change(const QString& code, const QString& descricao);
    enum class RemoveOutcome { Removed, InUse };
    // Refuses an account with accounts below it or movements carrying its
    // code; the tree and the roll-up rest on both.
    RemoveOutcome remove(const QString& code);

private:
    Tdm& dm_;
};

} // namespace qv
