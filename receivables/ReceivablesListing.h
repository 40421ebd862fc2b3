#pragma once
#include <QDate>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QVariantList>
#include <optional>
#include <vector>

namespace qv {

class Query;
class Tdm;

// The receivables listing: an option (overdue, to fall due, open, general)
// and the filled filters pick the first matching row of a fixed table of
// accepted combinations, whose filter and order lines build the listing
// query. A combination no row holds builds nothing.
class ReceivablesListing {
public:
    enum class Option { Vencidas, AVencer, EmAberto, Geral };
    enum class Filter { Client, Kind, Due, Issue, Payment };
    // How a row judges the client: by the typed code, or by the looked-up
    // name (the rows marked so accept a code whose name was not found).
    enum class ClientTest { Present, Absent, PresentByName, AbsentByName };

    struct Rule {
        int number;
        Option option;
        bool issue;
        bool due;
        bool payment;
        ClientTest client;
        bool kind;
        std::vector<Filter> lines;
        const char* order; // "D.vencto", "D.emissao" or "D.pgto"
    };

    // What the operator filled in.
    struct Filters {
        std::optional<std::pair<QDate, QDate>> issue;
        std::optional<std::pair<QDate, QDate>> due;
        std::optional<std::pair<QDate, QDate>> payment;
        QString clientCode; // as typed
        QString clientName; // the name shown for it (empty when not found)
        QString kind;       // combo text; its first two characters are the code
    };

    struct Statement {
        QStringList lines;
        QVariantList values;
    };

    static const std::vector<Rule>& rules();
    static const Rule* match(Option option, const Filters& filters);
    // The listing query of a rule, every value bound. Nothing when the
    // client code the rule uses is not a whole number.
    static std::optional<Statement> statement(Option option, const Rule& rule,
                                              const Filters& filters);
    // The whole listing an option loads when it is chosen.
    static Statement optionStatement(Option option);

    explicit ReceivablesListing(Tdm& dm) : dm_(dm) {}

    // Choosing an option: its charges are written first (counted to the
    // workstation's `today`), then its whole listing is loaded into
    // `DocReceberGeral`. "Geral" does nothing.
    void loadOption(Option option, const QDate& today);
    // "&Ok": replaces the listing when a rule applies. Returns the rule's
    // number, 0 when none applied. Throws AppError for a client code that is
    // not a number.
    int apply(Option option, const Filters& filters);
    // The observation of every listed title, by `cod`, in one query.
    QHash<int, QString> observations(const QList<int>& cods);

private:
    Tdm& dm_;
};

} // namespace qv
