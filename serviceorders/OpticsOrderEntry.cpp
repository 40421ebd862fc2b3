/*
 * Finds products for an optics work order, loads its prescription and saves the order as a whole.
 * A save resolves the client first, then locks the order through `OrderBook`, clears the old items
 * and prescription, writes the new ones and only then sums the items, because the audit rows and
 * the order row carry that sum. The two column lists drive both the reading and the writing of
 * `pedidosot`, so their names must match the table's columns exactly.
 */
#include "serviceorders/OpticsOrderEntry.h"
#include "data/Procedures.h"
#include "data/Tdm.h"
#include "platform/db/RetriedTransaction.h"
#include "platform/db/TransactionGuard.h"
#include "routines/TypedCode.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace qv {

// Built once on first use; the reference stays valid afterwards. Four rows times five measures
// give 20 names, such as "LODEsferico" and "POECO", and the five added below make 25.
const QStringList& Prescription::valueColumns() {
    static const QStringList columns = [] {
        QStringList out;
        for (const char* row : {"LOD", "LOE", "POD", "POE"})
            for (const char* measure : {"Esferico", "Cilindrico", "Eixo", "DNP", "CO"})
                out << QLatin1String(row) + QLatin1String(measure);
        out << QStringLiteral("adicao") << QStringLiteral("armacaoP") << QStringLiteral("armacaoE")
            << QStringLiteral("armacaoA") << QStringLiteral("armacaoB");
        return out;
    }();
    return columns;
}

const QStringList& Prescription::lensColumns() {
    static const QStringList columns{QStringLiteral("Resina"),    QStringLiteral("Poli"),
                                     QStringLiteral("Trivex"),    QStringLiteral("AntiReflexo"),
                                     QStringLiteral("AntiRisco"), QStringLiteral("FiltroAzul"),
                                     QStringLiteral("Fotoc")};
    return columns;
}

// The trimmed text is tried as a barcode and its number as a code, with 0 standing in when it is
// no number. The ordering puts a barcode match first: if "123" is the barcode of one product and
// the code of another, the barcode's product is returned.
std::optional<OpticsProduct> OpticsOrderEntry::findProduct(const QString& typed) {
    const std::optional<int> code = ParseTypedCode(typed);
    QSqlQuery q = dm_.ZConnection1.run(
        QStringLiteral("SELECT codigo, nome FROM produtos WHERE (codbarra = ? OR codigo = ?) "
                       "AND ativo = 'S' ORDER BY codbarra = ? DESC LIMIT 1"),
        {typed.trimmed(), code.value_or(0), typed.trimmed()});
    if (!q.next())
        return std::nullopt;
    return OpticsProduct{q.value(0).toInt(), q.value(1).toString()};
}

std::optional<Prescription> OpticsOrderEntry::prescription(int pedido) {
    QSqlQuery q =
        dm_.ZConnection1.run(QStringLiteral("SELECT * FROM pedidosot WHERE pedido = ?"), {pedido});
    if (!q.next())
        return std::nullopt;
    Prescription rx;
    // Only the first character counts; an empty or null column leaves the frame type unset.
    const QString frame = q.value(QStringLiteral("armacaoO")).toString();
    if (!frame.isEmpty())
        rx.armacaoO = frame.at(0);
    for (const QString& c : Prescription::valueColumns()) {
        const QVariant v = q.value(c);
        // A null is left out rather than read as 0, so a measured 0 stays distinct from no measure
        // and both survive a load followed by a save.
        if (!v.isNull())
            rx.values.insert(c, v.toDouble());
    }
    for (const QString& c : Prescription::lensColumns())
        if (q.value(c).toString() == QLatin1String("S"))
            rx.lensOptions.insert(c);
    return rx;
}

// Sells one unit at the product's current price, so the price serves as both unit price and line
// total. It opens no transaction of its own and relies on the one in `save`.
void OpticsOrderEntry::writeItem(int pedido, int produto, const QVariant& cliente,
                                 const QString& hora) {
    QSqlQuery p = dm_.ZConnection1.run(
        QStringLiteral("SELECT nome, venda, undint FROM produtos WHERE codigo = ?"), {produto});
    if (!p.next())
        return;
    const double price = p.value(1).toDouble();
    Procedures::sp_i_movpedido(dm_.ZConnection1, pedido, produto, 1, price, price,
                               p.value(2).toString());
    book_.audit(AuditRoutine::ItemOtica, codes::AuditInsertion, p.value(0).toString(), cliente, 0,
                QStringLiteral("N.A. : ") + OrderBook::numberText(pedido), hora);
}

OpticsOrderEntry::SaveResult OpticsOrderEntry::save(const SaveRequest& r) {
    SaveResult result;
    const std::optional<int> cliente = book_.registeredClient(r.clientText);
    if (!cliente) {
        result.outcome = SaveOutcome::NoClient;
        return result;
    }
    Connection& c = dm_.ZConnection1;
    return RunTransaction(c, [&]() -> OpticsOrderEntry::SaveResult {
        // The lock comes before the deletes, so the state checked here cannot change until the
        // transaction ends.
        const std::optional<OrderState> order = book_.lock(r.pedido);
        if (!order || order->tipo != QLatin1Char(codes::OrderOptics) ||
            (order->os_i != codes::OrderEditing && order->os_i != codes::OrderAtCashier)) {
            result.outcome = SaveOutcome::NotListed;
            return result;
        }
        // A save replaces what an earlier save of the order wrote.
        c.run(QStringLiteral("DELETE FROM movpedido WHERE venda = ?"), {r.pedido});
        c.run(QStringLiteral("DELETE FROM pedidosot WHERE pedido = ?"), {r.pedido});
        if (r.frame != 0)
            writeItem(r.pedido, r.frame, *cliente, r.hora);
        if (r.lens != 0)
            writeItem(r.pedido, r.lens, *cliente, r.hora);
        // Read back from the rows just written, so it must follow both `writeItem` calls. A frame
        // at 300 and a lens at 450 give 750; neither gives 0.
        result.total = book_.itemsTotal(r.pedido);

        // Columns and values grow in step, since the values are bound by position: 2 here, 25
        // measures and 7 lens options make 34 of each.
        QStringList columns{QStringLiteral("pedido"), QStringLiteral("armacaoO")};
        QVariantList values{r.pedido, r.rx.armacaoO ? QVariant(QString(*r.rx.armacaoO))
                                                    : QVariant(QMetaType(QMetaType::QString))};
        for (const QString& col : Prescription::valueColumns()) {
            columns << col;
            // A missing key yields an empty optional, so an absent column and one without a value
            // are both written as null.
            const std::optional<double> v = r.rx.values.value(col);
            values << (v ? QVariant(*v) : QVariant(QMetaType(QMetaType::Double)));
        }
        for (const QString& col : Prescription::lensColumns()) {
            columns << col;
            values << (r.rx.lensOptions.contains(col) ? QVariant(QStringLiteral("S"))
                                                      : QVariant(QMetaType(QMetaType::QString)));
        }
        c.run(QStringLiteral("INSERT INTO pedidosot (%1) VALUES (%2)")
                  .arg(columns.join(QLatin1Char(',')),
                       QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(','))),
              values);
        const QString number = OrderBook::numberText(r.pedido);
        book_.audit(AuditRoutine::OT, codes::AuditInsertion,
                    QStringLiteral("LENTES DA O.T. : ") + number, *cliente, result.total, QString(),
                    r.hora);
        // This leaves `os_i` alone: an order that was waiting at the cashier is still waiting
        // there after the save.
        book_.save(r.pedido, {*cliente, result.total, r.datap, r.horap, r.obs});
        book_.audit(AuditRoutine::OT, codes::AuditInsertion,
                    QStringLiteral("FINAL DA O.T. : ") + number, *cliente, result.total,
                    OrderBook::forecastNote(r.datap, r.horap), r.hora);
        return result;
    });
}

} // namespace qv
