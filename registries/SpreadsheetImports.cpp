#include "registries/SpreadsheetImports.h"
#include "data/AuditRow.h"
#include "data/Tdm.h"
#include "platform/core/AppError.h"
#include "platform/db/RetriedTransaction.h"
#include "platform/db/TransactionGuard.h"
#include "platform/files/DataFolder.h"
#include "platform/files/XlsxReader.h"
#include "platform/locale/Clock.h"
#include "platform/locale/RegionalSettings.h"
#include "registries/ClientType.h"
#include "routines/AmountText.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>

namespace qv {

namespace {

// Rows stored per transaction: large enough that the commit costs little
// per row, small enough that a long import does not hold one huge
// transaction open.
constexpr int kClientBatch = 500;

QVariant filledOrNull(const QString& text) {
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// Commits what the transaction stored before a failed statement (the server
// undoes only the failed statement), so an import stopped by an error keeps
// the rows before it; an error of the commit itself leaves the first error
// to be reported.
void keepStoredRows(TransactionGuard& guard) {
    try {
        guard.commit();
    } catch (const std::exception&) {
    }
}

double priceOf(const XlsxSheet& sheet, int row, int column) {
    const QVariant v = sheet.value(row, column);
    if (!v.isValid())
        return 0.0;
    if (v.typeId() == QMetaType::Double)
        return v.toDouble();
    const QString text = sheet.text(row, column).trimmed();
    if (text.isEmpty())
        return 0.0;
    if (const auto n = ParseDecimalComma(text))
        return *n;
    throw AppError(
        QStringLiteral("Valor inválido na linha %1, coluna %2: %3").arg(row).arg(column).arg(text));
}

} // namespace

QString ClientsWorkbookPath() {
    return DataFilePath(QStringLiteral("clientes.xlsx"));
}

QString ServicesWorkbookPath() {
    return DataFilePath(QStringLiteral("Tabela de serviços .xlsx"));
}

int ImportClients(Tdm& dm, const XlsxSheet& sheet, const ClientImportProgress& progress) {
    static const QString sql = QStringLiteral(
        "INSERT INTO clientes (nome, fone1, endereco, cpf, tipo, dtnasc, rg, cadastro) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    Connection& connection = dm.ZConnection1;
    const QString dateFormat = RegionalSettings::current().shortDateFormat;
    const QDate today = Clock::today();
    int row = 2;
    int imported = 0;
    QString name = sheet.text(row, 1);
    while (!name.isEmpty()) {
        TransactionGuard guard(connection);
        try {
            for (int inBatch = 0; inBatch < kClientBatch && !name.isEmpty(); ++inBatch) {
                if (progress)
                    progress(name);
                const QString document = sheet.text(row, 4).trimmed();
                const QDate birth = QDate::fromString(sheet.text(row, 5).trimmed(), dateFormat);
                connection.run(sql, {name, filledOrNull(sheet.text(row, 2).trimmed()),
                                     filledOrNull(sheet.text(row, 3).trimmed()),
                                     filledOrNull(document), QString(ClientTypeOf(document)),
                                     birth.isValid() ? QVariant(birth) : QVariant(),
                                     filledOrNull(sheet.text(row, 6).trimmed()), today});
                ++imported;
                name = sheet.text(++row, 1);
            }
        } catch (...) {
            keepStoredRows(guard);
            throw;
        }
        guard.commit();
    }
    return imported;
}

int ImportClients(Tdm& dm, const QString& path, const ClientImportProgress& progress) {
    const XlsxReader reader(path);
    return ImportClients(dm, reader.activeSheet(), progress);
}

int ImportServices(Tdm& dm, const XlsxSheet& sheet) {
    // The existence check and the insertion are one statement, so a name
    // repeated further down the sheet is not added twice either.
    static const QString sql = QStringLiteral(
        "INSERT INTO produtos (nome, qtdemb, undint, undext, compra, venda, vlrdelivery, "
        "vlroticas, servico) "
        "SELECT ?, 1, ?, ?, 0, ?, ?, ?, 'S' FROM DUAL "
        "WHERE NOT EXISTS (SELECT 1 FROM produtos WHERE nome = ?)");
    Connection& connection = dm.ZConnection1;
    int imported = 0;
    for (int row = 2;; ++row) {
        const QString name = sheet.text(row, 1);
        if (name.isEmpty())
            break;
        const QString unit = sheet.text(row, 3).left(3);
        const double venda = priceOf(sheet, row, 4);
        const double delivery = priceOf(sheet, row, 7);
        const double oticas = priceOf(sheet, row, 10);
        // A service and its audit row are stored together.
        imported += RunTransaction(connection, [&] {
            const QSqlQuery q =
                connection.run(sql, {name, unit, unit, venda, delivery, oticas, name});
            if (q.numRowsAffected() <= 0)
                return 0;
            AuditRow audit;
            audit.rotina = AuditRoutine::Servicos;
            audit.operacao = codes::AuditInsertion;
            audit.historico = name;
            audit.favorecido = 0;
            audit.writeThroughProcedure(dm);
            return 1;
        });
    }
    return imported;
}

int ImportServices(Tdm& dm, const QString& path) {
    const XlsxReader reader(path);
    return ImportServices(dm, reader.activeSheet());
}

} // namespace qv
