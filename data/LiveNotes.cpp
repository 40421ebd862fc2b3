/*
 * Decides whether a note still stands for a sale or a stock document, and words the refusal a
 * clerk reads when one does. Notes come from two places: the rows of `nfe_emissao`, read through
 * kColumns and noteOf, and, for sales, what an earlier version left in the register `nf` or in the
 * sale itself, read by olderOfSale. itemRefusal takes the counters' lock, has ofStockDocument find
 * the note, and hands it to refusal. The SQL is joined from shared pieces holding "?" marks, so
 * each list of values must keep the order in which its pieces appear in the statement.
 */
#include "data/LiveNotes.h"
#include "data/CodeSets.h"
#include "data/SaleReturns.h"
#include "data/ShopParameters.h"
#include "platform/db/Connection.h"

#include <QSqlQuery>

namespace qv {
namespace {

// noteOf reads these by position, at 1 to 8, because each select puts an order value at 0 before
// them. A column added or moved here must be moved there too. The table has to carry the alias E.
const QString kColumns = QStringLiteral(
    "E.id, E.modelo, E.serie, E.numero, E.chave, E.situacao, E.documento, E.protocolo");
// Holds two marks: wherever this text goes into a statement, liveValues() goes into the values at
// the same place.
const QString kLive = QStringLiteral("E.situacao IN (?, ?)");

QVariantList liveValues() {
    return {QString(codes::NoteAuthorised), QString(codes::NoteUnanswered)};
}

// The columns of kColumns after a leading order column.
LiveNote noteOf(const QSqlQuery& q, const QString& own) {
    LiveNote n;
    n.id = q.value(1).toInt();
    n.modelo = q.value(2).toInt();
    n.serie = q.value(3).toString();
    n.numero = q.value(4).toString();
    n.chave = q.value(5).toString();
    n.situacao = q.value(6).toString();
    n.protocolo = q.value(8).toString();
    const QString documento = q.value(7).toString();
    // A row found under another document's number is a return's note. With sale "300" asked about
    // and a row of document "815", devolucao becomes "815", and refusal() then names that return;
    // for the sale's own row it stays empty.
    if (documento != own)
        n.devolucao = documento;
    return n;
}

bool isSaleExit(const QString& tipoMov) {
    return tipoMov == codes::MoveSale || tipoMov == codes::MoveBonus;
}

// The register's note of a sale's number and client (N), with a key, as an
// earlier version wrote it: the join from the sale (V), and the condition
// that takes the sale's number.
const QString kRegisterNote = QStringLiteral(
    "venda V JOIN nf N ON N.documento = CAST(V.nf AS CHAR) AND N.tipo = 'S' AND N.favorecido = "
    "V.cliente AND COALESCE(N.chaveNfe, '') <> ''");
// A sale whose nf is null or 0 has no number in the register, so it matches no row there.
const QString kRegisterSale = QStringLiteral("V.vendaI = ? AND V.nf > 0");

// The sale's own note that an earlier version issued, the program keeping no
// row of it here: its NF-e, which the register holds under the sale's
// number, its client and a key of which there is no row here, not
// cancelled by its event; or its NFC-e, of which it kept the authorisation's
// protocol in the sale alone (no row here holds it). The NF-e first.
std::optional<LiveNote> olderOfSale(Connection& connection, const QString& vendaI) {
    // The NOT EXISTS leaves a note with a row in `nfe_emissao` to that row's state: once the row
    // says the note no longer stands, the register's copy does not bring it back. The sale's mark
    // comes before the two of registerNoteStands, hence the order of the values.
    QSqlQuery r = connection.run(
        QStringLiteral("SELECT N.documento, N.serie, N.chaveNfe, N.protocoloNfe, "
                       "COALESCE(N.cancelada, '') = 'S' FROM ") +
            kRegisterNote + QStringLiteral(" WHERE ") + kRegisterSale + QStringLiteral(" AND ") +
            LiveNotes::registerNoteStands(QStringLiteral("N.")) +
            QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM nfe_emissao E WHERE E.chave = "
                           "N.chaveNfe) LIMIT 1"),
        QVariantList{vendaI} + LiveNotes::registerNoteStandsValues());
    // Both kinds found below are given as authorised, and id stays 0 since no row of `nfe_emissao`
    // backs them.
    LiveNote n;
    n.situacao = QString(codes::NoteAuthorised);
    if (r.next()) {
        n.modelo = 55;
        n.numero = r.value(0).toString();
        n.serie = r.value(1).toString();
        n.chave = r.value(2).toString();
        n.protocolo = r.value(3).toString();
        // A row flagged 'S' passes registerNoteStands only when its reason is neither of the two
        // that end a note, so the flag here means cancelled in the books alone.
        n.booksCancelled = r.value(4).toInt() == 1;
        return n;
    }
    // An empty or null protocol, or the mark that stands for a cancelled one, counts as no note. A
    // row of this sale with the same protocol also rules it out, as that row's own state decides.
    // A row found therefore carries a real protocol, and an invalid value below means that none
    // was found.
    const QVariant protocolo = connection.scalar(
        QStringLiteral("SELECT TRIM(V.protocolo_nfce) FROM venda V WHERE V.vendaI = ? AND "
                       "COALESCE(TRIM(V.protocolo_nfce), '') NOT IN ('', ?) AND NOT EXISTS "
                       "(SELECT 1 FROM nfe_emissao E WHERE E.documento = V.vendaI AND "
                       "E.protocolo = TRIM(V.protocolo_nfce)) LIMIT 1"),
        {vendaI, QString(codes::NfceProtocolCancelled)});
    if (!protocolo.isValid())
        return std::nullopt;
    n.modelo = 65;
    n.protocolo = protocolo.toString();
    return n;
}

} // namespace

bool LiveNote::authorised() const {
    return situacao == codes::NoteAuthorised;
}

// Whatever is not authorised is worded as unanswered, which fits because the selects here let
// through those two states and no other.
QString LiveNote::state() const {
    if (authorised())
        return QStringLiteral("autorizada (protocolo %1)").arg(protocolo);
    return QStringLiteral("enviada e ainda sem resposta da SEFAZ");
}

std::optional<LiveNote> LiveNote::of(Connection& connection, const QString& documento,
                                     const QString& tipomov, bool lock,
                                     std::optional<int> favorecido) {
    if (documento.isEmpty())
        return std::nullopt;
    QVariantList values{documento, tipomov};
    values << liveValues();
    QString party;
    // The party's condition follows the live states in the statement, so its values are added
    // after theirs. Without a party, a note of the number and type counts whoever it names.
    if (favorecido) {
        party = QStringLiteral(" AND ") + LiveNotes::partyCondition(QStringLiteral("E."));
        values << LiveNotes::partyValues(*favorecido);
    }
    // The constant 0 fills the order column that noteOf skips. The highest id comes first, so the
    // newest standing note is taken.
    QSqlQuery q = connection.run(
        QStringLiteral("SELECT 0, ") + kColumns +
            QStringLiteral(" FROM nfe_emissao E WHERE E.documento = ? AND E.tipomov = ? AND ") +
            kLive + party + QStringLiteral(" ORDER BY E.id DESC LIMIT 1") +
            (lock ? QStringLiteral(" FOR UPDATE") : QString()),
        values);
    if (q.next())
        return noteOf(q, documento);
    // An earlier version's note changes no more while it stands (it is
    // only ever cancelled): read as committed, it needs no lock.
    if (tipomov == codes::MoveSale)
        return olderOfSale(connection, documento);
    return std::nullopt;
}

QString LiveNote::booksCancelledText() {
    return QStringLiteral("O registro de notas fiscais a tem cancelada, mas a SEFAZ não registrou "
                          "o cancelamento: \"Atualizar NFE\" na janela Emissão de NF-e, com o "
                          "número dela, põe no registro o que a SEFAZ diz.");
}

QString LiveNote::name() const {
    QString text = modelo == 65 ? QStringLiteral("NFC-e") : QStringLiteral("NF-e");
    if (!numero.isEmpty())
        text += QLatin1Char(' ') + numero;
    // An earlier version kept a sale's NFC-e by its protocol alone.
    if (numero.isEmpty() && chave.isEmpty())
        return text + QStringLiteral(" (protocolo %1)").arg(protocolo);
    // Each form leaves out what is empty, so a note with a series and no key reads "(série 1)"
    // with no blank key after it.
    if (!serie.isEmpty() && !chave.isEmpty())
        return text + QStringLiteral(" (série %1, chave %2)").arg(serie, chave);
    if (!serie.isEmpty())
        return text + QStringLiteral(" (série %1)").arg(serie);
    if (!chave.isEmpty())
        return text + QStringLiteral(" (chave %1)").arg(chave);
    return text;
}

std::optional<LiveNote> LiveNotes::ofSale(Connection& connection, const QString& vendaI) {
    const QString ret = QString(codes::MoveSaleReturn);
    const QString sale = QString(codes::MoveSale);
    // Each part reaches its rows through an index: the sale's own notes by
    // its number; its returns' by their documents; a return's note naming
    // one of the sale's keys, kept here or in the register, by the key it
    // names. However many notes came after the sale's, none of them is
    // read.
    QVariantList values{vendaI, sale, QString(codes::MoveBonus)};
    // The values follow the four parts of the union: own notes (sale, "SV" and "SB" types,
    // states); tied returns (return type, sale, states); returns naming a key kept here (return
    // type, states, sale, sale type); returns naming the register's key (return type, states,
    // sale). In the last two the states come before the sale, because they stand in the JOIN and
    // the sale in the WHERE.
    values << liveValues() << ret << vendaI << liveValues() << ret << liveValues() << vendaI << sale
           << ret << liveValues() << vendaI;
    // Column o is 0 for the sale's own notes and 1 for its returns', so sorting by o and then id
    // puts an own note first even if a return's has a lower id. S is not tested for its state: a
    // return's note counts though the sale's note it names no longer stands. An empty S.chave is
    // shut out, or it would match returns whose reference is empty.
    QSqlQuery q = connection.run(
        QStringLiteral("(SELECT 0 AS o, ") + kColumns +
            QStringLiteral(" FROM nfe_emissao E WHERE E.documento = ? AND (E.tipomov IS NULL OR "
                           "E.tipomov IN (?, ?)) AND ") +
            kLive + QStringLiteral(") UNION ALL (SELECT 1, ") + kColumns +
            QStringLiteral(" FROM vendadevolucao D JOIN nfe_emissao E ON E.documento = "
                           "D.documento AND E.tipomov = ? WHERE D.vendaI = ? AND ") +
            kLive + QStringLiteral(") UNION ALL (SELECT 1, ") + kColumns +
            QStringLiteral(" FROM nfe_emissao S JOIN nfe_emissao E ON E.referencia = S.chave AND "
                           "E.tipomov = ? AND ") +
            kLive +
            QStringLiteral(" WHERE S.documento = ? AND S.tipomov = ? AND S.chave <> '') UNION ALL "
                           "(SELECT 1, ") +
            kColumns + QStringLiteral(" FROM ") + kRegisterNote +
            QStringLiteral(" JOIN nfe_emissao E ON E.referencia = N.chaveNfe AND E.tipomov = ? "
                           "AND ") +
            kLive + QStringLiteral(" WHERE ") + kRegisterSale +
            QStringLiteral(") ORDER BY o, id LIMIT 1"),
        values);
    // A return's note is only set aside here: the sale's own note goes first, and one of an
    // earlier version is not in the union, so olderOfSale has to be asked before the return's is
    // given.
    std::optional<LiveNote> ofReturn;
    if (q.next()) {
        if (q.value(0).toInt() == 0)
            return noteOf(q, vendaI);
        ofReturn = noteOf(q, vendaI);
    }
    if (std::optional<LiveNote> older = olderOfSale(connection, vendaI))
        return older;
    return ofReturn;
}

std::optional<LiveNote> LiveNotes::ofStockDocument(Connection& connection, const QString& documento,
                                                   const QString& tipoMov, int favorecido) {
    // A sale's exits carry the sale's number as their document, so it serves as vendaI, and the
    // party plays no part in the search.
    if (isSaleExit(tipoMov))
        return ofSale(connection, documento);
    return LiveNote::of(connection, documento, tipoMov, true, favorecido);
}

// The party's place appears twice, so a bound party needs its value twice, before the payee and
// the return type. Take a return held under the payee whose note names buyer 57: the first two
// tests fail, and the third passes if the document is in `vendadevolucao`. The outer parentheses
// let the text follow an AND.
QString LiveNotes::partyCondition(const QString& alias, const QString& party) {
    return QStringLiteral("(%1cliente IS NULL OR %1cliente = %2 OR (%2 = ? AND %1tipomov = ? AND "
                          "EXISTS (SELECT 1 FROM vendadevolucao D WHERE D.documento = "
                          "%1documento)))")
        .arg(alias, party);
}

QVariantList LiveNotes::partyValues(int favorecido) {
    return QVariantList{favorecido, favorecido} + partyValues();
}

QVariantList LiveNotes::partyValues() {
    return {SaleReturns::kPayee, QString(codes::MoveSaleReturn)};
}

// Traced by case: a flag that is null or not 'S' stands; 'S' with a null or blank reason does not;
// 'S' with the authority's cancellation, or a reason that begins with the denied text, does not;
// 'S' with another reason stands. COALESCE turns a null reason into an empty one, so the test
// never ends in null.
QString LiveNotes::registerNoteStands(const QString& alias) {
    return QStringLiteral("(COALESCE(%1cancelada, '') <> 'S' OR (TRIM(COALESCE(%1motivo, '')) NOT "
                          "IN ('', ?) AND TRIM(%1motivo) NOT LIKE ?))")
        .arg(alias);
}

QVariantList LiveNotes::registerNoteStandsValues() {
    // The percent sign is LIKE's wildcard: the denied text is matched as a beginning, whatever
    // follows it, while the cancellation text must match whole.
    return {QString(codes::NfCancelledAtAuthority), QString(codes::NfDenied) + QLatin1Char('%')};
}

bool LiveNotes::registerHoldsForSale(Connection& connection, const QString& vendaI,
                                     const QString& chave) {
    // Uses the same join as olderOfSale but leaves registerNoteStands out, so the flag and its
    // reason have no say. The key's mark comes last, after the sale's.
    return connection
        .scalar(QStringLiteral("SELECT 1 FROM ") + kRegisterNote + QStringLiteral(" WHERE ") +
                    kRegisterSale + QStringLiteral(" AND N.chaveNfe = ? LIMIT 1"),
                {vendaI, chave})
        .isValid();
}

QString LiveNotes::itemRefusal(Connection& connection, const QString& documento,
                               const QString& tipoMov, int favorecido, const QString& afterwards) {
    // The lock must come before the search: taken after it, a note held in between would be missed
    // and the item let in.
    ShopParameters::lockCounters(connection);
    const std::optional<LiveNote> note =
        ofStockDocument(connection, documento, tipoMov, favorecido);
    if (!note)
        return QString();
    // An "ED" document is called a return only under the return payee; with another party it is a
    // plain document. The sale's exits are tested first, as their note was looked up by sale.
    const QString subject = isSaleExit(tipoMov) ? QStringLiteral("desta venda")
                            : tipoMov == codes::MoveSaleReturn && favorecido == SaleReturns::kPayee
                                ? QStringLiteral("desta devolução")
                                : QStringLiteral("deste documento");
    return refusal(*note, subject, afterwards);
}

QString LiveNotes::refusal(const LiveNote& note, const QString& subject,
                           const QString& afterwards) {
    // With return "815" and subject "desta venda" this reads "da devolução 815 desta venda", so
    // the clerk knows which document's note to cancel.
    const QString whose = note.devolucao.isEmpty()
                              ? subject
                              : QStringLiteral("da devolução %1 %2").arg(note.devolucao, subject);
    // The books' warning is added in this branch alone, since olderOfSale marks such notes as
    // authorised.
    if (note.authorised())
        return QStringLiteral("A %1 %2 está autorizada pela SEFAZ: cancele-a primeiro na janela "
                              "da NF-e (\"Cancelar\", evento 110111 de cancelamento) e depois %3.")
                   .arg(note.name(), whose, afterwards) +
               (note.booksCancelled ? QLatin1Char(' ') + LiveNote::booksCancelledText()
                                    : QString());
    // An NFC-e is asked about by sending it again: "Enviar NFC-e" asks the
    // authority about it before anything is sent.
    if (note.modelo == 65)
        return QStringLiteral("A %1 %2 foi enviada à SEFAZ e a resposta não veio: use \"Enviar "
                              "NFC-e\" de novo na Consulta de Vendas, que a consulta na SEFAZ "
                              "antes de qualquer novo envio, e, se estiver autorizada, cancele-a "
                              "primeiro (\"Cancelar\", evento 110111 de cancelamento); depois %3.")
            .arg(note.name(), whose, afterwards);
    return QStringLiteral("A %1 %2 foi enviada à SEFAZ e a resposta não veio: consulte-a com "
                          "\"Atualizar\" na janela da NF-e e, se estiver autorizada, cancele-a "
                          "primeiro (\"Cancelar\", evento 110111 de cancelamento); depois %3.")
        .arg(note.name(), whose, afterwards);
}

} // namespace qv
