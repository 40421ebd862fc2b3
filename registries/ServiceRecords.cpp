/*
 * Keeps services as the `produtos` rows marked servico 'S' and works on them through the shared
 * dataset `dm.produtos`. Saving reads the texts and checks the name first, then hands one list of
 * columns to saveRow, which stores the row with its audit row. Price changes and renames both end
 * in changeColumn, which writes one column and its audit row in a transaction and then shows the
 * row. Because the dataset is shared, a search or a completed save replaces the rows it held.
 */
#include "registries/ServiceRecords.h"
#include "data/Tdm.h"
#include "platform/db/RetriedTransaction.h"
#include "platform/db/TransactionGuard.h"
#include "platform/locale/NumberFormat.h"
#include "routines/AmountBounds.h"

namespace qv {

namespace {
// The captions of the window's price fields, which the refusals name.
const QString kShopPriceField = QStringLiteral("na Loja R$");
const QString kOpticsPriceField = QStringLiteral("Óticas R$");
} // namespace

const RegistryTable& ServiceRecords::registry() {
    // Static because the base class keeps only a reference to the table, which must therefore
    // outlive every ServiceRecords. The values are given by position and must follow the field
    // order of RegistryTable.
    static const RegistryTable table{
        QStringLiteral("produtos"),
        {
            {QStringLiteral("rbnome"), QStringLiteral("Nome"), QStringLiteral("nome"),
             SearchMatch::Contains},
        },
        QStringLiteral("rbnome"),
        QStringLiteral("nome"),
        QStringLiteral("servico = 'S'"),
        QStringLiteral("nome"),
        QStringLiteral("movpedido"),
        QStringLiteral("produto"),
        AuditRoutine::Servicos,
    };
    return table;
}

ServiceRecords::ServiceRecords(Tdm& dm) : RegistryRecords(dm, dm.produtos, registry()) {}

void ServiceRecords::listServices() {
    listGeneral();
}

void ServiceRecords::searchName(const QString& text) {
    Query& l = list();
    l.close();
    l.clearSql();
    l.addSql(QStringLiteral("select * from produtos"));
    l.addSql(QStringLiteral("where servico = 'S'"));
    l.addSql(QStringLiteral("and nome like :busca"));
    l.addSql(QStringLiteral("order by nome"));
    // "corte" is bound as "%corte%"; an empty text becomes "%%", which matches every service that
    // has a name.
    l.param(0).setValue(QLatin1Char('%') + text + QLatin1Char('%'));
    l.open();
}

// Looks through all of `produtos`, so a product's name blocks a service as well. `exceptCode`
// keeps a row from clashing with itself during a rename; save has no such row and passes 0.
bool ServiceRecords::nameTaken(const QString& name, int exceptCode) const {
    return dm()
        .ZConnection1
        .scalar(QStringLiteral("select 1 from produtos where nome = ? and codigo <> ? limit 1"),
                {name, exceptCode})
        .isValid();
}

ServiceRecords::SaveOutcome ServiceRecords::save(const ServiceData& d, int* savedCode) {
    if (d.nome.trimmed().isEmpty() || d.venda.trimmed().isEmpty())
        return SaveOutcome::Incomplete;
    // Read before anything is written: a text without digits refuses the save.
    const double venda = ReadTypedMoney(kShopPriceField, d.venda);
    // A blank optics price stays an invalid QVariant, so its column is left out of the row further
    // down instead of being written as 0.
    const QVariant oticas = d.vlroticas.trimmed().isEmpty()
                                ? QVariant()
                                : QVariant(ReadTypedMoney(kOpticsPriceField, d.vlroticas));
    if (nameTaken(d.nome, 0))
        return SaveOutcome::NameExists;
    Columns columns = {
        {QStringLiteral("nome"), d.nome},
        {QStringLiteral("qtdemb"), 1.0},
        {QStringLiteral("undint"), d.und},
        {QStringLiteral("undext"), d.und},
        {QStringLiteral("compra"), 0.0},
        {QStringLiteral("venda"), venda},
        {QStringLiteral("servico"), QStringLiteral("S")},
    };
    if (oticas.isValid())
        columns.push_back({QStringLiteral("vlroticas"), oticas});
    if (!d.tempo.trimmed().isEmpty())
        columns.push_back({QStringLiteral("tempo"), d.tempo.trimmed()});
    const int saved = saveRow(std::nullopt, columns, d.nome);
    // The list shows every service, on the saved one.
    listServices();
    // Listing the services reopened the dataset and lost the row saveRow had made current, so it
    // is found again by its code.
    list().locate(QStringLiteral("codigo"), saved);
    if (savedCode)
        *savedCode = saved;
    return SaveOutcome::Saved;
}

void ServiceRecords::changeColumn(int code, const QString& column, const QVariant& value,
                                  const QString& historico) {
    RunTransaction(dm().ZConnection1, [&] {
        // A column name cannot be bound, so it is put into the text; the callers pass only the
        // fixed names venda, vlroticas and nome. The value and the code are bound.
        execute(QStringLiteral("update produtos set %1 = ? where codigo = ?").arg(column),
                {value, code});
        writeAudit(codes::AuditChange, historico, code);
    });
    showSaved(code);
}

void ServiceRecords::changePrice(int code, Price price, const QString& typed) {
    // Read before the transaction starts, so a refused text leaves the row and the audit
    // untouched.
    const double value = ReadTypedMoney(QStringLiteral("Valor em R$"), typed);
    const bool shop = price == Price::Shop;
    changeColumn(code, shop ? QStringLiteral("venda") : QStringLiteral("vlroticas"), value,
                 (shop ? QStringLiteral("Valor na Loja: ") : QStringLiteral("Valor na Ótica: ")) +
                     FormatMoney(value));
}

// Also returns false for a blank name. Passing the row's own code lets a service be saved again
// under the name it already has.
bool ServiceRecords::rename(int code, const QString& name) {
    if (name.trimmed().isEmpty() || nameTaken(name, code))
        return false;
    changeColumn(code, QStringLiteral("nome"), name, name);
    return true;
}

} // namespace qv
