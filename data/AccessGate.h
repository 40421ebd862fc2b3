#pragma once
#include <QChar>
#include <QString>

namespace qv {

class Tdm;

// How a menu entry or toolbar button checks the logged-in user's level in
// the area column it names.
enum class GateKind {
    None,       // always opens
    NonZero,    // any level but '0'
    Five,       // level '5'
    FiveSilent, // level '5'; a refusal says nothing
    FiveOrTwo,  // level '5' or '2'
};

struct GateRule {
    GateKind kind = GateKind::None;
    QString column;           // the area column of `usuarios`
    bool reloadUsers = false; // read the users afresh instead of the rows loaded last
    bool salesperson = false; // the user must also be a registered salesperson
};

enum class GateOutcome { Allowed, Refused, RefusedSilently, NotSalesperson };

// The access check of the menu, the toolbar and the keys F2 to F8, over the
// shared dataset `usuarios`.
class AccessGate {
public:
    explicit AccessGate(Tdm& dm) : dm_(dm) {}

    // The user's level in `column`: its one character, '0' when the user is
    // not found or the column is NULL or empty. `reload` closes and reopens
    // the users; otherwise the rows loaded last are used.
    QChar level(const QString& userName, const QString& column, bool reload);
    // Whether a salesperson has this nickname (`fornecedores.apelido`).
    bool isSalesperson(const QString& userName);

    GateOutcome check(const GateRule& rule, const QString& userName);
    static bool passes(GateKind kind, QChar level);

private:
    Tdm& dm_;
};

} // namespace qv
