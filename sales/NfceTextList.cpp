/*
 * Turns the NFC-e sales of a typed period into a fixed-width text file and leaves the same rows
 * open in the caller's list. write() checks the two typed dates, opens the list through
 * SalesBrowserQuery, then empties the file and appends what lineOf() makes of each row. A refusal
 * comes back in the result before the list or the file is touched, while a file error is thrown as
 * AppError.
 */
#include "sales/NfceTextList.h"
#include "platform/core/AppError.h"
#include "platform/db/Query.h"
#include "platform/files/DataFolder.h"
#include "platform/locale/DateText.h"
#include "platform/locale/NumberFormat.h"
#include "routines/FieldTexts.h"
#include "routines/TextRoutines.h"
#include "sales/SalesBrowserQuery.h"

#include <QFile>

namespace qv {

QByteArray NfceTextList::lineOf(const Query& list, int row) {
    // A column the list lacks reads as a null value instead of failing, so the columns after it
    // keep their places.
    auto value = [&](const char* column) {
        const Field* f = list.findField(QLatin1String(column));
        return f ? list.valueAt(row, f->index()) : QVariant();
    };
    const QString protocolo = value("protocolo_nfce").toString();
    const QString line = PadText(value("vendaI").toString(), 10) + QLatin1Char(';') +
                         PadText(value("Descricao").toString(), 15) + QLatin1Char(';') +
                         PadText(TextOfDate(value("data").toDate()), 10) + QLatin1Char(';') +
                         PadText(protocolo, 15) + QLatin1Char(';') + PadText(protocolo, 45) +
                         QLatin1Char(';') + PadText(FormatMoney(value("total").toDouble()), 16) +
                         QStringLiteral(";\r\n");
    // Padding comes before the conversion: code page 1252 takes one byte a character, so 10 + 15 +
    // 10 + 15 + 45 + 16 = 111, six ";" and CR LF make the 119 bytes.
    return ToCp1252(line);
}

NfceTextList::Result NfceTextList::write(Query& list, const Request& request) {
    Result result;
    // A period with an open end would list whatever the server makes of a
    // blank date: both ends are required.
    if (fields::blankDate(request.start) || fields::blankDate(request.end)) {
        result.refusal = QStringLiteral("Período Inválido");
        return result;
    }
    const QDate start = DateOfText(request.start);
    const QDate end = DateOfText(request.end);
    if (!start.isValid() || !end.isValid()) {
        result.refusal = QStringLiteral("Data Inválida!");
        return result;
    }
    // Opened before the file is truncated, so a query that throws leaves the previous file as it
    // was.
    SalesBrowserQuery::openNfceList(list, start, end, request.local);

    result.path = DataFilePath(QLatin1String(kFileName));
    QFile file(result.path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw AppError(file.errorString());
    // Read by row, without moving the list: the window follows its
    // current row with the movements grid.
    for (int row = 0, n = list.recordCount(); row < n; ++row) {
        if (file.write(lineOf(list, row)) < 0)
            throw AppError(file.errorString());
        ++result.lines;
    }
    // QFile buffers its writes: a full disk may show only here, after write() has accepted the
    // lines.
    if (!file.flush())
        throw AppError(file.errorString());
    return result;
}

} // namespace qv
