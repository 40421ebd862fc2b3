#include "books/FiscalNotes.h"
#include "books/PayableTitles.h"
#include "books/ReceivableTitles.h"
#include "books/StockUpdate.h"
#include "books/TitleColumns.h"
#include "data/CodeSets.h"
#include "platform/core/AppError.h"
#include "platform/db/DatabaseError.h"

#include <QRegularExpression>
#include <QSqlQuery>

namespace qv {
namespace {

using Column = TitleColumn<FiscalNote>;

const Column kColumns[] = {
    {"documento", &FiscalNote::documento},
    {"favorecido", &FiscalNote::favorecido},
    {"tipo", &FiscalNote::tipo},
    {"emissao", &FiscalNote::emissao},
    {"recepcao", &FiscalNote::recepcao},
    {"serie", &FiscalNote::serie},
    {"cfop", &FiscalNote::cfop},
    {"vlrcontabil", &FiscalNote::vlrcontabil},
    {"basecalculo", &FiscalNote::basecalculo},
    {"icmsp", &FiscalNote::icmsp},
    {"vlricms", &FiscalNote::vlricms},
    {"vlripi", &FiscalNote::vlripi},
    {"vlrisentas", &FiscalNote::vlrisentas},
    {"vlroutras", &FiscalNote::vlroutras},
    {"basesubst", &FiscalNote::basesubst},
    {"icmssubst", &FiscalNote::icmssubst},
    {"vlrfrete", &FiscalNote::vlrfrete},
    {"chaveNfe", &FiscalNote::chaveNfe},
    {"reciboNfe", &FiscalNote::reciboNfe},
    {"protocoloNfe", &FiscalNote::protocoloNfe},
    {"cancelada", &FiscalNote::cancelada},
    {"motivo", &FiscalNote::motivo},
    {"propria", &FiscalNote::propria},
};

// The series column holds no null: a note without series has the empty one.
QVariant seriesOf(const QVariant& serie) {
    return serie.isNull() || serie.toString().isNull() ? QVariant(QStringLiteral("")) : serie;
}

} // namespace

QString FiscalNotes::whereKey(const FiscalNoteKey& key) {
    return key.serie ? QStringLiteral(" WHERE documento = ? AND tipo = ? AND favorecido = ? AND "
                                      "propria = ? AND serie = ?")
                     : QStringLiteral(" WHERE documento = ? AND tipo = ? AND favorecido = ? AND "
                                      "propria = ?");
}

QVariantList FiscalNotes::keyValues(const FiscalNoteKey& key) {
    QVariantList values{key.documento, key.tipo, key.favorecido, key.propria ? 1 : 0};
    if (key.serie)
        values << QVariant(key.serie->isNull() ? QStringLiteral("") : *key.serie);
    return values;
}

QString FiscalNotes::numberRefusal(const QString& documento) {
    static const QRegularExpression kReadable(QStringLiteral("^[0-9A-Za-z]+$"));
    if (kReadable.match(documento).hasMatch())
        return QString();
    if (documento.trimmed().isEmpty())
        return QStringLiteral("Número da Nota Fiscal não preenchido");
    return QStringLiteral("Número da Nota Fiscal inválido: %1. Use só letras e dígitos, sem "
                          "espaço, traço, barra ou ponto: os títulos da nota a acham pelo número.")
        .arg(documento.trimmed());
}

void FiscalNotes::insert(Connection& connection, const FiscalNote& note) {
    const QString number = note.documento.toString();
    if (const QString refusal = numberRefusal(number); !refusal.isEmpty())
        throw AppError(refusal);
    FiscalNote row = note;
    row.serie = seriesOf(note.serie);
    const bool own = note.propria.toInt() == 1;
    row.propria = own ? 1 : 0;
    insertRows(connection, QStringLiteral("INSERT INTO nf"), kColumns, std::vector{row});
    // An entry note the shop issued is made of its own document (a return,
    // a stock document), whose rows carry that document's number: a
    // supplier's purchase or payable that shares the note's number and the
    // party's code is never its own. A cancelled note takes nothing more.
    if (own || row.cancelada.toString() == QLatin1String("S"))
        return;
    // What was typed with the note's number before it was registered is its
    // own from now on, as it is when typed after. A purchase is only ever an
    // entry note's: client and supplier codes share the party's numbers, so
    // a supplier's purchase is never an exit note's of the same number and
    // code.
    const int party = row.favorecido.toInt();
    const QString kind = row.tipo.toString();
    if (kind == QLatin1String("E")) {
        StockUpdate::adoptUntied(connection, number, party, row.serie.toString());
        PayableTitles::adoptUntied(connection, party, number, row.serie.toString());
    } else if (kind == QLatin1String("S")) {
        ReceivableTitles::adoptUntied(connection, party, number, row.serie.toString());
    }
}

bool FiscalNotes::exists(Connection& connection, const FiscalNoteKey& key) {
    return connection
        .scalar(QStringLiteral("SELECT 1 FROM nf") + whereKey(key) + QStringLiteral(" LIMIT 1"),
                keyValues(key))
        .isValid();
}

void FiscalNotes::change(Connection& connection, const FiscalNoteKey& loaded, const FiscalNote& v) {
    QVariantList values{v.emissao,     v.recepcao,  seriesOf(v.serie), v.cfop,       v.vlrcontabil,
                        v.basecalculo, v.icmsp,     v.vlricms,         v.vlripi,     v.vlrisentas,
                        v.vlroutras,   v.basesubst, v.icmssubst,       v.favorecido, v.vlrfrete};
    values += keyValues(loaded);
    connection.run(QStringLiteral("UPDATE nf SET emissao = ?, recepcao = ?, serie = ?, cfop = ?, "
                                  "vlrcontabil = ?, basecalculo = ?, icmsp = ?, vlricms = ?, "
                                  "vlripi = ?, vlrisentas = ?, vlroutras = ?, basesubst = ?, "
                                  "icmssubst = ?, favorecido = ?, vlrfrete = ?") +
                       whereKey(loaded),
                   values);
}

void FiscalNotes::cancel(Connection& connection, const FiscalNoteKey& key, const QString& motivo,
                         const QString& obs) {
    connection.run(QStringLiteral("UPDATE nf SET motivo = ?, obs = ?, cancelada = 'S'") +
                       whereKey(key),
                   QVariantList{motivo, obs} + keyValues(key));
}

void FiscalNotes::reactivate(Connection& connection, const FiscalNoteKey& key) {
    connection.run(QStringLiteral("UPDATE nf SET cancelada = 'N'") + whereKey(key), keyValues(key));
}

void FiscalNotes::remove(Connection& connection, const FiscalNoteKey& key) {
    connection.run(QStringLiteral("DELETE FROM nf") + whereKey(key), keyValues(key));
}

bool FiscalNotes::registerIssued(Connection& connection, const FiscalNote& note) {
    const QString key = note.chaveNfe.toString();
    if (key.isEmpty())
        throw AppError(QStringLiteral("A nota %1 não foi registrada: ela não tem chave de acesso.")
                           .arg(note.documento.toString()));
    if (connection.scalar(QStringLiteral("SELECT 1 FROM nf WHERE chaveNfe = ? LIMIT 1"), {key})
            .isValid())
        return false;
    const QString number = note.documento.toString();
    const QString series = note.serie.toString();
    // Model, series and number sit at the same places of every key, after
    // the state, the month and the issuer; each issued note keeps that part
    // of its key, indexed, so the look is one probe however large the
    // register. An entry note the shop issues takes its number from the
    // same series as its exit notes, so both are looked at.
    const QVariant other = connection.scalar(
        QStringLiteral("SELECT chaveNfe FROM nf WHERE chave_numero = ? LIMIT 1"), {key.mid(6, 28)});
    if (other.isValid())
        throw AppError(QStringLiteral("A nota %1 (série %2, chave %3) não foi registrada: o "
                                      "registro de notas fiscais já tem a nota de mesmo modelo, "
                                      "série e número com a chave %4.")
                           .arg(number, series, key, other.toString()));
    FiscalNote issued = note;
    const bool entry = note.tipo.toString() == QLatin1String("E");
    issued.tipo = entry ? QStringLiteral("E") : QStringLiteral("S");
    // An entry note the shop issued is not its supplier's note of that
    // number: both stand in the register.
    issued.propria = entry ? 1 : 0;
    try {
        insert(connection, issued);
    } catch (const DatabaseError& e) {
        if (e.nativeCode() != QLatin1String("1062"))
            throw;
        throw AppError(QStringLiteral("A nota %1 (série %2, chave %3) não foi registrada: o "
                                      "registro de notas fiscais já tem uma nota de %4 de "
                                      "número %1 e série %2 para o mesmo %5.")
                           .arg(number, series, key,
                                entry ? QStringLiteral("entrada") : QStringLiteral("saída"),
                                entry ? QStringLiteral("fornecedor") : QStringLiteral("cliente")));
    }
    return true;
}

void FiscalNotes::cancelIssued(Connection& connection, const QString& chaveNfe) {
    // The motive says the authority cancelled it: a note the books alone
    // cancelled still speaks for its document (LiveNotes::registerNoteStands).
    connection.run(QStringLiteral("UPDATE nf SET cancelada = 'S', motivo = ? WHERE chaveNfe = ?"),
                   {QString(codes::NfCancelledAtAuthority), chaveNfe});
}

bool FiscalNotes::reinstateIssued(Connection& connection, const QString& chaveNfe) {
    return connection
               .run(QStringLiteral("UPDATE nf SET cancelada = 'N' WHERE chaveNfe = ? AND "
                                   "cancelada = 'S'"),
                    {chaveNfe})
               .numRowsAffected() > 0;
}

QString FiscalNotes::clientsReturn(const QString& alias) {
    return QStringLiteral("(%1propria = 1 AND EXISTS (SELECT 1 FROM nfe_emissao X JOIN "
                          "vendadevolucao D ON D.documento = X.documento WHERE X.chave = "
                          "%1chaveNfe AND X.tipomov = 'ED'))")
        .arg(alias);
}

HeldSeries FiscalNotes::seriesHeld(Connection& connection, const QString& documento,
                                   const QVariant& favorecido, const QString& tipo) {
    HeldSeries out;
    if (documento.isEmpty() || favorecido.isNull())
        return out;
    // An entry note the shop issued takes no row typed with its number.
    QSqlQuery q = connection.run(QStringLiteral("SELECT serie, cancelada = 'S' FROM nf WHERE "
                                                "documento = ? AND favorecido = ? AND tipo = ? "
                                                "AND propria = 0 ORDER BY serie"),
                                 {documento, favorecido, tipo});
    while (q.next()) {
        out.series << q.value(0).toString();
        if (q.value(1).toInt() == 1)
            out.cancelled << q.value(0).toString();
    }
    return out;
}

const QString FiscalNotes::kNoSeries = QStringLiteral("SEM SÉRIE");
const QString FiscalNotes::kCancelledMark = QStringLiteral(" (CANCELADA)");

QString FiscalNotes::seriesText(const QString& serie) {
    return serie.isEmpty() ? kNoSeries : serie;
}

QStringList HeldSeries::texts() const {
    QStringList out;
    for (const QString& serie : series)
        out << FiscalNotes::seriesText(serie) +
                   (cancelled.contains(serie) ? FiscalNotes::kCancelledMark : QString());
    return out;
}

QVariant FiscalNotes::seriesChosen(const QString& party, const QString& documento,
                                   const HeldSeries& held, const QString& shown,
                                   const std::optional<QString>& keeps) {
    const QStringList& series = held.series;
    if (series.isEmpty())
        return QVariant();
    const QStringList texts = held.texts();
    qsizetype at = series.size() == 1 ? 0 : -1;
    for (qsizetype i = 0; at < 0 && i < series.size(); ++i)
        if (texts.at(i) == shown || seriesText(series.at(i)) == shown)
            at = i;
    if (at < 0) {
        // "1 e 2", "1, 2 e 3".
        const QString listed = texts.mid(0, texts.size() - 1).join(QStringLiteral(", ")) +
                               QStringLiteral(" e ") + texts.last();
        throw AppError(QStringLiteral("O %1 tem a Nota Fiscal %2 nas séries %3: escolha a série.")
                           .arg(party, documento, listed));
    }
    const QString& serie = series.at(at);
    if (held.cancelled.contains(serie) && keeps != serie)
        throw AppError(QStringLiteral("A Nota Fiscal %1, série %2, do %3 está cancelada: nada mais "
                                      "se lança nela.")
                           .arg(documento, seriesText(serie), party));
    return serie;
}

} // namespace qv
