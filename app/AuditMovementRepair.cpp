#include "app/AuditMovementRepair.h"
#include "books/StockUpdate.h"
#include "data/AuditRow.h"
#include "data/CodeSets.h"
#include "data/Session.h"
#include "data/StockMovement.h"
#include "data/Tdm.h"
#include "platform/db/Query.h"
#include "platform/db/StatementBatch.h"
#include "platform/db/TransactionGuard.h"
#include "platform/locale/NumberFormat.h"
#include "routines/AmountText.h"

#include <QMultiHash>
#include <QSet>
#include <QSqlQuery>
#include <optional>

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

// Texts as the server compares them here: letter case does not count.
bool sameText(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

// A movement record whose quantity and product read well.
struct AuditMovementRepair::Candidate {
    QDate data;
    QString historico;
    Recorded recorded;
    double qtd = 0.0;
    int code = 0;
    QString noted; // the document the note names
};

// What the repair of one row writes.
struct AuditMovementRepair::Repair {
    StockMovement movement;
    AuditRow audit;

    void addTo(StatementBatch& batch) const {
        // The movement only: the stock moved when it first happened.
        StockUpdate::recordMovement(batch, movement);
        audit.addTo(batch);
    }
};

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
    const std::span<const Entry> all(rows);
    for (std::size_t from = 0; from < all.size(); from += BlockRows)
        runBlock(all.subspan(from, std::min(BlockRows, all.size() - from)), outcome);
    return outcome;
}

void AuditMovementRepair::runBlock(std::span<const Entry> rows, Outcome& outcome) {
    std::vector<Candidate> candidates;
    for (const Entry& row : rows) {
        const std::optional<Recorded> recorded = recordedMovement(row);
        if (!recorded) {
            ++outcome.skipped;
            continue;
        }
        const std::optional<double> qtd = ParseDecimalComma(recorded->quantityText);
        bool isCode = false;
        const int code = row.favorecido.toInt(&isCode);
        if (!qtd || *qtd <= 0 || row.favorecido.isNull() || !isCode || !row.data.isValid()) {
            ++outcome.failed;
            continue;
        }
        candidates.push_back(
            {row.data, row.historico, *recorded, *qtd, code, documentOfNote(row.obs)});
    }
    if (candidates.empty())
        return;

    std::vector<bool> exist;
    try {
        exist = recordedMovementsExist(candidates);
        readProducts(candidates, exist);
    } catch (const std::exception&) {
        outcome.failed += static_cast<int>(candidates.size());
        return;
    }

    Connection& c = dm_.ZConnection1;
    StatementBatch batch;
    Outcome walked = walk(candidates, exist, [&batch](const Repair& r) {
        r.addTo(batch);
        return true;
    });
    if (!batch.isEmpty()) {
        try {
            TransactionGuard tx(c);
            batch.run(c);
            tx.commit();
        } catch (const std::exception&) {
            // A row was refused and the block's writes went back with the
            // transaction: the block again, one row at a time.
            walked = walk(candidates, exist, [this](const Repair& r) { return writeAlone(r); });
        }
    }
    outcome.repaired += walked.repaired;
    outcome.skipped += walked.skipped;
    outcome.failed += walked.failed;
}

// Whether each candidate's movement is there already: a movement of the
// product that day, or the very document the note names (the audit row of an
// earlier repair, dated the day it ran). The server compares, in one read.
std::vector<bool>
AuditMovementRepair::recordedMovementsExist(const std::vector<Candidate>& candidates) {
    QStringList keys;
    QVariantList values;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const Candidate& k = candidates[i];
        keys << (i == 0 ? QStringLiteral("SELECT ? AS n, ? AS produto, ? AS dia, ? AS documento, "
                                         "? AS tipo")
                        : QStringLiteral("SELECT ?, ?, ?, ?, ?"));
        values << static_cast<int>(i) << k.code << k.data
               << (k.noted.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : k.noted)
               << k.recorded.tipoMov;
    }
    QSqlQuery q = dm_.ZConnection1.run(
        QStringLiteral("SELECT k.n FROM (") + keys.join(QStringLiteral(" UNION ALL ")) +
            QStringLiteral(") k WHERE EXISTS (SELECT 1 FROM movestoque m WHERE m.produto = "
                           "k.produto AND m.`data` = k.dia) OR EXISTS (SELECT 1 FROM movestoque "
                           "m WHERE m.documento = k.documento AND m.produto = k.produto AND "
                           "m.TipoMov = k.tipo)"),
        values);
    std::vector<bool> exist(candidates.size(), false);
    while (q.next())
        exist[q.value(0).toInt()] = true;
    return exist;
}

// The unit and cost of every product a candidate still needs, in one read.
void AuditMovementRepair::readProducts(const std::vector<Candidate>& candidates,
                                       const std::vector<bool>& exist) {
    QSet<int> wanted;
    for (std::size_t i = 0; i < candidates.size(); ++i)
        if (!exist[i] && !products_.contains(candidates[i].code))
            wanted.insert(candidates[i].code);
    if (wanted.isEmpty())
        return;
    QStringList marks;
    QVariantList codes;
    for (const int code : wanted) {
        marks << QStringLiteral("?");
        codes << code;
    }
    QSqlQuery q = dm_.ZConnection1.run(QStringLiteral("SELECT codigo, undint, compra FROM "
                                                      "produtos WHERE codigo IN (") +
                                           marks.join(QStringLiteral(", ")) + QStringLiteral(")"),
                                       codes);
    for (const int code : wanted)
        products_.insert(code, Product{});
    while (q.next())
        products_.insert(q.value(0).toInt(),
                         Product{true, q.value(1).toString(), q.value(2).toDouble()});
}

// The candidates in their order: each one's movement is written unless it
// exists already, on the server or among those the walk wrote before it.
AuditMovementRepair::Outcome AuditMovementRepair::walk(const std::vector<Candidate>& candidates,
                                                       const std::vector<bool>& exist,
                                                       const Write& write) {
    struct Written {
        QDate data;
        QString documento;
        QString tipoMov;
    };
    QMultiHash<int, Written> written; // by product
    const auto writtenBefore = [&written](const Candidate& k) {
        for (auto it = written.constFind(k.code); it != written.constEnd() && it.key() == k.code;
             ++it)
            if (it->data == k.data || (!k.noted.isEmpty() && sameText(it->documento, k.noted) &&
                                       sameText(it->tipoMov, k.recorded.tipoMov)))
                return true;
        return false;
    };

    Outcome o;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const Candidate& k = candidates[i];
        if (exist[i] || writtenBefore(k)) {
            ++o.skipped;
            continue;
        }
        const Product p = products_.value(k.code);
        if (!p.found) {
            ++o.failed;
            continue;
        }
        const QString documento = k.data.toString(QStringLiteral("ddMMyy"));
        Repair r;
        StockMovement& m = r.movement;
        m.data = k.data;
        m.TipoMov = k.recorded.tipoMov;
        m.Tipo = k.historico.left(1);
        m.produto = k.code;
        m.und = p.und;
        m.qtd = k.qtd;
        m.VlrUnit = p.compra;
        m.VlrTotal = RoundHalfAway(p.compra * k.qtd, 2);
        m.documento = documento;
        m.favorecido = m.Tipo == QLatin1String("E") ? 1 : 2;
        m.local = session().stockLocation();

        AuditRow& audit = r.audit;
        audit.rotina = AuditRoutine::MovEstoque;
        audit.operacao = codes::AuditInsertion;
        audit.historico = k.recorded.tipoMov + QStringLiteral(" - QTD: ") + k.recorded.quantityText;
        audit.favorecido = k.code;
        audit.obs =
            session().stockLocation() + Separator + session().tradeName() + Separator + documento;
        if (!write(r)) {
            ++o.failed;
            continue;
        }
        ++o.repaired;
        written.insert(k.code, {k.data, documento, k.recorded.tipoMov});
    }
    return o;
}

bool AuditMovementRepair::writeAlone(const Repair& repair) {
    Connection& c = dm_.ZConnection1;
    try {
        TransactionGuard tx(c);
        StatementBatch batch;
        repair.addTo(batch);
        batch.run(c);
        tx.commit();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

QString AuditMovementRepair::message(const Outcome& o) {
    return QStringLiteral("Movimentos recriados: %1 - Ignorados: %2 - Com erro: %3")
        .arg(o.repaired)
        .arg(o.skipped)
        .arg(o.failed);
}

} // namespace qv
