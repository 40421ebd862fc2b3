/*
 * Writes one ledger row through the dataset that Tdm shares: it starts an insert, fills the
 * fields, posts, reads the new key and closes the dataset again, on failure too.
 */
#include "books/CashBookRow.h"
#include "data/Session.h"
#include "data/Tdm.h"
#include "platform/locale/Clock.h"
#include "platform/locale/RegionalSettings.h"

namespace qv {

int CashBookRow::append(Tdm& dm) const {
    // Through the shared dataset: it refuses a row without its required
    // account or date and cuts texts to their columns.
    Query& q = dm.financeiro;
    dm.startInsert(q);
    const auto field = [&q](const char* name) -> Field& {
        return q.fieldByName(QLatin1String(name));
    };
    try {
        field("conta").setAsString(conta);
        field("data").setAsDate(data);
        field("doc").setAsString(doc);
        field("docorigem").setAsString(docorigem);
        field("historico").setAsString(historico);
        if (!planoconta.isEmpty())
            field("planoconta").setAsString(planoconta);
        field("tipo").setAsString(QString(QLatin1Char(tipo)));
        // Any type but D fills credito, so an E row raises the balance as a C row does.
        field(tipo == 'D' ? "debito" : "credito").setAsFloat(amount);
        if (empresa)
            field("empresa").setAsInteger(*empresa);
        if (vendedor)
            field("vendedor").setAsInteger(*vendedor);
        if (comissao)
            field("comissao").setAsFloat(*comissao);
        if (stampOperator) {
            // The clock is read once, so date and time stay of the same instant even around
            // midnight.
            const QDateTime now = Clock::now();
            field("Operador").setAsString(operador.isEmpty() ? session().userName() : operador);
            field("Data_Operacao").setAsDate(now.date());
            field("Hora_Operacao")
                .setAsString(now.time().toString(RegionalSettings::current().longTimeFormat));
        }
        q.post();
    } catch (...) {
        // The half-filled insert is dropped and the dataset closed before the error goes on to the
        // caller, so the next user of the shared dataset does not meet this row.
        q.cancel();
        q.close();
        throw;
    }
    // The key is read while the dataset still stands on the posted row, before the close.
    const int codigo = field("codigo").asInteger();
    q.close();
    return codigo;
}

} // namespace qv
