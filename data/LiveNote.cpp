/*
 * Finds the newest row of `nfe_emissao` that stands for a document, authorised or still
 * unanswered, and words it for messages. The query fills a LiveNote by column position, and the
 * name and state are then built from those fields alone, with no second read.
 */
#include "data/LiveNote.h"
#include "data/CodeSets.h"
#include "platform/db/Connection.h"

#include <QSqlQuery>

namespace qv {

bool LiveNote::authorised() const {
    return situacao == codes::NoteAuthorised;
}

QString LiveNote::name() const {
    return QStringLiteral("%1 %2 (série %3, chave %4)")
        .arg(modelo == 65 ? QStringLiteral("NFC-e") : QStringLiteral("NF-e"))
        .arg(numero)
        .arg(serie)
        .arg(chave);
}

QString LiveNote::state() const {
    if (authorised())
        return QStringLiteral("autorizada (protocolo %1)").arg(protocolo);
    return QStringLiteral("enviada e ainda sem resposta da SEFAZ");
}

std::optional<LiveNote> LiveNote::of(Connection& connection, const QString& documento,
                                     const QString& tipomov, bool lock) {
    if (documento.isEmpty())
        return std::nullopt;
    // The values follow the marks in order: document, movement type, then the two standing states.
    // FOR UPDATE goes after LIMIT, and the lock it takes lasts until the transaction ends, so
    // `lock` serves a caller that has one open.
    QSqlQuery q = connection.run(
        QStringLiteral(
            "SELECT id, modelo, serie, numero, chave, situacao, protocolo FROM nfe_emissao "
            "WHERE documento = ? AND tipomov = ? AND situacao IN (?, ?) ORDER BY id "
            "DESC LIMIT 1") +
            (lock ? QStringLiteral(" FOR UPDATE") : QString()),
        {documento, tipomov, QString(codes::NoteAuthorised), QString(codes::NoteUnanswered)});
    if (!q.next())
        return std::nullopt;
    LiveNote note;
    note.id = q.value(0).toInt();
    note.modelo = q.value(1).toInt();
    note.serie = q.value(2).toInt();
    note.numero = q.value(3).toInt();
    note.chave = q.value(4).toString();
    note.situacao = q.value(5).toString();
    note.protocolo = q.value(6).toString();
    return note;
}

} // namespace qv
