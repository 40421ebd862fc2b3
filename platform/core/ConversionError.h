#pragma once

#include "platform/core/AppError.h"

namespace qv {

// A text that cannot be turned into the value asked for (for example an
// amount field holding no digit). The message is meant to be shown as it is.
class ConversionError : public AppError {
public:
    using AppError::AppError;
    ~ConversionError() override;

    // The error of a text that reads as no floating-point number:
    // "'<text>' is not a valid floating point value".
    static ConversionError notAFloat(const QString& text);
    // "'<text>' is not a valid integer value".
    static ConversionError notAnInteger(const QString& text);
    // "'<text>' is not a valid date".
    static ConversionError notADate(const QString& text);
    // The error of a field a clerk typed that holds no number in the shop's
    // format, naming the field: "<field>: '<shown>' não é um número válido
    // (use o formato 1.234,56)". `shown` is what the message may quote of
    // the typed text (the caller cuts a long one).
    static ConversionError notANumberIn(const QString& field, const QString& shown);
};

} // namespace qv
