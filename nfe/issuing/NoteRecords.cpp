#include "nfe/issuing/NoteRecords.h"
#include "books/FiscalNotes.h"
#include "data/CodeSets.h"
#include "data/LiveNotes.h"
#include "data/ShopParameters.h"
#include "nfe/issuing/NoteDelivery.h"
#include "nfe/issuing/NoteNumbers.h"
#include "nfe/issuing/NoteParts.h"
#include "nfe/model/AccessKey.h"
#include "nfe/model/DocumentChecks.h"
#include "nfe/model/TimeZone.h"
#include "platform/db/Connection.h"
#include "platform/db/RetriedTransaction.h"

#include <QSqlQuery>
#include <QStringList>

#include <algorithm>

namespace qv::nfe {
namespace {

const QString kColumns = QStringLiteral(
    "id, modelo, serie, numero, documento, tipomov, chave, xml, situacao, cstat, xmotivo, "
    "protocolo, recibo, cliente");

NoteRecord current(const QSqlQuery& q) {
    NoteRecord r;
    r.id = q.value(0).toInt();
    r.modelo = q.value(1).toInt();
    r.serie = q.value(2).toInt();
    r.numero = q.value(3).toInt();
    r.documento = q.value(4).toString();
    r.tipomov = q.value(5).toString();
    r.chave = q.value(6).toString();
    r.xml = q.value(7).toString();
    r.situacao = q.value(8).toString();
    r.cstat = q.value(9).toInt();
    r.xmotivo = q.value(10).toString();
    r.protocolo = q.value(11).toString();
    r.recibo = q.value(12).toString();
    r.cliente = q.value(13).toInt();
    return r;
}

std::optional<NoteRecord> first(QSqlQuery q) {
    if (!q.next())
        return std::nullopt;
    return current(q);
}

QVariant clientOf(const NoteRecord& record) {
    return record.cliente > 0 ? QVariant(record.cliente) : QVariant(QMetaType::fromType<int>());
}

} // namespace

QString NoteRecord::name() const {
    // An earlier version kept a sale's NFC-e by its protocol alone.
    if (numero == 0 && chave.isEmpty())
        return QStringLiteral("%1 (protocolo %2)")
            .arg(modelo == 65 ? QStringLiteral("NFC-e") : QStringLiteral("NF-e"), protocolo);
    return QStringLiteral("%1 %2 (série %3, chave %4)")
        .arg(modelo == 65 ? QStringLiteral("NFC-e") : QStringLiteral("NF-e"))
        .arg(numero)
        .arg(serie)
        .arg(chave);
}

std::optional<NoteRecord> NoteRecords::lastOf(Connection& connection, const QString& documento,
                                              int modelo, std::optional<int> serie,
                                              const QString& tipomov,
                                              std::optional<int> favorecido) {
    QString sql = QStringLiteral("SELECT ") + kColumns +
                  QStringLiteral(" FROM nfe_emissao E WHERE E.documento = ? AND E.modelo = ?");
    QVariantList values{documento, modelo};
    if (serie) {
        sql += QStringLiteral(" AND E.serie = ?");
        values << *serie;
    }
    if (favorecido) {
        sql += QStringLiteral(" AND E.tipomov = ? AND ") +
               LiveNotes::partyCondition(QStringLiteral("E."));
        values << tipomov << LiveNotes::partyValues(*favorecido);
    }
    return first(connection.run(sql + QStringLiteral(" ORDER BY E.id DESC LIMIT 1"), values));
}

std::optional<NoteRecord> NoteRecords::byNumber(Connection& connection, int modelo, int serie,
                                                int numero) {
    return first(connection.run(QStringLiteral("SELECT ") + kColumns +
                                    QStringLiteral(" FROM nfe_emissao WHERE modelo = ? AND "
                                                   "serie = ? AND numero = ? LIMIT 1"),
                                {modelo, serie, numero}));
}

std::optional<NoteRecord> NoteRecords::byKey(Connection& connection, const QString& chave) {
    return first(connection.run(QStringLiteral("SELECT ") + kColumns +
                                    QStringLiteral(" FROM nfe_emissao WHERE chave = ? "
                                                   "ORDER BY id DESC LIMIT 1"),
                                {chave}));
}

std::optional<NoteRecord> NoteRecords::standingOf(Connection& connection, const QString& documento,
                                                  const QString& tipomov, bool lock,
                                                  std::optional<int> favorecido) {
    const std::optional<LiveNote> live =
        LiveNote::of(connection, documento, tipomov, lock, favorecido);
    if (!live)
        return std::nullopt;
    // A note an earlier version issued has no row here: it stands as the
    // register or the sale keeps it.
    if (live->id == 0) {
        NoteRecord older;
        older.modelo = live->modelo;
        older.serie = live->serie.toInt();
        older.numero = live->numero.toInt();
        older.documento = documento;
        older.tipomov = tipomov;
        older.chave = live->chave;
        older.situacao = live->situacao;
        older.protocolo = live->protocolo;
        older.booksCancelled = live->booksCancelled;
        return older;
    }
    return first(connection.run(QStringLiteral("SELECT ") + kColumns +
                                    QStringLiteral(" FROM nfe_emissao WHERE id = ?"),
                                {live->id}));
}

int NoteRecords::highest(Connection& connection, int modelo, int serie) {
    return connection
        .scalar(QStringLiteral("SELECT COALESCE(MAX(numero), 0) FROM nfe_emissao WHERE "
                               "modelo = ? AND serie = ?"),
                {modelo, serie})
        .toInt();
}

NumberHold NoteRecords::hold(Connection& connection, const NoteRecord& record) {
    return RunTransaction(connection, [&] {
        // Every terminal holds its numbers under the same row lock, so the
        // look below and the write after it are one step.
        const int ultnfce = ShopParameters::lockCounters(connection);
        NumberHold result;
        // A sale cancelled meanwhile takes no note: its cancellation takes
        // the same lock, so it has ended before this look, or it finds this
        // note standing once this one ends.
        if (record.tipomov == codes::MoveSale && !record.documento.isEmpty()) {
            result.refusal = NoteDelivery::saleCancelled(connection, record.documento);
            if (!result.refusal.isEmpty())
                return result;
        }
        // The document's standing note, looked for under the same lock: a
        // second counter sending the same sale waits here for the first and
        // then finds its note, never a number of its own.
        result.standing =
            standingOf(connection, record.documento, record.tipomov, true, record.favorecido);
        if (result.standing)
            return result;
        // The note goes out only for what its document holds now: a return's
        // item removed or added, a document or an exit deleted at another
        // counter since the note was built would leave it declaring goods
        // the books no longer hold. Every writer of those rows takes the
        // same lock, and the rows are read share-locked besides: a change
        // under way is waited for and seen, and none comes before the hold
        // ends.
        if (record.declared && !record.documento.isEmpty() &&
            NoteParts::declared(ReadIssuedItems(connection, record.documento, record.tipomov,
                                                record.favorecido, true)) != *record.declared) {
            result.refusal = QStringLiteral(
                "O documento mudou depois da montagem: monte a nota de novo. Nada foi enviado.");
            return result;
        }
        QString sameParty = QStringLiteral("1");
        QVariantList values;
        if (record.favorecido) {
            sameParty = QStringLiteral("E.tipomov <=> ? AND ") +
                        LiveNotes::partyCondition(QStringLiteral("E."));
            values << record.tipomov << LiveNotes::partyValues(*record.favorecido);
        }
        values << record.modelo << record.serie << record.numero;
        QSqlQuery q = connection.run(
            QStringLiteral("SELECT E.id, E.documento, E.situacao, ") + sameParty +
                QStringLiteral(" FROM nfe_emissao E WHERE E.modelo = ? AND E.serie = ? AND "
                               "E.numero = ? FOR UPDATE"),
            values);
        const QDateTime now = ShopNowOfKey(record.chave);
        if (q.next()) {
            // Only the same document's refused or unsent note gives its
            // number back: of a stock document, the same party's.
            NoteRecord held;
            held.situacao = q.value(2).toString();
            if (!record.documento.isEmpty() && q.value(1).toString() == record.documento &&
                q.value(3).toInt() == 1 && held.keepsNumber()) {
                result.id = q.value(0).toInt();
                connection.run(
                    QStringLiteral("UPDATE nfe_emissao SET tipomov = ?, chave = ?, xml = ?, "
                                   "situacao = ?, cstat = NULL, xmotivo = NULL, protocolo = NULL, "
                                   "recibo = NULL, cliente = ?, atualizada = ? WHERE id = ?"),
                    {record.tipomov, record.chave, record.xml, NoteRecord::semResposta(),
                     clientOf(record), now, result.id});
                result.held = true;
            }
        } else {
            const bool usedBySale =
                record.modelo == 55 &&
                NoteNumbers::takenBySale(connection, record.serie, record.numero, record.documento);
            if (!usedBySale) {
                connection.run(
                    QStringLiteral("INSERT INTO nfe_emissao (modelo, serie, numero, documento, "
                                   "tipomov, chave, xml, situacao, cliente, criada, atualizada) "
                                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    {record.modelo, record.serie, record.numero, record.documento, record.tipomov,
                     record.chave, record.xml, NoteRecord::semResposta(), clientOf(record), now,
                     now});
                result.id = connection.scalar(QStringLiteral("SELECT LAST_INSERT_ID()")).toInt();
                result.held = true;
            }
        }
        if (result.held)
            result.number = record.numero;
        else
            result.number = record.modelo == 65
                                ? NoteNumbers::nextNfce(connection, ultnfce, record.serie)
                                : NoteNumbers::nextNfe(connection, record.serie);
        return result;
    });
}

void NoteRecords::answer(Connection& connection, const NoteRecord& record) {
    connection.run(QStringLiteral("UPDATE nfe_emissao SET situacao = ?, cstat = ?, xmotivo = ?, "
                                  "protocolo = ?, recibo = ?, atualizada = ? WHERE id = ?"),
                   {record.situacao, record.cstat, record.xmotivo.left(255), record.protocolo,
                    record.recibo, ShopNowOfKey(record.chave), record.id});
}

void NoteRecords::rekey(Connection& connection, int id, const QString& chave, const QString& xml) {
    connection.run(
        QStringLiteral("UPDATE nfe_emissao SET chave = ?, xml = ?, atualizada = ? WHERE id = ?"),
        {chave, xml, ShopNowOfKey(chave), id});
}

void NoteRecords::markExternal(Connection& connection, const NoteRecord& record,
                               const QString& chave) {
    connection.run(QStringLiteral("UPDATE nfe_emissao SET documento = '', tipomov = NULL, "
                                  "cliente = NULL, chave = ?, xml = NULL, situacao = ?, cstat = ?, "
                                  "xmotivo = ?, protocolo = NULL, recibo = NULL, atualizada = ? "
                                  "WHERE id = ?"),
                   {chave, NoteRecord::externa(), record.cstat, record.xmotivo.left(255),
                    ShopNowOfKey(chave), record.id});
}

QList<NoteRecord> NoteRecords::voided(Connection& connection, const Voiding& voiding) {
    if (voiding.first <= 0 || voiding.last < voiding.first)
        return {};
    return RunTransaction(connection, [&] {
        // Under the lock a number is held under: a hold of one of these
        // numbers has ended before, or finds it voided after.
        ShopParameters::lockCounters(connection);
        const QString range = QStringLiteral(" FROM nfe_emissao WHERE modelo = ? AND serie = ? AND "
                                             "numero BETWEEN ? AND ? AND situacao IN (?, ?, ?)");
        const QVariantList values{voiding.modelo,
                                  voiding.serie,
                                  voiding.first,
                                  voiding.last,
                                  NoteRecord::rejeitada(),
                                  NoteRecord::naoEnviada(),
                                  NoteRecord::semResposta()};
        QList<NoteRecord> freed;
        QSqlQuery q = connection.run(
            QStringLiteral("SELECT ") + kColumns + range + QStringLiteral(" FOR UPDATE"), values);
        while (q.next())
            if (NoteRecord r = current(q); !r.documento.isEmpty())
                freed << r;
        QVariantList update{NoteRecord::inutilizada(), 102, voiding.xmotivo.left(255),
                            voiding.protocolo, voiding.at};
        update << values;
        connection.run(QStringLiteral("UPDATE nfe_emissao SET situacao = ?, cstat = ?, xmotivo = "
                                      "?, protocolo = ?, atualizada = ? WHERE modelo = ? AND "
                                      "serie = ? AND numero BETWEEN ? AND ? AND situacao IN "
                                      "(?, ?, ?)"),
                       update);
        // The range's other numbers, a block of rows at a time; a number
        // that has its row already keeps it as it is.
        constexpr int kBlock = 500;
        for (int from = voiding.first; from <= voiding.last; from += kBlock) {
            const int to = std::min(voiding.last, from + kBlock - 1);
            QStringList rows;
            QVariantList params;
            for (int numero = from; numero <= to; ++numero) {
                rows << QStringLiteral("(?, ?, ?, '', ?, 102, ?, ?, ?, ?)");
                params << voiding.modelo << voiding.serie << numero << NoteRecord::inutilizada()
                       << voiding.xmotivo.left(255) << voiding.protocolo << voiding.at
                       << voiding.at;
            }
            connection.run(QStringLiteral("INSERT INTO nfe_emissao (modelo, serie, numero, "
                                          "documento, situacao, cstat, xmotivo, protocolo, "
                                          "criada, atualizada) VALUES ") +
                               rows.join(QStringLiteral(", ")) +
                               QStringLiteral(" ON DUPLICATE KEY UPDATE id = id"),
                           params);
        }
        return freed;
    });
}

NoteRecord NoteRecord::ofKey(const QString& chave) {
    NoteRecord note;
    note.chave = chave;
    note.modelo = AccessKeyModel(chave).toInt();
    note.serie = AccessKeySeries(chave);
    note.numero = chave.mid(25, 9).toInt();
    return note;
}

QString NoteRecords::followAuthority(Connection& connection, const QString& chave,
                                     bool cancelledThere, bool authorisedThere,
                                     const QString& protocolo) {
    const NoteRecord note = NoteRecord::ofKey(chave);
    if (cancelledThere) {
        // Cancelled in the register alone, it is not cancelled there yet.
        const bool standing =
            connection
                .scalar(QStringLiteral("SELECT 1 FROM nf N WHERE N.chaveNfe = ? AND ") +
                            LiveNotes::registerNoteStands(QStringLiteral("N.")) +
                            QStringLiteral(" LIMIT 1"),
                        QVariantList{chave} + LiveNotes::registerNoteStandsValues())
                .isValid() ||
            (note.modelo == 65 && !protocolo.isEmpty() &&
             connection
                 .scalar(QStringLiteral("SELECT 1 FROM venda WHERE protocolo_nfce = ? LIMIT 1"),
                         {protocolo})
                 .isValid());
        if (!standing)
            return QString();
        cancelled(connection, chave, protocolo);
        return QStringLiteral("A %1 está cancelada na SEFAZ: ela passa a constar cancelada "
                              "também aqui.")
            .arg(note.name());
    }
    if (authorisedThere &&
        RunTransaction(connection, [&] { return FiscalNotes::reinstateIssued(connection, chave); }))
        return reinstatedText(note, protocolo);
    return QString();
}

QString NoteRecords::reinstatedText(const NoteRecord& note, const QString& protocolo) {
    // The register's cancellation deleted the note's items and titles: what
    // it took is known nowhere now, so the clerk is told to look.
    return QStringLiteral("A %1 está autorizada na SEFAZ (protocolo %2): estava cancelada no "
                          "registro de notas fiscais, e lá voltou a valer. Os itens e títulos "
                          "que aquele cancelamento excluiu não voltaram com ela: confira-os "
                          "e lance de novo o que faltar.")
        .arg(note.name(), protocolo);
}

void NoteRecords::cancelled(Connection& connection, const QString& chave,
                            const QString& protocolo) {
    RunTransaction(connection, [&] {
        connection.run(QStringLiteral("UPDATE nfe_emissao SET situacao = ?, atualizada = ? WHERE "
                                      "chave = ? AND situacao IN (?, ?)"),
                       {NoteRecord::cancelada(), ShopNowOfKey(chave), chave,
                        NoteRecord::autorizada(), NoteRecord::semResposta()});
        // The sales list shows a sale's NFC-e by its protocol: a cancelled
        // one says so there, in place of the authorisation's protocol.
        connection.run(
            QStringLiteral("UPDATE venda SET protocolo_nfce = ? WHERE vendaI = (SELECT "
                           "documento FROM nfe_emissao WHERE chave = ? AND modelo = 65 "
                           "AND tipomov = ? AND situacao = ? ORDER BY id DESC LIMIT 1)"),
            {cancelledProtocol(), chave, QString(codes::MoveSale), NoteRecord::cancelada()});
        // An NFC-e an earlier version issued has no row here: its sale kept
        // the authorisation's protocol alone, which the authority matched
        // with the key before it took the event. Found first without a lock,
        // so that no other sale's row waits on this one.
        if (!protocolo.isEmpty() && AccessKeyModel(chave) == QLatin1String("65")) {
            const QVariant sale = connection.scalar(
                QStringLiteral("SELECT vendaI FROM venda WHERE protocolo_nfce = ? LIMIT 1"),
                {protocolo});
            if (sale.isValid())
                connection.run(QStringLiteral("UPDATE venda SET protocolo_nfce = ? WHERE vendaI = "
                                              "? AND protocolo_nfce = ?"),
                               {cancelledProtocol(), sale, protocolo});
        }
        // The register's note of the key follows the authority, whichever
        // window sent the event or found it cancelled.
        FiscalNotes::cancelIssued(connection, chave);
    });
}

} // namespace qv::nfe
