#pragma once
#include "platform/db/StatementBatch.h"

#include <QString>
#include <QVariantList>

namespace qv {

// Calls of the stored procedures added to a batch, to reach the server
// together with other statements in one round trip; the values in each
// procedure's parameter order, as Procedures binds them.
namespace ProcedureCalls {
void call(StatementBatch& batch, const QString& procedure, const QVariantList& values);
void sp_a_produtosest(StatementBatch& batch, int p_codigo, double p_estoque);
} // namespace ProcedureCalls

} // namespace qv
