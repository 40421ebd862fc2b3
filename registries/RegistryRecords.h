#pragma once
#include "books/TitleColumns.h"
#include "data/CodeSets.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace qv {

class Query;
class Tdm;

// How a search option of a registry compares the typed text with its column.
enum class SearchMatch {
    Code,     // the column equals the typed whole number
    Equals,   // the column equals the typed text
    Prefix,   // the column begins with the typed text
    Contains, // the column holds the typed text anywhere
    General,  // no text: the registry's general listing
};

struct SearchOption {
    QString radio;   // component name of its radio button ("rbnome")
    QString caption; // "Nome"
    QString column;  // column of the table searched
    SearchMatch match = SearchMatch::Equals;
};

// What one registry window keeps of its table: the searches it offers, its
// orderings, the movement that blocks a deletion and its audit word.
struct RegistryTable {
    QString table;                     // "fornecedores"
    std::vector<SearchOption> options; // in the order of their radio buttons
    QString defaultOption;             // radio selected at start
    QString searchOrder;               // ordering of a search, empty for none
    QString generalCondition;          // condition of the general listing, empty for every row
    QString generalOrder;              // ordering of the general listing
    QString guardTable;                // table whose rows block a deletion ("docpagar")
    QString guardColumn;               // its column holding the code ("fornecedor")
    AuditRoutine routine = AuditRoutine::Cliente;

    const SearchOption* option(const QString& radio) const;
};

// The steps every registry shares over the shared dataset that is its list:
// searches with the typed text bound (never spliced), the general listing,
// the movement guard, the deletion with its audit row, and the list shown
// after a save.
class RegistryRecords {
public:
    RegistryRecords(Tdm& dm, Query& list, const RegistryTable& table);
    virtual ~RegistryRecords() = default;

    Tdm& dm() const { return dm_; }
    Query& list() const { return list_; }
    const RegistryTable& table() const { return table_; }

    // Replaces the list by the rows the option finds for `text` and opens
    // it. False, with the list untouched, when a code search is given text
    // that is no whole number.
    virtual bool search(const SearchOption& option, const QString& text);
    void listGeneral();
    // The list becomes the rows whose `column` equals `value` (duplicate
    // checks, the rows of one name); true when it holds a row.
    bool listWhere(const QString& column, const QVariant& value);

    // Whether a row of the guard table names the code (one row is enough).
    virtual bool hasMovement(int code) const;
    // Deletes the row of `code` with its audit row ('E', `historico`), both
    // or neither.
    void remove(int code, const QString& historico);
    // One audit row of this registry.
    void writeAudit(char operation, const QString& historico, int code) const;

    // Column values of a row to write, in the order they are written.
    using Columns = std::vector<std::pair<QString, QVariant>>;

    // Writes a row and its audit row, both or neither: a new row (no code)
    // through the list, set to the rows of `name`, with audit 'I'; a change
    // of the row of `code` with one bound UPDATE and audit 'A'. The audit
    // row names `name` and the row's code. Then shows the saved row
    // (showSaved) and returns its code. A refused statement throws, and
    // nothing is written.
    int saveRow(std::optional<int> code, const Columns& columns, const QString& name);
    // The same for a new row written by the table's writer in the books
    // (`insert` returns the new code): the row and its audit row, both or
    // neither, then the list holds the rows of `name` with the new one
    // current.
    int saveNewRow(const std::function<int()>& insert, const QString& name);

    // The columns of a writer's row that hold a value (an invalid value is a
    // column the registry leaves alone), in the writer's order.
    template <class Row>
    static Columns columnsOf(std::span<const TitleColumn<Row>> table, const Row& row) {
        Columns columns;
        for (const TitleColumn<Row>& c : table)
            if ((row.*(c.member)).isValid())
                columns.emplace_back(QLatin1String(c.name), row.*(c.member));
        return columns;
    }

    // After a save: reads the list again with its own statement and makes
    // the saved row its current row; when the list does not hold it (a
    // change that moved the row out of the search), the list becomes that
    // row alone.
    void showSaved(int code);

protected:
    // The audit row of a save ('I' or 'A') of the row of `code`; by default
    // its history is the name and its payee the code.
    virtual void writeSaveAudit(char operation, int code, const QString& name) const;
    QString selectAll() const;
    // Runs one statement with its values bound (the window's `qratualizar`).
    void execute(const QString& sql, const QVariantList& values) const;

private:
    Tdm& dm_;
    Query& list_;
    const RegistryTable& table_;
};

} // namespace qv
