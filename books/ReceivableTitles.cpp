#include "books/ReceivableTitles.h"
#include "books/TitleColumns.h"
#include "data/Tdm.h"
#include "platform/db/LikePattern.h"
#include "platform/locale/NumberFormat.h"

#include <QSqlQuery>

namespace qv {
namespace {

using Column = TitleColumn<ReceivableTitle>;

const Column kColumns[] = {
    {"cliente", &ReceivableTitle::cliente},
    {"tipo", &ReceivableTitle::tipo},
    {"doc", &ReceivableTitle::doc},
    {"nf", &ReceivableTitle::nf},
    {"nfserie", &ReceivableTitle::nfserie},
    {"emissao", &ReceivableTitle::emissao},
    {"vencto", &ReceivableTitle::vencto},
    {"valor", &ReceivableTitle::valor},
    {"liquido", &ReceivableTitle::liquido},
    {"localcob", &ReceivableTitle::localcob},
    {"N_Numero", &ReceivableTitle::N_Numero},
    {"banco", &ReceivableTitle::banco},
    {"ag", &ReceivableTitle::ag},
    {"ContaCorrente", &ReceivableTitle::ContaCorrente},
    {"cheque", &ReceivableTitle::cheque},
    {"obs", &ReceivableTitle::obs},
    {"comissao", &ReceivableTitle::comissao},
    {"vendedor", &ReceivableTitle::vendedor},
    {"empresa", &ReceivableTitle::empresa},
};

} // namespace

double ClientTerms::net(double valor) const {
    return own() ? RoundHalfAway(valor - valor * perc / 100.0, 2) : valor;
}

std::map<int, ClientTerms> ReceivableTitles::clientTerms(Connection& connection,
                                                         const std::set<int>& debtors) {
    std::map<int, ClientTerms> out;
    if (debtors.empty())
        return out;
    QVariantList codes;
    QStringList marks;
    for (int code : debtors) {
        codes << code;
        marks << QStringLiteral("?");
    }
    QSqlQuery q = connection.run(
        QStringLiteral("SELECT codigo, dias, perc FROM clientes WHERE codigo IN (%1)")
            .arg(marks.join(QLatin1Char(','))),
        codes);
    while (q.next())
        out[q.value(0).toInt()] = ClientTerms{q.value(1).toInt(), q.value(2).toDouble()};
    return out;
}

QString ReceivableTitles::saleTitles() {
    return QStringLiteral("(doc = ? OR doc LIKE ? ESCAPE '!')");
}

QVariantList ReceivableTitles::saleTitleValues(const QString& vendaI) {
    return {vendaI, LikeEscaped(vendaI + QLatin1Char('-')) + QLatin1Char('%')};
}

namespace {

// A title's `nf` holds note number `documento` when it is the number alone
// or followed by a non-digit ("50", "50-1", never "501").
const QString kHoldsNumber =
    QStringLiteral("documento <> '' AND LEFT(nf_texto, CHAR_LENGTH(documento)) = documento AND "
                   "SUBSTRING(nf_texto, CHAR_LENGTH(documento) + 1, 1) NOT REGEXP '[0-9]'");

QString holdsNumber(const QString& documento, const QString& nf) {
    return QString(kHoldsNumber)
        .replace(QStringLiteral("documento"), documento)
        .replace(QStringLiteral("nf_texto"), nf);
}

} // namespace

QVariant ReceivableTitles::noteSeries(Connection& connection, const QVariant& cliente,
                                      const QString& nf) {
    if (cliente.isNull() || nf.trimmed().isEmpty())
        return QVariant();
    // The client's exit notes are few: each is compared with the text.
    const QVariant serie = connection.scalar(
        QStringLiteral("SELECT serie FROM nf WHERE favorecido = ? AND tipo = 'S' AND ") +
            holdsNumber(QStringLiteral("documento"), QStringLiteral("?")) +
            QStringLiteral(" ORDER BY serie <> '1', serie LIMIT 1"),
        {cliente, nf, nf});
    return serie.isValid() ? QVariant(serie.toString()) : QVariant();
}

void ReceivableTitles::adoptUntied(Connection& connection, int cliente, const QString& documento,
                                   const QString& serie) {
    if (documento.isEmpty())
        return;
    connection.run(QStringLiteral("UPDATE docreceber SET nfserie = ? WHERE cliente = ? AND "
                                  "nfserie IS NULL AND nf LIKE ? ESCAPE '!' AND ") +
                       holdsNumber(QStringLiteral("?"), QStringLiteral("nf")),
                   {serie, cliente, LikeEscaped(documento) + QLatin1Char('%'), documento, documento,
                    documento, documento});
}

void ReceivableTitles::setNoteSeries(Connection& connection, const QString& condition,
                                     const QVariantList& values, const QVariant& nfserie) {
    connection.run(QStringLiteral("UPDATE docreceber SET nfserie = ? WHERE ") + condition,
                   QVariantList{nfserie} + values);
}

void ReceivableTitles::insert(Connection& connection, const std::vector<ReceivableTitle>& rows) {
    insertRows(connection, QStringLiteral("INSERT INTO docreceber"), kColumns, rows);
}

int ReceivableTitles::post(Tdm& dm, const ReceivableTitle& row) {
    return postRow(dm, dm.docreceber, kColumns, row);
}

void ReceivableTitles::insertRemainder(Connection& connection, int paidTitle, const QString& doc,
                                       const QString& obs, const QDate& emissao, double rest) {
    connection.run(
        QStringLiteral("INSERT INTO docreceber (cliente, tipo, doc, obs, emissao, vencto, valor, "
                       "liquido, localcob, N_Numero, banco, ag, ContaCorrente, cheque) "
                       "SELECT cliente, tipo, ?, ?, IF(emissao IS NULL, NULL, ?), vencto, "
                       "IF(valor IS NULL, NULL, ?), IF(liquido IS NULL, NULL, ?), localcob, "
                       "N_Numero, banco, ag, ContaCorrente, cheque FROM docreceber WHERE cod = ?"),
        {doc, obs, emissao, rest, rest, paidTitle});
}

} // namespace qv
