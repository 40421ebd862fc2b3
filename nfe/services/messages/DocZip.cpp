/*
 * Turns the Base64 text of a compressed document into a string: blanks are stripped, the text is
 * decoded, the bytes are inflated in pieces of 16 KB, and the result is read as UTF-8. The
 * caller's allowance travels through by reference, so the documents of one answer must be decoded
 * with the same variable. It shrinks only after a complete inflation; a throw leaves it unchanged.
 */
#include "nfe/services/messages/DocZip.h"

#include "platform/core/AppError.h"

#include <QByteArray>
#include <algorithm>

#include <zlib.h>

namespace qv::nfe {

namespace {

bool IsGzip(const QByteArray& bytes) {
    return bytes.size() >= 3 && uchar(bytes[0]) == 0x1F && uchar(bytes[1]) == 0x8B &&
           uchar(bytes[2]) == 0x08;
}

[[noreturn]] void ThrowNotInflated() {
    throw AppError(QStringLiteral("Documento compactado inválido: não foi possível descompactar"));
}

QByteArray Inflate(const QByteArray& compressed, qsizetype answerBytesLeft) {
    // Inflated bytes are counted as they come: a small answer can hold a
    // stream that would fill the memory (a "zip bomb").
    z_stream stream{};
    // 16 more window bits read a gzip header instead of a zlib one.
    const int windowBits = IsGzip(compressed) ? 16 + MAX_WBITS : MAX_WBITS;
    if (inflateInit2(&stream, windowBits) != Z_OK)
        ThrowNotInflated();
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.constData()));
    stream.avail_in = uInt(compressed.size());

    QByteArray result;
    char buffer[16384];
    int status = Z_OK;
    // When the input ends just as the buffer fills, status stays Z_OK and one more turn fetches
    // held output or ends with an error.
    while (status == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        status = inflate(&stream, Z_NO_FLUSH);
        if (status == Z_OK || status == Z_STREAM_END) {
            const qsizetype produced = qsizetype(sizeof buffer - stream.avail_out);
            // Tested before the append, so result stays within the smaller limit: with 3 MB left,
            // a document stops at the piece that passes 3 MB, though 10 MB would be allowed alone.
            if (result.size() + produced > std::min(kMaxDocZipBytes, answerBytesLeft)) {
                // The z_stream has no destructor, so its memory must be released before throwing.
                inflateEnd(&stream);
                if (result.size() + produced > kMaxDocZipBytes)
                    throw AppError(
                        QStringLiteral("Documento compactado excede o tamanho máximo (%1 MB)")
                            .arg(kMaxDocZipBytes / (1024 * 1024)));
                throw AppError(QStringLiteral("Os documentos compactados da resposta excedem o "
                                              "tamanho máximo (%1 MB no total)")
                                   .arg(kMaxDistributionBytes / (1024 * 1024)));
            }
            result.append(buffer, produced);
        }
        // Input used up before the end of the stream: a cut document.
        if (status == Z_OK && stream.avail_in == 0 && stream.avail_out != 0)
            status = Z_DATA_ERROR;
    }
    inflateEnd(&stream);
    if (status != Z_STREAM_END)
        ThrowNotInflated();
    return result;
}

} // namespace

QString DecodeDocZip(const QString& content, qsizetype& answerBytesLeft) {
    QByteArray base64 = content.toLatin1();
    // The strict decoding below rejects blanks, so line breaks have to go first.
    base64.removeIf([](char c) { return c == ' ' || c == '\r' || c == '\n' || c == '\t'; });
    const auto decoded =
        QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw AppError(QStringLiteral("Documento compactado inválido: Base64 mal formado"));
    const QByteArray inflated = Inflate(*decoded, answerBytesLeft);
    answerBytesLeft -= inflated.size();
    return QString::fromUtf8(inflated);
}

} // namespace qv::nfe
