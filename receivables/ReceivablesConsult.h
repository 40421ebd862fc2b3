#pragma once
#include <QDate>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <vector>

namespace qv {

class Query;
class Tdm;

// The options of the consult page.
enum class ConsultMode {
    Overdue,   // "V&encidas": open titles due before the base date
    ToFallDue, // "À Ve&ncer": open titles due on or after it
    Open,      // "Em Aberto"
    Paid,      // "Pagos"
    General,   // "&Geral"
};

// The consult page's fields as typed (dates as their mask texts).
struct ConsultFilters {
    ConsultMode mode = ConsultMode::General;
    QString issueStart, issueEnd; // "Emissão"
    QString dueStart, dueEnd;     // "Vencimento"
    QString payStart, payEnd;     // "Pagamento"
    QString client;               // code typed
    QString clientLabel;          // the name the lookup showed
    QString kind;                 // "CODE - DESCRIPTION" or typed text
    QString document;
    QString nossoNumero;
    QString value;
    QString base;          // "Data Base"
    bool byClient = false; // "Quebrar por Cliente"
};

// One statement as lines with named parameters and their values.
struct BoundStatement {
    QStringList lines;
    QVariantMap values;
    QString text() const { return lines.join(QLatin1Char('\n')); }
};

// How the sums of a row become the texts of the total labels.
enum class TotalsRule {
    PositiveOrEmpty, // each sum into its label when above 0, else the label stays empty
    PositiveOrZero,  // the same, but "0.00" when not above 0
    AllFormatted,    // overdue, to fall due and their sum, zero included
    OpenParts,       // overdue and to fall due, each when above 0, with their sum
};

// What one consult runs: the row of accepted filter combinations that the
// mode and the filled filters select, as statements with bound values.
struct ConsultPlan {
    QString refusal; // a message instead of any statement
    QString row;     // "rb1 EV", "geral C", "geral doc"; empty: no row
    bool closeList = false;
    bool charges = false; // overdue charges computed up to the base date
    std::optional<int> chargesClient;
    QDate base;
    std::vector<std::pair<QString, BoundStatement>> sums; // label, sum
    TotalsRule rule = TotalsRule::PositiveOrEmpty;
    std::optional<BoundStatement> list;
    QString order; // the list's order line
};

// The receivables consult: a query builder over the fixed table of accepted
// combinations. Every consult clears the overdue charges first; the list
// goes into the shared `DocReceberGeral`, the sums through `TotalDocReceber`.
class ReceivablesConsult {
public:
    explicit ReceivablesConsult(Tdm& dm) : dm_(dm) {}

    static ConsultPlan plan(const ConsultFilters& filters);

    struct Result {
        QString refusal;               // shown instead; nothing ran
        bool listed = false;           // the list was replaced or closed
        QMap<QString, QString> totals; // the five labels by name
    };
    Result run(const ConsultFilters& filters);

    // After a new title is saved the list shows it when it falls due before
    // the base date, and is empty otherwise.
    void listInsertedTitle(int cod, const QString& base);
    // The list holds the one title `cod` (the stored holder of a cheque).
    void listTitle(int cod);

    // "lbvencidos", "lbvencer", "lbaberto", "lbliquidados", "lbtotal".
    static const QStringList& totalLabels();
    static BoundStatement listStatement();

private:
    static void applyTo(Query& q, const BoundStatement& s);
    Tdm& dm_;
};

} // namespace qv
