#pragma once

#include <QString>
#include <QVariant>

namespace qv::nfe {

// Checks of codes and registrations applied by the NF-e writer, and two of
// its services (municipality names and the technical-responsible hash).
// Each check returns true for a valid value and never throws.

bool CheckUFCode(int code);
bool CheckUF(const QString& uf);
// State letters of an IBGE state code (90 and 91 give "DF"); empty when invalid.
QString UFCodeToUF(int code);
// IBGE state code of the letters; 0 when invalid or "EX".
int UFToUFCode(const QString& uf);

// "YYMM": four digits with a month from 01 to 12.
bool CheckYearMonth(const QString& yymm);

bool CheckMunicipalityCode(int code);

// 1 for a listed country code, 0 for an unlisted code whose check digit
// matches, -1 otherwise.
int CheckCountryCode(int code);

bool CheckServiceListItem(int item);

bool CheckCnpj(const QString& cnpj);
bool CheckCpf(const QString& cpf);
// A CNPJ check for more than 11 digits, else a CPF check.
bool CheckCnpjOrCpf(const QString& number);
// State registration by the rules of the given state.
bool CheckIE(const QString& ie, const QString& uf);

bool CheckSuframa(const QString& suframa);

// Model of a referenced paper note: 1 or 2 from layout 4.00 on, else 1.
bool CheckRefNFModel(int model, double version);

bool CheckNre(const QString& nre);
bool CheckDrawback(const QString& nDraw);
bool CheckRecopi(const QString& nRecopi);
bool CheckNve(const QString& nve);

// Official name of a municipality by its code, from the IBGE cache file in
// `cacheFolder` (the application's data folder when empty); empty when unknown.
QString MunicipalityName(const QString& uf, int code, const QString& cacheFolder = QString());
// Code of a municipality by its name within the state; 0 when unknown.
int MunicipalityCode(const QString& name, const QString& uf,
                     const QString& cacheFolder = QString());

// Base64 of the SHA-1 digest of the CSRT followed by the access key.
QString CsrtHash(const QString& csrt, const QString& accessKey);

// The number as text of n digits: zero-filled, keeping the last n.
QString IntToZeroPadded(qint64 number, int n);

QVariant IfThenVariant(bool flag, const QVariant& ifTrue, const QVariant& ifFalse);

} // namespace qv::nfe
