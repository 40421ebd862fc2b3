#include "sales/SaleReturn.h"
#include "books/GeneratedNumbers.h"
#include "books/StockUpdate.h"
#include "data/AuditRow.h"
#include "data/CodeSets.h"
#include "data/LiveNotes.h"
#include "data/SaleReturns.h"
#include "data/Session.h"
#include "data/ShopParameters.h"
#include "data/Tdm.h"
#include "platform/core/AppError.h"
#include "platform/db/RetriedTransaction.h"
#include "platform/locale/Clock.h"
#include "platform/locale/NumberFormat.h"
#include "routines/AmountBounds.h"
#include "sales/ClosedSale.h"

#include <QSqlQuery>
#include <algorithm>

namespace qv {

namespace {

const QStringList kItemList = {
    QStringLiteral("select E.documento, E.data, E.produto, P.nome, E.und, E.qtd, E.VlrUnit, "
                   "E.VlrTotal"),
    QStringLiteral("from movestoque E join produtos P on (E.produto = P.codigo)"),
    QStringLiteral("where (E.documento = :documento) and (E.TipoMov = :tipomov)")};

void showMoney(Query& q) {
    q.setDisplayFormat(QStringLiteral("VlrUnit"), MoneyPicture());
    q.setDisplayFormat(QStringLiteral("VlrTotal"), MoneyPicture());
}

// The part of the sale's discount that `qtd` units of a product coming
// back carry, when `before` units of it came back already. The product's
// exits declare their discount as the sale's note does (each item's gross,
// its quantity times its price, less what its exits are worth); the units
// coming back take their part of it to the cent, counted from the first
// unit that came back, so that every unit of the product brought back
// carries the product's whole discount, never more.
double returnedDiscount(Connection& c, const QString& vendaI, int produto, double before,
                        double qtd) {
    QSqlQuery q = c.run(QStringLiteral("SELECT SUM(qtd), VlrUnit, SUM(VlrTotal) FROM movestoque "
                                       "WHERE documento = ? AND produto = ? AND TipoMov = ? "
                                       "GROUP BY VlrUnit"),
                        {vendaI, produto, QString(codes::MoveSale)});
    double sold = 0.0;
    double discount = 0.0;
    while (q.next()) {
        sold += q.value(0).toDouble();
        const double gross = RoundHalfAway(q.value(0).toDouble() * q.value(1).toDouble(), 2);
        discount += std::max(0.0, RoundHalfAway(gross - q.value(2).toDouble(), 2));
    }
    if (sold <= 0.0 || discount <= 0.0)
        return 0.0;
    const auto upTo = [&](double units) {
        return RoundHalfAway(discount * std::min(units, sold) / sold, 2);
    };
    return std::max(0.0, RoundHalfAway(upTo(before + qtd) - upTo(before), 2));
}

// A return whose NF-e stands (authorised, or sent and never answered)
// keeps its rows as the note declares them: refused, naming the note, with
// `afterwards` what to do once it is cancelled. Looked for under the lock a
// note's hold takes, so a note another counter holds meanwhile is seen here
// once committed, or finds the return as this transaction leaves it.
void requireNoStandingNote(Connection& c, const QString& documento, const QString& afterwards) {
    const QString refusal = LiveNotes::itemRefusal(c, documento, QString(codes::MoveSaleReturn),
                                                   SaleReturns::kPayee, afterwards);
    if (!refusal.isEmpty())
        throw AppError(refusal);
}

} // namespace

SaleReturn::SaleReturn(Tdm& dm)
    : dm_(dm), sold_(dm.ZConnection1, QStringLiteral("sold")),
      returned_(dm.ZConnection1, QStringLiteral("returned")) {
    showMoney(sold_);
    showMoney(returned_);
}

SaleReturn::~SaleReturn() = default;

bool SaleReturn::findSale(const QString& vendaI) {
    Tdm::reopenOn(dm_.venda,
                  {QStringLiteral("select * from venda"), QStringLiteral("where vendaI = :vendaI"),
                   QStringLiteral("and fechada = :fechada")},
                  {vendaI, QString(QLatin1Char(codes::SaleClosed))});
    if (dm_.venda.isEmpty())
        return false;
    vendaI_ = vendaI;
    // Given now and kept: the clerk sees it before the first item, and a
    // return found at another counter in the same second gets another.
    Connection& c = dm_.ZConnection1;
    documento_ = RunTransaction(c, [&] { return GeneratedNumbers::draw(c, Clock::now()); });
    Tdm::reopenOn(sold_, kItemList, {vendaI_, QString(codes::MoveSale)});
    return true;
}

void SaleReturn::listReturned() {
    Tdm::reopenOn(returned_, kItemList, {documento_, QString(codes::MoveSaleReturn)});
}

QString SaleReturn::auditNote() const {
    return session().stockLocation() + QStringLiteral(" - ") + session().tradeName();
}

void SaleReturn::returnItem(const SoldItem& item, const QString& typedQuantity) {
    return RunTransaction(dm_.ZConnection1, [&] { return returnItemOnce(item, typedQuantity); });
}

void SaleReturn::returnItemOnce(const SoldItem& item, const QString& typedQuantity) {
    // The return's own refusal stands for a quantity out of bounds; a text
    // that is no number keeps its conversion error.
    const double qtd = ReadTypedNumber(QStringLiteral("Qtd"), typedQuantity);
    if (documento_.isEmpty())
        return;
    Connection& c = dm_.ZConnection1;
    // The sale first, as its cancellation takes it: a cancellation under way
    // finishes before this return reads what was sold, and one that comes
    // later finds this return. Then the product stays locked while its limit
    // is read, so two counters returning the same item cannot both pass it.
    requireClosed(true);
    requireNoStandingNote(c, documento_, QStringLiteral("devolva o item"));
    StockUpdate::lockedStock(c, item.produto);
    if (!QuantityRefusal(QStringLiteral("Qtd"), qtd).isEmpty() ||
        RoundHalfAway(qtd, 6) > RoundHalfAway(returnableOnce(item.produto), 6))
        throw AppError(QStringLiteral("Quantidade Inválida"));
    // The units come back at what the buyer paid for them: their price less
    // their part of the sale's discount, which the row keeps beside it.
    const double discount = returnedDiscount(c, vendaI_, item.produto,
                                             SaleReturns::quantity(c, vendaI_, item.produto), qtd);
    // The document is the sale's return from its first item on: a later
    // return of the same sale counts it.
    c.run(QStringLiteral("INSERT IGNORE INTO vendadevolucao (documento, vendaI) VALUES (?, ?)"),
          {documento_, vendaI_});

    StockMovement m;
    m.data = Clock::today();
    m.TipoMov = QString(codes::MoveSaleReturn);
    m.Tipo = QString(QLatin1Char(codes::DirectionIn));
    m.produto = item.produto;
    m.und = item.und;
    m.qtd = qtd;
    m.VlrUnit = item.VlrUnit;
    m.desconto = discount;
    m.VlrTotal = RoundHalfAway(RoundHalfAway(qtd * item.VlrUnit, 2) - discount, 2);
    m.documento = documento_;
    m.favorecido = SaleReturns::kPayee;
    m.vendedor = 0;
    m.local = QStringLiteral("1");
    const StockChange change = StockUpdate::moveStock(c, m);

    const QString typed = typedQuantity.trimmed();
    AuditRow::writeAll(dm_, {AuditRow::of(AuditRoutine::MovEstoque, codes::AuditInsertion,
                                          QStringLiteral("ED - QTD: ") + typed, item.produto,
                                          auditNote() + QStringLiteral(" - ") + documento_),
                             AuditRow::of(AuditRoutine::Estoque, codes::AuditChange,
                                          change.history(QStringLiteral("Devolveu"), qtd),
                                          item.produto, auditNote())});
    listReturned();
}

double SaleReturn::returnable(int produto) {
    if (documento_.isEmpty())
        return 0.0;
    requireClosed(false);
    return returnableOnce(produto);
}

void SaleReturn::requireClosed(bool lock) {
    if (!ClosedSale::read(dm_.ZConnection1, vendaI_, lock))
        throw AppError(kSaleNotClosed);
}

double SaleReturn::returnableOnce(int produto) {
    // What the sale sold of the product, less what came back of it under
    // any return of the sale: this visit's and every earlier one's.
    Connection& c = dm_.ZConnection1;
    const double sold =
        c.scalar(QStringLiteral("SELECT COALESCE(SUM(qtd), 0) FROM movestoque WHERE documento = ? "
                                "AND produto = ? AND TipoMov = ?"),
                 {vendaI_, produto, QString(codes::MoveSale)})
            .toDouble();
    return RoundHalfAway(sold - SaleReturns::quantity(c, vendaI_, produto), 6);
}

bool SaleReturn::removeItem(int produto) {
    return RunTransaction(dm_.ZConnection1, [&] { return removeItemOnce(produto); });
}

bool SaleReturn::removeItemOnce(int produto) {
    if (documento_.isEmpty())
        return false;
    Connection& c = dm_.ZConnection1;
    requireNoStandingNote(c, documento_, QStringLiteral("retire o item"));
    // Every return row of the product in this document leaves, and its
    // quantity leaves the stock again.
    const std::vector<DeletedMovement> rows = StockUpdate::deleteMovements(
        c, QStringLiteral("documento = ? AND produto = ? AND favorecido = ? AND TipoMov = ?"),
        {documento_, produto, SaleReturns::kPayee, QString(codes::MoveSaleReturn)});
    if (rows.empty())
        return false;
    // One "ESTOQUE" row for them all: the stock before the first, after the last.
    double qtd = 0.0;
    std::optional<StockChange> change;
    for (const DeletedMovement& row : rows) {
        qtd += row.qtd;
        if (row.change && !change)
            change = row.change;
        else if (row.change)
            change->after = row.change->after;
    }
    if (!change) {
        const double stock = StockUpdate::lockedStock(c, produto);
        change = StockChange{produto, stock, stock};
    }
    AuditRow::writeAll(
        dm_, {AuditRow::of(AuditRoutine::MovEstoque, codes::AuditDeletion,
                           QStringLiteral("ED - QTD: ") + FloatToStr(qtd), produto,
                           auditNote() + QStringLiteral(" - ") + documento_),
              AuditRow::of(AuditRoutine::Estoque, codes::AuditChange,
                           change->history(QStringLiteral("Cancel"), qtd), produto, auditNote())});
    listReturned();
    return true;
}

double SaleReturn::returnTotal() {
    if (documento_.isEmpty())
        return 0.0;
    return RoundHalfAway(
        dm_.ZConnection1
            .scalar(QStringLiteral("SELECT COALESCE(SUM(VlrTotal), 0) FROM movestoque "
                                   "WHERE documento = ? AND TipoMov = ?"),
                    {documento_, QString(codes::MoveSaleReturn)})
            .toDouble(),
        2);
}

ReturnNote SaleReturn::note() {
    return RunTransaction(dm_.ZConnection1, [&] { return noteOnce(); });
}

ReturnNote SaleReturn::noteOnce() {
    ReturnNote n;
    Connection& c = dm_.ZConnection1;
    n.shop = ShopParameters::heading(dm_.ZConnection1);
    n.vendaI = vendaI_;
    n.devolucao = documento_;
    QVariant cliente;
    Query& v = dm_.venda;
    Tdm::reopenOn(v,
                  {QStringLiteral("select * from venda"), QStringLiteral("where vendaI = :vendaI"),
                   QStringLiteral("and fechada = :fechada")},
                  {vendaI_, QString(QLatin1Char(codes::SaleClosed))});
    // A sale cancelled since it was found took its returns with it: there
    // is nothing left to print a note of.
    if (v.isEmpty())
        throw AppError(kSaleNotClosed);
    n.data = v.fieldByName(QStringLiteral("data")).asDate();
    cliente = v.fieldByName(QStringLiteral("cliente")).value();
    Query& cl = dm_.clientes;
    Tdm::reopenOn(
        cl, {QStringLiteral("select * from clientes"), QStringLiteral("where codigo = :codigo")},
        {cliente});
    if (!cl.isEmpty()) {
        n.clienteNome = cl.fieldByName(QStringLiteral("nome")).asString();
        n.clienteCpf = cl.fieldByName(QStringLiteral("cpf")).asString();
        n.clienteFone = cl.fieldByName(QStringLiteral("fone1")).asString();
    }
    // Each item at its price, as the sale's receipt printed it; the
    // discount its units carried is taken off below them.
    QSqlQuery items = c.run(QStringLiteral("SELECT P.nome, E.VlrUnit, E.qtd, E.VlrTotal, "
                                           "COALESCE(E.desconto, 0) FROM movestoque E JOIN "
                                           "produtos P ON E.produto = P.codigo WHERE "
                                           "E.documento = ? AND E.TipoMov = ?"),
                            {documento_, QString(codes::MoveSaleReturn)});
    double desconto = 0.0;
    while (items.next()) {
        const double discount = items.value(4).toDouble();
        desconto += discount;
        n.items.push_back({items.value(0).toString(), items.value(1).toDouble(),
                           items.value(2).toDouble(),
                           RoundHalfAway(items.value(3).toDouble() + discount, 2)});
    }
    n.total = returnTotal();
    n.desconto = RoundHalfAway(desconto, 2);
    n.subtotal = RoundHalfAway(n.total + n.desconto, 2);

    AuditRow::of(AuditRoutine::Devolucao, codes::AuditInsertion,
                 QStringLiteral("DOC: ") + documento_, cliente,
                 QStringLiteral("Nº VENDA: ") + vendaI_, n.total)
        .writeThroughDataset(dm_);
    listReturned();
    return n;
}

} // namespace qv
