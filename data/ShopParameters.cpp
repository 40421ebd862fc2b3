/*
 * Reads the shop's settings from one row of `parametros` and keeps the running numbers stored in
 * the same table. `draw` and `raiseTo` change a counter under a transaction guard of their own,
 * while `lockCounters` opens none and leaves its lock to the caller's transaction.
 */
#include "data/ShopParameters.h"
#include "platform/db/Connection.h"
#include "platform/db/TransactionGuard.h"
#include "platform/files/DataFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>

namespace qv {
namespace {

// A column name can't be bound as a value, so it is pasted into the SQL; going through the enum
// limits it to these fixed names.
QString counterColumn(ShopCounter counter) {
    switch (counter) {
    case ShopCounter::Recibo:
        return QStringLiteral("recibo");
    case ShopCounter::Pedido:
        return QStringLiteral("pedido");
    case ShopCounter::UltNfce:
        return QStringLiteral("ultnfce");
    }
    return QString();
}

QString logoPath() {
    const QString path = QDir(DataFolder()).filePath(CompanyHeading::logoFileName());
    return QFileInfo(path).isFile() ? path : QString();
}

} // namespace

ShopSettings ShopParameters::read(Connection& connection, const QString& tradeName) {
    // The comparison yields 1 for the row with that trade name, so descending order puts it first.
    // When no row matches, another one is still read.
    QSqlQuery q = tradeName.isEmpty()
                      ? connection.run(QStringLiteral("SELECT * FROM parametros LIMIT 1"))
                      : connection.run(QStringLiteral("SELECT * FROM parametros ORDER BY "
                                                      "(fantasia = ?) DESC LIMIT 1"),
                                       {tradeName});
    ShopSettings s;
    // Filled before the early return, so an empty table still gives the logo along with the
    // default settings.
    s.heading.logo = logoPath();
    if (!q.next())
        return s;
    // Reads whichever row the query stands on, so it may only be used after next() succeeded. A
    // NULL column comes out as empty text.
    const auto text = [&q](const char* column) {
        return q.value(QLatin1String(column)).toString();
    };
    const auto number = [&q](const char* column) {
        return q.value(QLatin1String(column)).toDouble();
    };
    CompanyHeading& h = s.heading;
    h.razaosocial = text("razaosocial");
    h.fantasia = text("fantasia");
    h.endereco = text("endereco");
    h.numero = q.value(QStringLiteral("numero")).toInt();
    h.bairro = text("bairro");
    h.cidade = text("cidade");
    h.uf = text("uf");
    h.cep = text("cep");
    h.ddd = text("ddd");
    h.fone1 = text("fone1");
    h.cnpj = text("cnpj");
    h.ie = text("ie");
    s.contacaixa = text("contacaixa");
    s.contabanco = text("contabanco");
    s.DescMax = number("DescMax");
    s.juros1 = number("juros1");
    s.multa1 = number("multa1");
    s.contato = text("contato");
    s.CRT = text("CRT");
    s.codigo_municipio = text("codigo_municipio");
    s.aliicms = number("aliicms");
    s.ultnfce = q.value(QStringLiteral("ultnfce")).toInt();
    return s;
}

// The inner join leaves no row, and so an empty text, when `contabanco` matches no account.
QString ShopParameters::bankAccountDescription(Connection& connection) {
    return connection
        .scalar(QStringLiteral("SELECT K.descricao FROM parametros P JOIN contascorrente K "
                               "ON K.conta = P.contabanco LIMIT 1"))
        .toString();
}

// LAST_INSERT_ID with an argument keeps the new value for this session, so the SELECT returns the
// number drawn here even if another session draws in between. A counter at 41 is stored and
// returned as 42, and a NULL one starts at 1.
int ShopParameters::draw(Connection& connection, ShopCounter counter) {
    const QString column = counterColumn(counter);
    TransactionGuard transaction(connection);
    const int rows =
        connection
            .run(QStringLiteral("UPDATE parametros SET %1 = LAST_INSERT_ID(COALESCE(%1, 0) + 1)")
                     .arg(column))
            .numRowsAffected();
    // Without a row the session's last value would be another statement's.
    const int number =
        rows > 0 ? connection.scalar(QStringLiteral("SELECT LAST_INSERT_ID()")).toInt() : 1;
    transaction.commit();
    return number;
}

// Only ever moves the counter up: at 50, a used number of 45 leaves it at 50, and 60 makes the
// next draw 61. Without COALESCE a NULL counter would stay NULL, as GREATEST returns NULL for any
// NULL argument.
void ShopParameters::raiseTo(Connection& connection, ShopCounter counter, int used) {
    const QString column = counterColumn(counter);
    TransactionGuard transaction(connection);
    connection.run(
        QStringLiteral("UPDATE parametros SET %1 = GREATEST(COALESCE(%1, 0), ?)").arg(column),
        {used});
    transaction.commit();
}

// Returns `ultnfce` alone, but the lock covers the row that holds the other counters too.
int ShopParameters::lockCounters(Connection& connection) {
    return connection
        .scalar(QStringLiteral("SELECT COALESCE(ultnfce, 0) FROM parametros LIMIT 1 FOR UPDATE"))
        .toInt();
}

} // namespace qv
