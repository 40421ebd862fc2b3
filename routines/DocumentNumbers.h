#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace qv {

// Check digits of a CPF (natural person): the digits before the last two
// are weighed (10, 9, ..., 2 for the first check digit and 11, 10, ..., 3
// plus 2 x the first for the second); true exactly when the last two
// characters of `text` are the two check digits so computed.
//
// "/", "-" and "." are skipped wherever they stand, so the formatted
// "123.456.789-09" passes like "12345678909". There is no length check and
// no refusal of repeated digits: stored numbers of any length are judged by
// the same rule ("00" and eleven zeros pass); callers that need a complete
// number check for 11 digits themselves.
//
// Any other character among the weighed ones (a blank of a partly filled
// mask, a letter) makes the number invalid: the result is false. Empty and
// one-character texts are false.
bool IsValidCpf(const QString& text);

// Same as IsValidCpf for a CNPJ (legal person), with the CNPJ weights
// (5, 4, 3, 2, 9, 8, ..., 2 and 6, 5, 4, 3, 2, 9, ..., 3 plus 2 x the first
// check digit). A complete CNPJ has 14 digits; callers check that.
bool IsValidCnpj(const QString& text);

// The digits of a typed or masked document number, every other character
// dropped ("123.456.789-09" gives "12345678909").
QString DocumentDigits(const QString& text);

// A document number as a whole, the check a save makes before storing it:
// no digit at all is Empty; 11 digits with valid CPF check digits are a
// Cpf, 14 digits with valid CNPJ check digits a Cnpj; anything else (another
// count of digits, wrong check digits, a letter among the digits) is Invalid.
enum class DocumentKind { Empty, Cpf, Cnpj, Invalid };
DocumentKind CheckDocument(const QString& text);

// The number a document left unnumbered gets from the moment it is made:
// day, month, two-digit year, a blank, hours, minutes and seconds, all two
// digits ("050324 143005" on 5 March 2024 at 14:30:05).
QString GeneratedDocumentNumber(const QDateTime& moment);

// The moment a number of that form stands for, read back as the wall clock
// showed it (a date and time of no zone, so that counting seconds on from
// it never skips nor repeats one where the summer time moved the clocks);
// years "00" to "99" are 2000 to 2099. Nothing for any other text (a
// supplier's note number, a form with a date or time that does not exist).
std::optional<QDateTime> GeneratedDocumentMoment(const QString& number);

} // namespace qv
