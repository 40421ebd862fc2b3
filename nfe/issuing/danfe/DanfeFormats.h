#pragma once

#include "nfe/model/TextRoutines.h"
#include <QDateTime>
#include <QString>

namespace qv::nfe {

class TNFe;

// The number and document formats of the invoice printouts. Amounts print
// with "," as decimal and "." as thousands separator whatever the regional
// settings; masks are number pictures ("#,##0.00", "000"), and one that
// starts with "," asks for thousands grouping (",0.00" is "#,##0.00").
QString BrazilianNumberText(double value, const QString& mask = QStringLiteral(",0.00"));
// The mask of `decimals` places: "0" below 1, else ",0." and the zeros.
QString DecimalMask(int decimals);

// 14 digits as 99.999.999/9999-99, other numbers as 999.999.999-99; an
// empty number stays empty.
QString FormatCnpjCpf(const QString& number);
// Eight digits as 99999-999; 0 prints nothing.
QString FormatCep(int cep);
// By the count of digits: 8 as 9999-9999, 9 as 99999-9999, 10 as
// (99)9999-9999, 11 as (99)99999-9999, 12 as (999)99999-9999; others as
// they are.
QString FormatPhone(const QString& phone);
// dd/MM/yyyy and dd/MM/yyyy hh:mm:ss; a null date prints nothing.
QString DateText(const QDateTime& date);
QString DateTimeText(const QDateTime& date);
// A moment of the note as the shop's clock showed it (InShopZone, by the
// issuer's state): a moment that knows its offset is moved to the shop's;
// a plain reading (a date of the older layouts) is the shop's own.
QDateTime ShopClock(const TNFe& note, const QDateTime& moment);

} // namespace qv::nfe
