/*
 * Looks up the name of a client, supplier or product by its code. The overloads that take typed
 * text parse it first and give nothing, without a query, when it is no code.
 */
#include "stock/PartyNames.h"
#include "platform/db/Connection.h"
#include "routines/TypedCode.h"

namespace qv {

namespace {

// An invalid variant is taken as no such code and gives nothing, so callers can tell it from a
// name that is merely empty.
std::optional<QString> nameOf(Connection& connection, const QString& sql, int code) {
    const QVariant name = connection.scalar(sql, {code});
    if (!name.isValid())
        return std::nullopt;
    return name.toString();
}

} // namespace

// A kind other than Client is looked up among the suppliers, so a new kind would need its own
// branch here.
std::optional<QString> PartyNames::of(Connection& connection, Kind kind, int code) {
    return nameOf(connection,
                  kind == Kind::Client
                      ? QStringLiteral("SELECT nome FROM clientes WHERE codigo = ? LIMIT 1")
                      : QStringLiteral("SELECT nome FROM fornecedores WHERE codigo = ? LIMIT 1"),
                  code);
}

std::optional<QString> PartyNames::of(Connection& connection, Kind kind, const QString& typed) {
    const std::optional<int> code = ParseTypedCode(typed);
    if (!code)
        return std::nullopt;
    return of(connection, kind, *code);
}

std::optional<QString> PartyNames::product(Connection& connection, const QString& typed) {
    const std::optional<int> code = ParseTypedCode(typed);
    if (!code)
        return std::nullopt;
    return nameOf(connection, QStringLiteral("SELECT nome FROM produtos WHERE codigo = ? LIMIT 1"),
                  *code);
}

} // namespace qv
