#pragma once
#include "data/CodeSets.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <vector>

namespace qv {

class StatementBatch;
class Tdm;

// One row of the audit trail `rastro`, the only record of what users did.
// Rows are only ever added.
struct AuditRow {
    AuditRoutine rotina = AuditRoutine::Financeiro; // stored as its area word
    char operacao = codes::AuditInsertion;          // one of the codes::Audit* letters
    QString historico;                              // what was done, in words
    QVariant favorecido;                            // party or item code, when there is one
    double valor = 0.0;
    QString obs;
    // Filled by the writers from the clock and the logged-in user when left
    // empty.
    QDate data;
    QString hora;
    QString operador;

    // Through the shared dataset `dm.rastro` (empty open, insert, post):
    // texts longer than their columns are cut by the dataset.
    void writeThroughDataset(Tdm& dm) const;
    // Through the stored procedure `sp_i_rastro`, every parameter set.
    void writeThroughProcedure(Tdm& dm) const;
    // The same call, added to a batch that reaches the server with other
    // statements in one round trip.
    void addTo(StatementBatch& batch) const;
    // Several rows in one statement, in their order, stored as the
    // procedure stores them (a command that writes many rows at once).
    static void writeAll(Tdm& dm, const std::vector<AuditRow>& rows);

    // A row of the parts that vary; date, time and operator are left to the
    // writers.
    static AuditRow of(AuditRoutine rotina, char operacao, const QString& historico,
                       const QVariant& favorecido = {}, const QString& obs = {},
                       double valor = 0.0);

private:
    AuditRow completed() const;
    // The parameters of `sp_i_rastro` in its order, which is the columns'.
    QVariantList procedureValues() const;
};

} // namespace qv
