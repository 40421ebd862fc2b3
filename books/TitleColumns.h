#pragma once
#include "data/Tdm.h"

#include <QStringList>
#include <QVariant>
#include <vector>

namespace qv {

// A column of a shared table and the member of the row struct that holds
// its value: how the row writers of the books list what they insert.
template <class Row> struct TitleColumn {
    const char* name;
    QVariant Row::*member;
};

// Inserts `rows` in one statement that begins with `insertInto` ("INSERT
// INTO table"), every listed column bound (a null value stores no value).
template <class Row, std::size_t N>
void insertRows(Connection& connection, const QString& insertInto,
                const TitleColumn<Row> (&columns)[N], const std::vector<Row>& rows) {
    if (rows.empty())
        return;
    QStringList names, marks;
    for (const TitleColumn<Row>& c : columns) {
        names << QLatin1String(c.name);
        marks << QStringLiteral("?");
    }
    const QString tuple = QLatin1Char('(') + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
    QStringList tuples;
    QVariantList values;
    for (const Row& row : rows) {
        tuples << tuple;
        for (const TitleColumn<Row>& c : columns)
            values << row.*(c.member);
    }
    connection.run(insertInto + QStringLiteral(" (") + names.join(QStringLiteral(", ")) +
                       QStringLiteral(") VALUES ") + tuples.join(QStringLiteral(", ")),
                   values);
}

// Inserts one row through the table's shared dataset, which refuses an
// empty required column and cuts texts to their widths. Returns the key
// the row got (its column `key`); the dataset is left closed.
template <class Row, std::size_t N>
int postRow(Tdm& dm, Query& dataset, const TitleColumn<Row> (&columns)[N], const Row& row,
            const QString& key = QStringLiteral("cod")) {
    dm.startInsert(dataset);
    try {
        for (const TitleColumn<Row>& c : columns) {
            const QVariant& value = row.*(c.member);
            if (value.isValid() && !value.isNull())
                dataset.fieldByName(QLatin1String(c.name)).setValue(value);
        }
        dataset.post();
    } catch (...) {
        dataset.cancel();
        dataset.close();
        throw;
    }
    const int code = dataset.fieldByName(key).asInteger();
    dataset.close();
    return code;
}

} // namespace qv
