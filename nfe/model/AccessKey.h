#pragma once

#include <QDateTime>
#include <QString>

namespace qv::nfe {

// The 44-digit access key of NF-e and NFC-e documents: building, checking and
// taking apart. None of these routines throws.

// cUF, YYMM, issuer CNPJ (14), model, series, nNF, tpEmis, cNF and the check
// digit. cNF 0 or -1 draws a new numeric code; other negative values give 0.
QString BuildAccessKey(int cUF, const QString& cnpj, int series, int model, int cNF, int tpEmis,
                       int nNF, const QDateTime& emission);

// Check digit of a 43-digit text; false unless exactly 43 digits were given.
bool AccessKeyCheckDigit(const QString& key43, int& digit);

// True for a valid key: 44 digits, check digit, state code, year and month,
// issuer CNPJ or CPF. Blanks and punctuation between the digits are ignored.
bool CheckAccessKey(const QString& key);

// A random numeric code in 0..99999998 that CheckNumericCode accepts.
int NewNumericCode(int nNF);

// True when the code differs from nNF and from the forbidden codes.
bool CheckNumericCode(int code, int nNF);

int AccessKeyUFCode(const QString& key);
QString AccessKeyModel(const QString& key);
int AccessKeySeries(const QString& key);
QString AccessKeyCnpjCpf(const QString& key);
int AccessKeyTpEmis(const QString& key);
int AccessKeyNumericCode(const QString& key);
int AccessKeyDV(const QString& key);

// The digits in groups of four separated by one blank.
QString FormatAccessKey(const QString& key);

} // namespace qv::nfe
