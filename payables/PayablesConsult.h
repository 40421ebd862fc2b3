#pragma once
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace qv {

class Query;
class Tdm;

// The options of the payables consult page.
enum class PayablesMode {
    Overdue,   // "V&encidas"
    ToFallDue, // "À Ve&ncer"
    Open,      // "Em Aberto"
    General,   // "&Geral"
};

// The consult page's filters as typed (dates as their mask texts).
struct PayablesFilters {
    PayablesMode mode = PayablesMode::General;
    QString issueStart, issueEnd; // "Emissão"
    QString dueStart, dueEnd;     // "Vencimento"
    QString payStart, payEnd;     // "Pagamento"
    QString supplier;             // code typed
    QString supplierLabel;        // the name the lookup showed
    QString plan;                 // "Conta Gerencial", a code prefix
    QString kind;                 // "CODE - DESCRIPTION" or typed text
    QString document;             // start of the number
    QString value;                // "Vlr. Doc." as typed
    QString authorization;        // "S" or "N"
    bool vale = false;
};

// One statement: its lines and the values of its "?" in order.
struct PayablesStatement {
    QStringList lines;
    QVariantList values;
    QString text() const { return lines.join(QLatin1Char(' ')); }
};

// How the sums of a row become the texts of the total labels.
enum class PayablesTotals {
    Labels,       // each sum into its label when above 0, else empty
    OverdueClose, // the sum into "lbvencidos" and "lbaberto" when above 0
    DueClose,     // the sum into "lbvencer" and "lbaberto" when above 0
    OverdueOwn,   // "lbvencidos" the sum or "0.00"; then the overdue closing
    DueOwn,       // "lbvencer" and "lbaberto" the sum or "0.00"
    OpenOwn,      // overdue, not yet due and their sum, zero formatted
    OpenParts,    // overdue and not yet due, each when above 0, with their sum
};

// What one consult runs: the first row of the fixed table of accepted
// filter combinations that the mode and the filled filters match.
struct PayablesPlan {
    QString refusal;       // a message instead of any statement
    QString row;           // "rb1 4", "geral 18"; empty when no row matches
    bool ownSteps = false; // the unfiltered rows: fields cleared, charges recomputed
    bool overdueCharges = false;
    bool dueCharges = false;
    std::vector<std::pair<QString, PayablesStatement>> sums; // label, sum
    PayablesTotals totals = PayablesTotals::Labels;
    PayablesStatement list;
    QString order;
};

// The payables consult: the list goes into the shared `DocPagarGeral`, the
// sums through `TotalDocPagar`. Every filter value is bound.
class PayablesConsult {
public:
    explicit PayablesConsult(Tdm& dm) : dm_(dm) {}

    static PayablesPlan plan(const PayablesFilters& filters);
    // Why a consult whose filters no row of the table takes lists nothing:
    // the general option with no filter at all names the filters that list
    // alone, or the end of a period whose start alone shows a date; any
    // other combination is said to have no consult.
    static QString unmatchedNotice(const PayablesFilters& filters);

    struct Result {
        QString refusal;
        bool ran = false;              // a row matched and its statements ran
        QString notice;                // why nothing ran, when no row matched
        bool clearFields = false;      // the unfiltered rows empty the filters first
        QMap<QString, QString> totals; // the five labels by name
    };
    Result run(const PayablesFilters& filters);

    // "lbvencidos", "lbvencer", "lbaberto", "lbliquidados", "lbtotal".
    static const QStringList& totalLabels();
    // The select lines of the list.
    static QStringList selectLines();
    // Closes `q` and opens it on the statement, its values bound.
    static void open(Query& q, const PayablesStatement& statement);

private:
    Tdm& dm_;
};

} // namespace qv
