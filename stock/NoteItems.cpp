/*
 * Lists, totals, adds and deletes the stock movements that count as a fiscal note's items. The
 * list and the totals take their row condition from one helper, so both follow the same choice
 * between the note's own rows and those of the document it was issued from. Adding reads and
 * converts everything typed first, and only then opens the transaction that moves the stock and
 * writes the audit row. Deleting works on the rows tied to the note's own key.
 */
#include "stock/NoteItems.h"
#include "books/FiscalNotes.h"
#include "books/StockUpdate.h"
#include "data/AuditRow.h"
#include "data/CodeSets.h"
#include "data/SaleReturns.h"
#include "data/Session.h"
#include "data/Tdm.h"
#include "platform/core/AppError.h"
#include "platform/db/Query.h"
#include "platform/db/RetriedTransaction.h"
#include "platform/db/TransactionGuard.h"
#include "platform/locale/NumberFormat.h"
#include "routines/AmountBounds.h"
#include "routines/FieldTexts.h"
#include "stock/FiscalNoteCascade.h"
#include "stock/StockEntry.h"

#include <QSqlQuery>

namespace qv {

namespace {
const QString kQuantityField = QStringLiteral("QTD");

// The rows a note's tab shows. An entry note the shop issued is made of the
// document it was issued from and owns none of the rows of its own number:
// it shows what it declares, that document's rows of a value (its number,
// type and party: a client's return's rows carry the return payee, its
// note the buyer), found through the note's key. Nothing when the program
// keeps no note of that key. Any other note shows the items tied to it.
BoundCondition shownItems(Connection& c, const FiscalNoteKey& note,
                          const QString& alias = QString()) {
    if (!note.propria)
        return FiscalNoteCascade::itemsOf(note, alias);
    // The inner query reads the access key from the note's row, and the outer one finds the issue
    // recorded under it. If several issues share the key, the highest id wins. The test on
    // documento drops empty and NULL documents alike, as NULL <> '' is not true in SQL.
    QSqlQuery q =
        c.run(QStringLiteral("SELECT X.documento, X.tipomov, X.cliente, EXISTS (SELECT 1 FROM "
                             "vendadevolucao D WHERE D.documento = X.documento) FROM nfe_emissao X "
                             "WHERE X.chave = (SELECT chaveNfe FROM nf") +
                  FiscalNotes::whereKey(note) +
                  QStringLiteral(" LIMIT 1) AND X.documento <> '' ORDER BY X.id DESC LIMIT 1"),
              FiscalNotes::keyValues(note));
    if (!q.next())
        return {QStringLiteral("(1 = 0)"), {}};
    const QString tipomov = q.value(1).toString();
    // The parenthesis opened here is closed only after the party test, so a caller can append its
    // own AND. With the alias "E." the columns become E.documento, E.TipoMov and E.VlrTotal; with
    // none they stay bare.
    BoundCondition own{
        QStringLiteral("(%1documento = ? AND %1TipoMov = ? AND %1VlrTotal > 0").arg(alias),
        {q.value(0), tipomov}};
    const bool clientsReturn = tipomov == codes::MoveSaleReturn && q.value(3).toInt() == 1;
    // A NULL client adds no party test, since comparing a column with NULL would match no row.
    if (clientsReturn || !q.value(2).isNull()) {
        own.sql += QStringLiteral(" AND %1favorecido = ?").arg(alias);
        own.values << (clientsReturn ? QVariant(SaleReturns::kPayee) : q.value(2));
    }
    own.sql += QLatin1Char(')');
    return own;
}

} // namespace

void NoteItems::list(Query& q, const FiscalNoteKey& note) {
    q.close();
    q.clearSql();
    q.addSql(QStringLiteral("select E.documento, E.favorecido, E.produto, E.data, E.TipoMov,"));
    q.addSql(QStringLiteral("E.und, E.qtd, E.VlrUnit, E.VlrTotal, P.nome"));
    q.addSql(QStringLiteral("from movestoque E, produtos P"));
    q.addSql(QStringLiteral("where (E.produto=P.codigo)"));
    shownItems(q.connection(), note, QStringLiteral("E.")).addTo(q, QStringLiteral("nota"), 0);
    for (const char* column : {"VlrUnit", "VlrTotal"})
        q.setDisplayFormat(QLatin1String(column), QStringLiteral("#,##0.00"));
    q.open();
}

NoteItems::Totals NoteItems::totals(const FiscalNoteKey& note) {
    const BoundCondition own = shownItems(dm_.ZConnection1, note);
    QSqlQuery q = dm_.ZConnection1.run(
        QStringLiteral("SELECT COUNT(*), SUM(VlrTotal) FROM movestoque WHERE ") + own.sql,
        own.values);
    Totals t;
    // An aggregate without GROUP BY gives one row even when nothing matches, with a NULL sum that
    // reads as 0. The count is taken only with a sum above zero, so two items worth 0.00 show as 0
    // items.
    if (q.next() && q.value(1).toDouble() > 0) {
        t.count = q.value(0).toInt();
        t.total = q.value(1).toDouble();
    }
    return t;
}

QString NoteItems::countText(const Totals& t) {
    return QStringLiteral("Itens:  ") + QString::number(t.count);
}

QString NoteItems::totalText(const Totals& t) {
    return QStringLiteral("Total Geral R$  ") + FormatFloat(QStringLiteral("#,##0.00"), t.total);
}

QString NoteItems::quantityRefusal(const QString& typedQtd) {
    return TypedQuantityRefusal(kQuantityField, typedQtd);
}

QString NoteItems::issuedRefusal(const QString& documento) {
    return QStringLiteral("A Nota Fiscal %1 foi emitida pela loja: seus itens e títulos são os do "
                          "documento de que foi emitida, e nada se lança nela aqui.")
        .arg(documento);
}

// The flag alone answers without a query. Otherwise one row of the note with a non-empty access
// key is enough, COALESCE making NULL count as empty.
bool NoteItems::issued(Connection& connection, const FiscalNoteKey& note) {
    return note.propria ||
           connection
               .scalar(QStringLiteral("SELECT 1 FROM nf") + FiscalNotes::whereKey(note) +
                           QStringLiteral(" AND COALESCE(chaveNfe, '') <> '' LIMIT 1"),
                       FiscalNotes::keyValues(note))
               .isValid();
}

bool NoteItems::add(const LoadedNoteRef& note, const NoteItemTexts& t) {
    // Tested before the note itself, so an empty line on an issued note gives false and does not
    // throw.
    if (t.produto.trimmed().isEmpty() || t.qtd.trimmed().isEmpty())
        return false;
    if (issued(dm_.ZConnection1, note.key))
        throw AppError(issuedRefusal(note.key.documento));
    const int produto = fields::wholeOrThrow(t.produto);
    const double qtd = ReadTypedQuantity(kQuantityField, t.qtd);
    const double price = ReadTypedMoney(QStringLiteral("Vlr. Unit."), t.vlrunit);
    const std::optional<StockProduct> p = StockEntry(dm_).product(produto);
    if (!p)
        throw AppError(QStringLiteral("Produto não Cadastrado"));
    const StoredQuantity s = StockEntry::stored(*p, t.und, qtd, price);
    StockMovement m;
    m.data = note.recepcao;
    m.TipoMov = codes::MovePurchase;
    m.Tipo = QString(QLatin1Char(codes::DirectionIn));
    m.produto = produto;
    m.und = s.und;
    m.qtd = s.qtd;
    m.VlrUnit = s.VlrUnit;
    // The total comes from the typed quantity and price, not from the converted ones: 2 at 30.00
    // is 60.00 whatever unit the movement is stored in.
    m.VlrTotal = qtd * price;
    m.documento = note.key.documento;
    m.favorecido = note.key.favorecido;
    m.local = QStringLiteral("1");
    m.nftipo = note.key.tipo;
    m.nfserie = FiscalNoteCascade::seriesOf(note.key);

    return RunTransaction(dm_.ZConnection1, [&]() -> bool {
        StockUpdate::moveStock(dm_.ZConnection1, m);
        // The audit text keeps the quantity as typed, not the converted one.
        AuditRow::of(AuditRoutine::MovEstoque, codes::AuditInsertion,
                     QStringLiteral("EC ") + p->nome + QStringLiteral(" - ") + t.qtd, produto,
                     session().tradeName() + QStringLiteral(" - ") + note.key.documento)
            .writeThroughDataset(dm_);
        return true;
    });
}

void NoteItems::remove(const FiscalNoteKey& note, int produto) {
    if (note.propria)
        throw AppError(issuedRefusal(note.documento));
    const BoundCondition own = FiscalNoteCascade::itemsOf(note);
    // The condition has no row number, so two lines of product 15 in the note are both deleted.
    // The product's value goes last because the placeholders are filled in order.
    StockUpdate::deleteMovements(dm_.ZConnection1, own.sql + QStringLiteral(" AND produto = ?"),
                                 own.values + QVariantList{produto});
}

} // namespace qv
