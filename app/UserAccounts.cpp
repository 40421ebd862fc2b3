/*
 * Applies the rules for editing the program's users and their access levels. The window edits the
 * current row of the shared dataset dm_.usuarios, which open() fills; save() and remove() act on
 * that row, so the dataset must be open first. Both write their audit row in the same transaction
 * as the change. The level table and its lookups are static and need no database.
 */
#include "app/UserAccounts.h"
#include "data/AuditRow.h"
#include "data/Tdm.h"
#include "platform/db/RetriedTransaction.h"
#include "platform/db/TransactionGuard.h"
#include "routines/FieldTexts.h"

namespace qv {

const QString UserAccounts::kNameField = QStringLiteral("Nome do Usuário");
const QString UserAccounts::kPasswordField = QStringLiteral("Senha");

FieldRefusal UserAccounts::refusal(const QString& name, const QString& password, bool inserting) {
    if (!inserting)
        return {};
    // Only the name is trimmed: three spaces count as no name, but as a password they are text.
    // The default result means nothing is refused.
    if (name.trimmed().isEmpty())
        return {kNameField, fields::fillIn(kNameField)};
    if (password.isEmpty())
        return {kPasswordField, fields::fillIn(kPasswordField)};
    return {};
}

const std::vector<UserAccounts::LevelField>& UserAccounts::levelFields() {
    auto s = [](const char* t) { return QString::fromUtf8(t); };
    // Built once, on the first call, and never changed, so the pointers levelField returns stay
    // valid. Caption and column can differ: "Ótica" is stored in `romaneio`. So can the last two
    // texts: `usuarios` accepts 0 to 5 but lights 0, 2 and 5.
    static const std::vector<LevelField> fields = {
        {s("Acessos do Cadastros"), s("Cadastros"), s("clientes"), s("012345"), s("012345")},
        {s("Acessos do Cadastros"), s("Ordem de Serviço"), s("fornecedores"), s("012345"),
         s("012345")},
        {s("Acessos do Cadastros"), s("Caixa"), s("conhecimentos"), s("012345"), s("012345")},
        {s("Acessos do Cadastros"), s("Usuários"), s("usuarios"), s("012345"), s("025")},
        {s("Acessos do Cadastros"), s("Parâmetros"), s("parametros"), s("025"), s("0125")},
        {s("Acessos do Cadastros"), s("Ótica"), s("romaneio"), s("012345"), s("012345")},
        {s("Acessos do Cadastros"), s("Vendas"), s("abastecimento"), s("05"), s("05")},
        {s("Acessos do Financeiro"), s("Contas à Receber"), s("contasreceber"), s("0123456"),
         s("0123456")},
        {s("Acessos do Financeiro"), s("Contas à Pagar"), s("contaspagar"), s("0123456"),
         s("0123456")},
        {s("Acessos do Financeiro"), s("Contas Correntes"), s("contascorrente"), s("05"), s("025")},
        {s("Acessos do Financeiro"), s("Plano de Contas"), s("planocontas"), s("05"), s("025")},
        {s("Acessos do Financeiro"), s("Fluxo Caixa"), s("financeiro"), s("012345"), s("012345")},
        {s("Relatórios"), s("Cadastrais"), s("relcadastrais"), s("05"), s("025")},
        {s("Relatórios"), s("Operacionais"), s("reloperacionais"), s("05"), s("025")},
        {s("Relatórios"), s("Financeiros"), s("relfinanceiro"), s("05"), s("025")},
    };
    return fields;
}

const UserAccounts::LevelField* UserAccounts::levelField(const QString& column) {
    for (const LevelField& f : levelFields())
        if (f.column == column)
            return &f;
    return nullptr;
}

std::optional<QString> UserAccounts::levelOnExit(const QString& column, const QString& text) {
    if (text.isEmpty())
        return QStringLiteral("0");
    // The length test matters because contains() looks for a substring: "01" is found in "012345"
    // but is not one level. For `abastecimento`, which accepts "05", a "5" is returned and a "3"
    // refused.
    const LevelField* f = levelField(column);
    if (!f || text.size() != 1 || !f->accepted.contains(text))
        return std::nullopt;
    return text;
}

void UserAccounts::open() {
    Query& users = dm_.usuarios;
    users.close();
    // addSql appends lines, so the old text is cleared before each reopening.
    users.clearSql();
    users.addSql(QStringLiteral("select * from usuarios"));
    users.addSql(QStringLiteral("order by nome"));
    users.open();
}

void UserAccounts::save(bool inserting) {
    Query& users = dm_.usuarios;
    // The guard lives inside the try block, so an exception destroys it, undoing the transaction,
    // before the catch reads the users again. If post() itself fails, the dataset is not back in
    // Browse state and is not reopened, which keeps the typed values.
    try {
        TransactionGuard guard(dm_.ZConnection1);
        users.post();
        const QString name = users.fieldByName(QStringLiteral("nome")).asString();
        // This comes after the post because a new user's row must exist before the update can find
        // it by `codigo`.
        if (users.fieldByName(QStringLiteral("email")).asString().isEmpty()) {
            Query clear(dm_.ZConnection1);
            clear.addSql(QStringLiteral("update usuarios set"));
            clear.addSql(QStringLiteral("senhaUsuario = null"));
            clear.addSql(QStringLiteral("where codigo = :codigo"));
            clear.param(0).setAsInteger(users.fieldByName(QStringLiteral("codigo")).asInteger());
            clear.execSql();
        }
        AuditRow audit;
        audit.rotina = AuditRoutine::UsuariosInsertChange;
        audit.operacao = inserting ? codes::AuditInsertion : codes::AuditChange;
        audit.historico = name;
        audit.writeThroughDataset(dm_);
        guard.commit();
    } catch (...) {
        // A row posted before the failure went back with the rest; the
        // dataset must not go on showing it as saved.
        if (users.state() == Query::State::Browse)
            open();
        throw;
    }
}

void UserAccounts::remove(const QString& shownName) {
    // The audit row goes first, as everywhere else; a deletion the server
    // refuses must not leave a row saying the user was deleted.
    RunTransaction(dm_.ZConnection1, [&] {
        AuditRow audit;
        audit.rotina = AuditRoutine::UsuariosDeletion;
        audit.operacao = codes::AuditDeletion;
        audit.historico = shownName;
        audit.writeThroughDataset(dm_);
        dm_.usuarios.deleteRecord();
    });
    // Reached only when no exception left the transaction, so a failed deletion does not reopen
    // the list here.
    open();
}

} // namespace qv
