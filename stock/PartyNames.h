#pragma once
#include <QString>
#include <optional>

namespace qv {

class Connection;

// The name of a note's or movement's party: a client (`clientes`) or a
// supplier (`fornecedores`) by its code.
class PartyNames {
public:
    enum class Kind { Client, Supplier };

    static std::optional<QString> of(Connection& connection, Kind kind, int code);
    // The code as typed: nothing when it is no whole number (no query is
    // run) or names nobody.
    static std::optional<QString> of(Connection& connection, Kind kind, const QString& typedCode);
    // The product's name, by the code as typed.
    static std::optional<QString> product(Connection& connection, const QString& typedCode);
};

} // namespace qv
