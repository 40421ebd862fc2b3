#pragma once
#include "routines/AmountBounds.h"

#include <QString>
#include <optional>
#include <vector>

namespace qv {

class Tdm;

// The business steps of the users registry, over the shared dataset
// `dm.usuarios` that the window edits.
class UserAccounts {
public:
    // One access-level field of the registry.
    struct LevelField {
        QString group;       // "Acessos do Cadastros", "Acessos do Financeiro", "Relatórios"
        QString caption;     // "Cadastros"
        QString column;      // `usuarios` column
        QString accepted;    // levels accepted on leaving the field
        QString highlighted; // legend entries lit while the field has the focus
    };

    static const std::vector<LevelField>& levelFields();
    static const LevelField* levelField(const QString& column);

    // The value a level field stores when left: '0' for empty text, the text
    // when accepted for the column, nothing when refused.
    static std::optional<QString> levelOnExit(const QString& column, const QString& text);

    // The captions of the name and password fields, which the refusals name.
    static const QString kNameField;     // "Nome do Usuário"
    static const QString kPasswordField; // "Senha"
    // What a save of a new user refuses before the row is posted: a blank
    // name, then an empty password ("Preencha o campo Senha"); the table
    // keeps no user without them. A change edits neither, and passes.
    static FieldRefusal refusal(const QString& name, const QString& password, bool inserting);

    explicit UserAccounts(Tdm& dm) : dm_(dm) {}

    // Opens the users ordered by name.
    void open();
    // Posts the current row, clears `senhaUsuario` when the row has no
    // e-mail, and writes the audit row ('I' for a new user, else 'A'), all in
    // one transaction. When a step after the post fails, nothing is kept and
    // the users are read again.
    void save(bool inserting);
    // Writes the audit row of the deletion, deletes the current row and
    // reopens the users.
    void remove(const QString& shownName);

private:
    Tdm& dm_;
};

} // namespace qv
