#pragma once
#include "platform/db/Connection.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace qv::test {

// data/sql/schema.sql in the source tree: the set-up every start runs.
QString SchemaFile();
// A file of data/sql/ in the source tree: those the set-up loads after
// schema.sql, in this order ("procedures.sql", "seed.sql").
QString SqlFile(const QString& name);

// A SQL file as the server's client reads it: its statements in order, each
// ending at the delimiter in effect ("DELIMITER $$" lines change it),
// outside quotes and comments. Tests stop the set-up after a statement of
// it, as a stop between two statements leaves the database.
class SetUpScript {
public:
    explicit SetUpScript(const QString& path = SchemaFile());

    int count() const { return int(statements_.size()); }
    // The statement as written, its leading comments included.
    QString statement(int index) const;
    // The first statement, from `from` on, that holds `text`; -1 when none.
    int find(const QString& text, int from = 0) const;
    // The file's first `statements` statements, written to a file in
    // `folder` that the client runs alone; its path.
    QString firstStatements(int statements, const QString& folder) const;

private:
    struct Statement {
        qsizetype begin = 0;
        qsizetype end = 0;
    };
    QString text_;
    std::vector<Statement> statements_;
};

// The versions before the set-up's list of steps left no record of their
// steps: the list's first run over such a shop reads what they left. A
// database this version set up stands for one of them once its record is
// gone; `marks`: that version kept the marks of what was still to do
// (`atualizacao_pendente`), holding these (the earliest versions kept none).
// The test then takes away what that version did not have.
enum class EarlierMarks { None, Kept };
void AsAnEarlierVersionLeftIt(Connection& c, EarlierMarks marks, const QStringList& pending = {});

// What a set-up printed, by its header: each SELECT prints its header line
// then one line a row. `headers` are those to look for; lines under any
// other header are left out.
QStringList PrintedUnder(const QString& printed, const QString& header, const QStringList& headers);

} // namespace qv::test
