/*
 * Checks one typed stock movement and writes it, and answers the lookups that fill the entry
 * fields around it. The pieces meet in record: it tests the user's level against the type,
 * converts the texts, checks the values, loads the product, converts quantity and price to the
 * internal unit, ties a purchase to its supplier's note and then writes everything in one
 * transaction. A refusal comes back as a text and an empty text means success, while an
 * unconvertible text or an unknown product throws. No result is kept between calls, so each lookup
 * runs its query again.
 */
#include "stock/StockEntry.h"
#include "books/FiscalNotes.h"
#include "books/GeneratedNumbers.h"
#include "data/AccessGate.h"
#include "data/AuditRow.h"
#include "data/CodeSets.h"
#include "data/LiveNotes.h"
#include "data/Session.h"
#include "data/Tdm.h"
#include "platform/core/AppError.h"
#include "platform/db/RetriedTransaction.h"
#include "platform/db/TransactionGuard.h"
#include "platform/locale/Clock.h"
#include "platform/locale/NumberFormat.h"
#include "routines/AmountBounds.h"
#include "routines/FieldTexts.h"
#include "routines/TypedCode.h"
#include "stock/PartyNames.h"

#include <QSqlQuery>

namespace qv {

namespace {

// The types a user below the full level may record.
const QLatin1String kLimitedTypes[] = {QLatin1String("SC"), QLatin1String("SB"),
                                       QLatin1String("ED")};

// Takes the first row of a query built on kProductColumns, or nothing when there is none. Values
// are read by position, so these indexes and that column order must change together. Turning a
// null or zero qtdemb into 1 also keeps proposedPrice and stored from dividing by zero.
std::optional<StockProduct> productOf(QSqlQuery& q) {
    if (!q.next())
        return std::nullopt;
    StockProduct p;
    p.codigo = q.value(0).toInt();
    p.nome = q.value(1).toString();
    p.undint = q.value(2).toString();
    p.undext = q.value(3).toString();
    // A product registered without a package size holds one unit a package.
    p.qtdemb = q.value(4).isNull() || q.value(4).toDouble() == 0.0 ? 1.0 : q.value(4).toDouble();
    p.compra = q.value(5).toDouble();
    p.venda = q.value(6).toDouble();
    return p;
}

// The trailing blank lets each caller append its WHERE clause directly.
const QString kProductColumns =
    QStringLiteral("SELECT codigo, nome, undint, undext, qtdemb, compra, venda FROM produtos ");

} // namespace

// Transfers are left out here, and mayEnter tests against this list, so a transfer is refused at
// every level, a manager's included.
QStringList StockEntry::typeTexts() {
    QStringList texts;
    for (const MovementTypeCode& m : CodeSets::movementTypes())
        if (m.direction != codes::DirectionTransfer)
            texts << QString::fromUtf8(m.text);
    return texts;
}

// The whole list text has to match, not just its code: a bare "SC" is refused even though that
// code is in kLimitedTypes. The list test comes first, so it binds managers too.
bool StockEntry::mayEnter(QChar level, const QString& typeText) {
    if (!typeTexts().contains(typeText))
        return false;
    if (CodeSets::isManager(level))
        return true;
    for (const QLatin1String code : kLimitedTypes)
        if (typeCode(typeText) == code)
            return true;
    return false;
}

// A manager is refused only for a text outside the list, hence the general message; anyone else is
// told the three codes open to them.
QString StockEntry::typeRefusal(QChar level) {
    return CodeSets::isManager(level) ? QStringLiteral("Tipo de Movimento Inválido")
                                      : QStringLiteral("Escolha: SC ou SB ou ED");
}

QChar StockEntry::userLevel() {
    return AccessGate(dm_).level(session().accessUser(), QStringLiteral("parametros"), true);
}

bool StockEntry::counterpartIsClient(const QString& typeText) {
    return !codes::MovePartyIsSupplier(typeText);
}

std::optional<QString> StockEntry::counterpartName(const QString& typeText, const QString& code) {
    return PartyNames::of(dm_.ZConnection1,
                          counterpartIsClient(typeText) ? PartyNames::Kind::Client
                                                        : PartyNames::Kind::Supplier,
                          code);
}

QString StockEntry::counterpartMissing(const QString& typeText) {
    return counterpartIsClient(typeText) ? QStringLiteral("Cliente não Localizado")
                                         : QStringLiteral("Fornecedor não Localizado");
}

// A barcode wins over a code: if the typed digits are one product's barcode and another's code,
// the barcode's product is returned. Blank text runs no query.
std::optional<StockProduct> StockEntry::findProduct(const QString& typed) {
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    QSqlQuery byBarcode = dm_.ZConnection1.run(
        kProductColumns + QStringLiteral("WHERE codbarra = ? LIMIT 1"), {text});
    if (auto p = productOf(byBarcode))
        return p;
    const std::optional<int> code = ParseTypedCode(text);
    if (!code)
        return std::nullopt;
    return product(*code);
}

std::optional<StockProduct> StockEntry::product(int codigo) {
    QSqlQuery q =
        dm_.ZConnection1.run(kProductColumns + QStringLiteral("WHERE codigo = ?"), {codigo});
    return productOf(q);
}

// Any unit other than undint counts as a package. With compra 24 and qtdemb 12, an entry is
// proposed at 24 for a package and 2 for an internal unit.
double StockEntry::proposedPrice(const StockProduct& p, QChar direction, const QString& unit) {
    if (direction != QLatin1Char(codes::DirectionIn))
        return p.venda;
    return unit != p.undint ? p.compra : p.compra / p.qtdemb;
}

// Quantity is multiplied and price divided by the same qtdemb, so their product stays the same: 3
// packages of 12 at 24 become 36 units at 2, both worth 72.
StoredQuantity StockEntry::stored(const StockProduct& p, const QString& unit, double quantity,
                                  double unitPrice) {
    if (unit != p.undint)
        return {p.undint, quantity * p.qtdemb, unitPrice / p.qtdemb};
    return {unit, quantity, unitPrice};
}

// Stops at the first failure, quantity first and then the amounts in the order listed, so the
// operator sees one message at a time.
QString StockEntry::valueRefusal(double qtd, double unitario, double total, double baseIcms,
                                 double vlrIcms) {
    // The type alone tells the direction: a quantity below zero would turn
    // an exit into an entry, and none moves nothing.
    if (QString refusal = QuantityRefusal(QStringLiteral("Quantidade"), qtd); !refusal.isEmpty())
        return refusal;
    const std::pair<double, const char*> amounts[] = {{unitario, "Vlr. Unitário"},
                                                      {total, "Vlr. Total"},
                                                      {baseIcms, "Base ICMS"},
                                                      {vlrIcms, "Vlr. ICMS"}};
    for (const auto& [value, field] : amounts)
        if (QString refusal = AmountRefusal(QString::fromUtf8(field), value); !refusal.isEmpty())
            return refusal;
    return QString();
}

QStringList StockEntry::noteSeries(const QString& typeText, const QString& code,
                                   const QString& documento) {
    const auto supplier = fields::wholeNumber(code);
    if (typeCode(typeText) != codes::MovePurchase || !supplier)
        return {};
    return FiscalNotes::seriesHeld(dm_.ZConnection1, documento, *supplier, QStringLiteral("E"))
        .texts();
}

// The checks come before the transaction opens, except the one for a standing note, which runs
// inside it. Callers must handle both outcomes: a returned message and a thrown error.
QString StockEntry::record(const StockEntryTexts& t, StockChange* change, QString* documento) {
    // The level is read at the save itself, so a type offered earlier under another level is still
    // refused here.
    const QChar level = userLevel();
    if (!mayEnter(level, t.tipo))
        return typeRefusal(level);
    const QDate data = fields::dateOrThrow(t.data);
    const int produto = fields::wholeOrThrow(t.produto);
    const int favorecido = fields::wholeOrThrow(t.cliente);
    const double qtd = ReadTypedNumber(QStringLiteral("QTD"), t.qtd);
    const double unitario = ReadTypedNumber(QStringLiteral("Vlr. Unitário"), t.unitario);
    const double total = ReadTypedAmount(QStringLiteral("Vlr. Total"), t.total);
    const double baseIcms = ReadTypedNumberOr0(QStringLiteral("Base ICMS"), t.baseIcms);
    const double vlrIcms = ReadTypedAmountOr0(QStringLiteral("Vlr. ICMS"), t.vlrIcms);
    if (const QString refusal = valueRefusal(qtd, unitario, total, baseIcms, vlrIcms);
        !refusal.isEmpty())
        return refusal;
    const std::optional<StockProduct> p = product(produto);
    if (!p)
        throw AppError(QStringLiteral("Produto não Localizado"));

    const QString tipoMov = typeCode(t.tipo);
    // The conversion uses the product as just loaded, not the price or package size the window may
    // have shown.
    const StoredQuantity s = stored(*p, t.und, qtd, unitario);
    StockMovement m;
    m.data = data;
    m.TipoMov = tipoMov;
    // The first letter of the list text: "E" for "EC - ENTRADA POR COMPRA".
    m.Tipo = t.tipo.left(1);
    m.produto = produto;
    m.und = s.und;
    m.qtd = s.qtd;
    m.VlrUnit = s.VlrUnit;
    // The total is stored as typed; it is neither recomputed from the converted quantity and price
    // nor compared with them.
    m.VlrTotal = total;
    // True when the number has to be drawn inside the transaction. It also switches off the note
    // tie and the standing-note check, which apply to a number the operator supplied.
    const bool numbered = t.documento.isEmpty() || t.documentoProposed;
    m.documento = t.documento;
    m.favorecido = favorecido;
    m.local = QStringLiteral("1");
    m.baseicms = baseIcms;
    m.vlricms = vlrIcms;

    Connection& c = dm_.ZConnection1;
    // Sets nftipo and nfserie together or not at all: when seriesChosen gives a null series, the
    // movement goes in without a note. It must run before moveStock, which receives m.
    const auto tieToNote = [&] {
        // A number given from the moment is no supplier's note.
        if (tipoMov != codes::MovePurchase || numbered)
            return QString();
        const HeldSeries series =
            FiscalNotes::seriesHeld(c, m.documento, favorecido, QStringLiteral("E"));
        // Only the choice of series is covered: its AppError becomes a returned refusal, while an
        // error from seriesHeld above still reaches the caller as an exception.
        try {
            const QVariant serie = FiscalNotes::seriesChosen(QStringLiteral("fornecedor"),
                                                             m.documento, series, t.nfserie);
            if (!serie.isNull()) {
                m.nftipo = QStringLiteral("E");
                m.nfserie = serie;
            }
        } catch (const AppError& e) {
            return e.message();
        }
        return QString();
    };
    if (const QString refusal = tieToNote(); !refusal.isEmpty())
        return refusal;
    // Carries a refusal out of the lambda, whose own return value is the stock change.
    QString refusal;
    const StockChange moved = RunTransaction(c, [&]() -> StockChange {
        // First, before the product is locked: a counter giving the same
        // number waits here, then takes the next second.
        if (numbered)
            m.documento = t.documento.isEmpty() ? GeneratedNumbers::draw(c, Clock::now())
                                                : GeneratedNumbers::draw(c, t.documento);
        else if (const QString standing =
                     LiveNotes::itemRefusal(c, m.documento, tipoMov, favorecido);
                 !standing.isEmpty()) {
            // Returning instead of throwing ends the transaction before moveStock, with no
            // movement, stock change or audit row written.
            refusal = standing;
            return {};
        }
        // m.documento is final by now, so the movement and the audit row below carry the same
        // number.
        const StockChange done = StockUpdate::moveStock(c, m);
        if (tipoMov == codes::MovePurchase)
            c.run(QStringLiteral("UPDATE produtos SET ativo = 'S' WHERE codigo = ?"), {produto});
        // The audit browser rebuilds a lost movement from this history: the type,
        // a blank, the product's name, " - " and the quantity typed.
        AuditRow::of(AuditRoutine::MovEstoque, codes::AuditInsertion,
                     tipoMov + QLatin1Char(' ') + p->nome + QStringLiteral(" - ") + t.qtd, produto,
                     session().tradeName() + QStringLiteral(" - ") + m.documento)
            .writeThroughProcedure(dm_);
        return done;
    });
    if (!refusal.isEmpty())
        return refusal;
    // Both outputs are set only once the transaction has succeeded; after a refusal or an
    // exception they keep what the caller had in them.
    if (change)
        *change = moved;
    if (documento)
        *documento = m.documento;
    return QString();
}

} // namespace qv
