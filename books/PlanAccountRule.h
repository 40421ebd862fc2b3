#pragma once
#include <QString>
#include <QStringList>

namespace qv {

class Tdm;

// How a chart-of-accounts entry is chosen in a combo box: the combo lists
// every account's `chave` (formatted code and description), the text left in
// it must be a `chave` of the chart, and only accounts whose code has the
// full eight characters take postings. What is stored is the account's
// `codigo`. Receivables and payables share the rule.
class PlanAccountRule {
public:
    enum class Check { Accepted, NotFound, NotPosting };
    static constexpr int PostingCodeLength = 8;

    explicit PlanAccountRule(Tdm& dm) : dm_(dm) {}

    // The combo items: every `chave`, in the order of the codes.
    QStringList keys();
    // Leaving a combo that holds `chave` (an empty combo is the caller's case).
    Check check(const QString& chave);
    // "Conta não Cadastrada" or "Conta inválida. Escolha outra conta";
    // empty for an accepted entry.
    static QString message(Check check);
    // The code stored for a combo text; empty when the text names no account.
    QString codeOf(const QString& chave);
    // The text a combo shows for a stored code; empty when no account has it.
    QString keyOf(const QString& code);

private:
    Tdm& dm_;
};

} // namespace qv
