#pragma once
// The register of municipalities: searched by part of a name, and the code
// of a city in a state.
#include <QString>

namespace qv {
class Connection;
class Query;
} // namespace qv

namespace qv::nfe {

class MunicipalitySearch {
public:
    // Puts into `query` every municipality whose name contains the text
    // (taken literally, upper case, without accents), by name. An empty text
    // leaves the query as it is.
    static void search(Query& query, const QString& text);
    // The code of the city in the state (names compared without accents);
    // empty when there is none.
    static QString codeOf(Connection& connection, const QString& city, const QString& uf);
};

} // namespace qv::nfe
