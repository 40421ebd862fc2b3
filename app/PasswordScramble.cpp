/*
 * Shifts bytes in a single pass by an amount that depends on position and key length, down to
 * scramble and up to restore.
 */
#include "app/PasswordScramble.h"
#include "platform/core/AppError.h"

namespace qv {

QByteArray ScrambleText(const QByteArray& text, const QByteArray& key, const QString& mode) {
    const qsizetype keyLength = key.size();
    // A zero length would make the modulo below a division by zero.
    if (keyLength == 0)
        throw AppError(QStringLiteral("ScrambleText: empty key"));

    const bool unscramble = (mode == QLatin1String("descript"));
    QByteArray result(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype position = i + 1;
        // With a key of 15 bytes, position 1 shifts by 8, position 15 by 22, and position 16 by 8
        // again.
        qsizetype shift = position % keyLength;
        if (shift == 0)
            shift = keyLength;
        shift += 7;
        // Work in unsigned bytes so the wrap below 0 and above 255 is modulo 256.
        const auto byte = static_cast<unsigned char>(text[i]);
        const auto delta = static_cast<unsigned char>(shift & 0xFF);
        // Byte 3 less 8 wraps to 251.
        const unsigned char shifted = unscramble ? static_cast<unsigned char>(byte + delta)
                                                 : static_cast<unsigned char>(byte - delta);
        result[i] = static_cast<char>(shifted);
    }
    return result;
}

} // namespace qv
