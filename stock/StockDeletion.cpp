#include "stock/StockDeletion.h"
#include "books/StockUpdate.h"
#include "data/AuditRow.h"
#include "data/CodeSets.h"
#include "data/LiveNotes.h"
#include "data/SaleReturns.h"
#include "data/ShopParameters.h"
#include "data/Tdm.h"
#include "platform/core/AppError.h"
#include "platform/db/RetriedTransaction.h"
#include "platform/db/TransactionGuard.h"
#include "platform/locale/NumberFormat.h"
#include "stock/StockEntry.h"

#include <QStringList>
#include <optional>
#include <set>

namespace qv {

namespace {

QString fourDigits(double value) {
    return FormatFloat(QStringLiteral("0000"), value);
}

// What keeps a document (or its item of `produto`) from being deleted,
// checked under the sale's lock for a sale's exits: the sale's returns,
// its cancellation and the deletion of its exits all take it first, so
// none of them comes in between.
//
// A document whose note the authority holds as authorised (or may, its
// answer never having come) stays: deleted, its goods would move back while
// the note still declares them moved. A sale's exits answer for the sale's
// notes and its returns', as its cancellation does; a client's return for
// its note, which names the buyer. The note is looked for under the lock a
// note's hold takes, so a note held meanwhile at another counter is either
// seen here or finds the document deleted.
//
// A sale's exit stays while any of its goods are back under a return:
// deleted, it would put them back into stock a second time, and the sale
// would count as having no return.
//
// Without `lock`, the look the window takes before it asks anything.
void requireDeletable(Connection& c, const StockDocument& d,
                      std::optional<int> produto = std::nullopt, bool lock = true) {
    const bool saleExit = d.tipoMov == codes::MoveSale || d.tipoMov == codes::MoveBonus;
    if (saleExit && lock)
        SaleReturns::lockSale(c, d.documento);
    // A note is held under the shop's counters lock: taken here too (after
    // the sale's, as a cancellation takes them), a hold under way is waited
    // for and its note found below, and one that comes after finds the rows
    // gone.
    ShopParameters::lockCounters(c);
    if (const std::optional<LiveNote> note =
            LiveNotes::ofStockDocument(c, d.documento, d.tipoMov, d.favorecido))
        throw AppError(LiveNotes::refusal(
            *note, saleExit ? QStringLiteral("desta venda") : QStringLiteral("deste documento"),
            saleExit ? QStringLiteral("exclua a saída") : QStringLiteral("exclua o documento")));
    if (d.tipoMov != codes::MoveSale)
        return;
    const QStringList returns = SaleReturns::documents(c, d.documento, produto);
    if (!returns.isEmpty())
        throw AppError(QStringLiteral("Itens desta Venda já foram Devolvidos (Devolução %1): a "
                                      "Saída não Pode Ser Excluída")
                           .arg(returns.join(QStringLiteral(", "))));
}

} // namespace

bool StockDeletion::mayDelete() {
    return CodeSets::isManager(StockEntry(dm_).userLevel());
}

QString StockDeletion::history(const QString& prefix, const QString& documento, int produto,
                               double qtd, int favorecido) {
    return prefix + QStringLiteral(": ") + documento + QStringLiteral(" - PRODUTO: ") +
           fourDigits(produto) + QStringLiteral(" - QTD: ") + fourDigits(qtd) +
           QStringLiteral(" - FAVORECIDO: ") + fourDigits(favorecido);
}

int StockDeletion::deleteDocument(const StockDocument& d, const QString& motive) {
    return RunTransaction(dm_.ZConnection1, [&]() -> int {
        requireDeletable(dm_.ZConnection1, d);
        const std::vector<DeletedMovement> rows = StockUpdate::deleteMovements(
            dm_.ZConnection1, QStringLiteral("documento = ? AND TipoMov = ? AND favorecido = ?"),
            {d.documento, d.tipoMov, d.favorecido});
        std::vector<AuditRow> audits;
        audits.reserve(rows.size());
        for (const DeletedMovement& row : rows)
            audits.push_back(AuditRow::of(
                AuditRoutine::MovEstoque, codes::AuditDeletion,
                history(QStringLiteral("DOC"), d.documento, row.produto, row.qtd, d.favorecido),
                d.favorecido, motive));
        AuditRow::writeAll(dm_, audits);
        return static_cast<int>(rows.size());
    });
}

void StockDeletion::refuseFirst(const StockDocument& document, std::optional<int> produto) {
    requireDeletable(dm_.ZConnection1, document, produto, false);
}

bool StockDeletion::productHasDocument(int produto, const QString& documento) {
    return dm_.ZConnection1
        .scalar(QStringLiteral("SELECT 1 FROM movestoque WHERE produto = ? AND documento = ? "
                               "LIMIT 1"),
                {produto, documento})
        .isValid();
}

void StockDeletion::deleteItem(const StockDocument& d, int produto, double shownQuantity,
                               double shownTotal, const QString& obs) {
    return RunTransaction(dm_.ZConnection1, [&]() -> void {
        requireDeletable(dm_.ZConnection1, d, produto);
        AuditRow::of(
            AuditRoutine::MovEstoque, codes::AuditDeletion,
            history(QStringLiteral("ITEM DOC"), d.documento, produto, shownQuantity, d.favorecido),
            d.favorecido, obs, shownTotal)
            .writeThroughDataset(dm_);
        StockUpdate::deleteMovements(
            dm_.ZConnection1,
            QStringLiteral("documento = ? AND produto = ? AND favorecido = ? AND TipoMov = ?"),
            {d.documento, produto, d.favorecido, d.tipoMov});
    });
}

void StockDeletion::reactivate(const std::vector<int>& products) {
    const std::set<int> distinct(products.begin(), products.end());
    QVariantList codes;
    for (const int p : distinct)
        codes << p;
    // One bound statement per block of codes.
    constexpr qsizetype kBlock = 5000;
    for (qsizetype at = 0; at < codes.size(); at += kBlock) {
        const QVariantList block = codes.mid(at, kBlock);
        const QStringList marks(block.size(), QStringLiteral("?"));
        dm_.ZConnection1.run(QStringLiteral("UPDATE produtos SET ativo = 'S' WHERE codigo IN (%1)")
                                 .arg(marks.join(QLatin1Char(','))),
                             block);
    }
}

} // namespace qv
