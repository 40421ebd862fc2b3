/*
 * Lists the note numbers that were taken but will serve no note, and words the advice to void them
 * at the authority. One shared select decides which rows qualify; the two searches add their own
 * filter and sorting to it, and read() turns the rows into NumberToVoid. The lists then go to
 * firstRange, which relies on that sorting, or to advice, which describes each number.
 */
#include "data/NumbersToVoid.h"
#include "data/CodeSets.h"
#include "data/LiveNotes.h"
#include "platform/db/Connection.h"

#include <QSqlQuery>

namespace qv {
namespace {

// A refused or unsent note of a document that will not send it again: a
// sale with no closed row left, a stock document with no row of its type
// and party, or a document another note of which the authority authorised
// (a stock document's of the same party). Read through the index on the
// state and the model, then each row's document through its own indexes.
QString toVoidSelect() {
    // The three cases are closed in one pair of parentheses, so a caller can add " AND ..." and
    // have it apply to all of them. The last case holds even while the document exists: a closed
    // sale with a refused note and a later authorised one still leaves the refused number to void.
    // There, a stock note with no party on either side is taken as the same party's.
    return QStringLiteral(
               "SELECT E.modelo, E.serie, E.numero, E.documento, E.tipomov, E.situacao, E.cstat, "
               "E.xmotivo, E.chave FROM nfe_emissao E WHERE E.situacao IN (?, ?) AND E.documento "
               "<> '' AND ((E.tipomov = ? AND NOT EXISTS (SELECT 1 FROM venda V WHERE V.vendaI = "
               "E.documento AND V.fechada = ?)) OR (E.tipomov <> ? AND NOT EXISTS (SELECT 1 FROM "
               "movestoque M WHERE M.documento = E.documento AND M.TipoMov = E.tipomov AND ") +
           LiveNotes::partyCondition(QStringLiteral("E."), QStringLiteral("M.favorecido")) +
           QStringLiteral(")) OR EXISTS (SELECT 1 FROM nfe_emissao A WHERE A.documento = "
                          "E.documento AND A.tipomov = E.tipomov AND A.situacao = ? AND (A.tipomov "
                          "= ? OR A.cliente IS NULL OR E.cliente IS NULL OR A.cliente = "
                          "E.cliente)))");
}

QVariantList toVoidValues() {
    // Nine values in the order of the marks: two states, the sale type and closed flag, the sale
    // type again, the two of partyCondition, then the authorised state and the sale type. Callers
    // add theirs after these.
    const QString sale(codes::MoveSale);
    return QVariantList{QString(codes::NoteRefused), codes::NoteUnsent.toString(), sale,
                        QString(QLatin1Char(codes::SaleClosed)), sale} +
           LiveNotes::partyValues() + QVariantList{QString(codes::NoteAuthorised), sale};
}

QList<NumberToVoid> read(QSqlQuery q) {
    QList<NumberToVoid> numbers;
    while (q.next()) {
        NumberToVoid n;
        n.modelo = q.value(0).toInt();
        n.serie = q.value(1).toInt();
        n.numero = q.value(2).toInt();
        n.documento = q.value(3).toString();
        n.tipomov = q.value(4).toString();
        n.situacao = q.value(5).toString();
        // A null code reads as 0, which description() takes as no answer code to show.
        n.cstat = q.value(6).toInt();
        n.xmotivo = q.value(7).toString();
        n.chave = q.value(8).toString();
        numbers << n;
    }
    return numbers;
}

QString modelName(int modelo) {
    return modelo == 65 ? QStringLiteral("NFC-e") : QStringLiteral("NF-e");
}

} // namespace

QString NumberToVoid::description() const {
    const QString document = tipomov == codes::MoveSale
                                 ? QStringLiteral("da venda ") + documento
                                 : QStringLiteral("do documento de estoque ") + documento;
    // The select admits refused and unsent notes alone, so this wording stays for the unsent ones.
    QString why = QStringLiteral("que não chegou a ser enviada à SEFAZ");
    if (situacao == codes::NoteRefused)
        why = cstat > 0 ? QStringLiteral("recusada pela SEFAZ (%1 - %2)").arg(cstat).arg(xmotivo)
                        : QStringLiteral("recusada pela SEFAZ");
    // The document and the reason go in together in the last call, so a percent sign in the
    // authority's text is not taken for a place to fill.
    return QStringLiteral("%1 %2 (série %3) %4, %5")
        .arg(modelName(modelo))
        .arg(numero)
        .arg(serie)
        .arg(document, why);
}

QList<NumberToVoid> NumbersToVoid::of(Connection& connection, int modelo) {
    QVariantList values = toVoidValues();
    values << modelo;
    return read(connection.run(
        toVoidSelect() + QStringLiteral(" AND E.modelo = ? ORDER BY E.serie, E.numero"), values));
}

// Sorted by model first, since one document may have both NF-e and NFC-e numbers, and each model
// has its own ranges.
QList<NumberToVoid> NumbersToVoid::ofDocument(Connection& connection, const QString& documento,
                                              const QString& tipomov) {
    QVariantList values = toVoidValues();
    values << documento << tipomov;
    return read(
        connection.run(toVoidSelect() + QStringLiteral(" AND E.documento = ? AND E.tipomov = ? "
                                                       "ORDER BY E.modelo, E.serie, E.numero"),
                       values));
}

// Needs the list sorted by series and number within a model, as both searches give it. Numbers 10,
// 11 and 13 of one series give the range 10 to 11; 13 is left for a later call, once the first
// ones are off the list. A change of model or series ends the range too, and an empty list gives a
// default one.
VoidRange NumbersToVoid::firstRange(const QList<NumberToVoid>& numbers) {
    VoidRange range;
    if (numbers.isEmpty())
        return range;
    const NumberToVoid& first = numbers.first();
    // The key's year (its characters 3 and 4), as the note was issued.
    range = {first.chave.mid(2, 2).toInt(), first.modelo, first.serie, first.numero, first.numero};
    for (qsizetype i = 1; i < numbers.size(); ++i) {
        const NumberToVoid& n = numbers.at(i);
        if (n.modelo != range.modelo || n.serie != range.serie || n.numero != range.last + 1)
            break;
        range.last = n.numero;
    }
    return range;
}

// An empty list gives an empty text, so a caller can tell there is nothing to advise. The count
// chooses the singular or plural in both the opening and the closing pronoun.
QString NumbersToVoid::advice(const QList<NumberToVoid>& numbers) {
    if (numbers.isEmpty())
        return QString();
    const bool one = numbers.size() == 1;
    QString text = one ? QStringLiteral("Este número não será usado por nenhuma nota e deve ser "
                                        "inutilizado na SEFAZ:")
                       : QStringLiteral("Estes números não serão usados por nenhuma nota e devem "
                                        "ser inutilizados na SEFAZ:");
    for (const NumberToVoid& n : numbers)
        text += QStringLiteral("\n- ") + n.description();
    // The NF-e window voids the NFC-e's numbers too, and every clerk opens
    // it.
    return text + QStringLiteral("\nUse \"Inutilizar Numeração\" na janela da NF-e, que %1 "
                                 "propõe.")
                      .arg(one ? QStringLiteral("o") : QStringLiteral("os"));
}

} // namespace qv
