#include "app/AuditMovementRepair.h"
#include "data/AuditRow.h"
#include "data/CodeSets.h"
#include "data/Procedures.h"
#include "data/Session.h"
#include "data/StockMovement.h"
#include "data/Tdm.h"
#include "platform/db/Query.h"
#include "platform/db/TransactionGuard.h"
#include "platform/locale/NumberFormat.h"
#include "routines/AmountText.h"

#include <QSqlQuery>

namespace qv {

namespace {

const QString QuantityMark = QStringLiteral("QTD: ");
const QString Separator = QStringLiteral(" - ");

struct Recorded {
    QString tipoMov;
    QString quantityText;
};

// The movement type and quantity text of a stock-movement audit row;
// nothing when the row records no movement. Two forms record one: the
// type, " - " and the quantity after "QTD: " ("SV - QTD: 2"), and the
// stock window's type, a blank, the product's name, " - " and the
// quantity after the last " - " ("EC LENTE - 3").
std::optional<Recorded> recordedMovement(const AuditMovementRepair::Entry& row) {
    if (row.rotina.trimmed() != CodeSets::routineWord(AuditRoutine::MovEstoque))
        return std::nullopt;
    const QString type = row.historico.left(2);
    if (!CodeSets::movementType(type))
        return std::nullopt;
    if (row.historico.mid(2, Separator.size()) == Separator) {
        const qsizetype mark = row.historico.indexOf(QuantityMark);
        if (mark < 0)
            return std::nullopt;
        const qsizetype from = mark + QuantityMark.size();
        const qsizetype blank = row.historico.indexOf(QLatin1Char(' '), from);
        return Recorded{type, row.historico.mid(from, blank < 0 ? -1 : blank - from)};
    }
    if (row.historico.mid(2, 1) != QLatin1String(" "))
        return std::nullopt;
    const qsizetype last = row.historico.lastIndexOf(Separator);
    if (last < 3)
        return std::nullopt;
    return Recorded{type, row.historico.mid(last + Separator.size()).trimmed()};
}

// The document a stock writer names at the end of the note
// ("1 - OTICA - 005-000563"); empty when the note names none.
QString documentOfNote(const QString& obs) {
    const qsizetype at = obs.lastIndexOf(Separator);
    return at < 0 ? QString() : obs.mid(at + Separator.size()).trimmed();
}

} // namespace

std::vector<AuditMovementRepair::Entry> AuditMovementRepair::entriesOf(Query& rastro) {
    std::vector<Entry> rows;
    if (!rastro.isActive())
        return rows;
    while (rastro.canFetchMore())
        rastro.fetchMore(4096);
    const int data = rastro.fieldByName(QStringLiteral("data")).index();
    const int rotina = rastro.fieldByName(QStringLiteral("rotina")).index();
    const int historico = rastro.fieldByName(QStringLiteral("historico")).index();
    const int favorecido = rastro.fieldByName(QStringLiteral("favorecido")).index();
    const int obs = rastro.fieldByName(QStringLiteral("obs")).index();
    rows.reserve(rastro.fetchedRows());
    for (int r = 0; r < rastro.fetchedRows(); ++r)
        rows.push_back({rastro.valueAt(r, data).toDate(), rastro.valueAt(r, rotina).toString(),
                        rastro.valueAt(r, historico).toString(), rastro.valueAt(r, favorecido),
                        rastro.valueAt(r, obs).toString()});
    return rows;
}

AuditMovementRepair::Outcome AuditMovementRepair::run(const std::vector<Entry>& rows) {
    Outcome outcome;
    for (const Entry& row : rows) {
        RowResult result = RowResult::Failed;
        try {
            result = repair(row);
        } catch (const std::exception&) {
            // The row's transaction is rolled back; the walk goes on.
        }
        switch (result) {
        case RowResult::Repaired:
            ++outcome.repaired;
            break;
        case RowResult::Skipped:
            ++outcome.skipped;
            break;
        case RowResult::Failed:
            ++outcome.failed;
            break;
        }
    }
    return outcome;
}

AuditMovementRepair::RowResult AuditMovementRepair::repair(const Entry& row) {
    const std::optional<Recorded> recorded = recordedMovement(row);
    if (!recorded)
        return RowResult::Skipped;
    const std::optional<double> qtd = ParseDecimalComma(recorded->quantityText);
    bool isCode = false;
    const int code = row.favorecido.toInt(&isCode);
    if (!qtd || *qtd <= 0 || row.favorecido.isNull() || !isCode || !row.data.isValid())
        return RowResult::Failed;

    Connection& c = dm_.ZConnection1;
    TransactionGuard tx(c);
    // A movement of the product that day, or the very document the note
    // names (the audit row of an earlier repair, dated the day it ran).
    const QString noted = documentOfNote(row.obs);
    QSqlQuery found =
        c.run(QStringLiteral("SELECT 1 FROM movestoque WHERE produto = ? AND (`data` = ? OR "
                             "(documento = ? AND TipoMov = ?)) LIMIT 1"),
              {code, row.data, noted.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : noted,
               recorded->tipoMov});
    if (found.next())
        return RowResult::Skipped;
    const std::optional<Product> p = product(code);
    if (!p)
        return RowResult::Failed;

    const QString documento = row.data.toString(QStringLiteral("ddMMyy"));
    StockMovement m;
    m.data = row.data;
    m.TipoMov = recorded->tipoMov;
    m.Tipo = row.historico.left(1);
    m.produto = code;
    m.und = p->und;
    m.qtd = *qtd;
    m.VlrUnit = p->compra;
    m.VlrTotal = RoundHalfAway(p->compra * *qtd, 2);
    m.documento = documento;
    m.favorecido = m.Tipo == QLatin1String("E") ? 1 : 2;
    m.local = session().stockLocation();
    Procedures::sp_i_movestoque(c, m);

    AuditRow audit;
    audit.rotina = AuditRoutine::MovEstoque;
    audit.operacao = codes::AuditInsertion;
    audit.historico = recorded->tipoMov + QStringLiteral(" - QTD: ") + recorded->quantityText;
    audit.favorecido = code;
    audit.obs =
        session().stockLocation() + Separator + session().tradeName() + Separator + documento;
    audit.writeThroughProcedure(dm_);
    tx.commit();
    return RowResult::Repaired;
}

std::optional<AuditMovementRepair::Product> AuditMovementRepair::product(int code) {
    if (const auto it = products_.constFind(code); it != products_.constEnd())
        return *it;
    QSqlQuery q = dm_.ZConnection1.run(
        QStringLiteral("SELECT undint, compra FROM produtos WHERE codigo = ?"), {code});
    std::optional<Product> p;
    if (q.next())
        p = Product{q.value(0).toString(), q.value(1).toDouble()};
    products_.insert(code, p);
    return p;
}

QString AuditMovementRepair::message(const Outcome& o) {
    return QStringLiteral("Movimentos recriados: %1 - Ignorados: %2 - Com erro: %3")
        .arg(o.repaired)
        .arg(o.skipped)
        .arg(o.failed);
}

} // namespace qv
