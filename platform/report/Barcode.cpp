/*
 * Encodes data through zint or libqrencode and keeps just the rectangles to fill. Both functions
 * pass UTF-8 bytes to the library and copy its result into the BarcodeSymbol before the library's
 * object is freed. A failed encoding returns early with an error text and no bars, so callers
 * check isValid() before drawing.
 */
#include "platform/report/Barcode.h"

#include <qrencode.h>
#include <zint.h>

#include <algorithm>
#include <memory>

namespace qv {

BarcodeSymbol BarcodeSymbol::linear(BarcodeType type, const QString& data) {
    BarcodeSymbol out;
    // The deleter frees the symbol on the error return as well as at the end.
    std::unique_ptr<zint_symbol, decltype(&ZBarcode_Delete)> symbol(ZBarcode_Create(),
                                                                    &ZBarcode_Delete);
    switch (type) {
    case BarcodeType::Code128:
        symbol->symbology = BARCODE_CODE128;
        break;
    case BarcodeType::Interleaved2of5:
        symbol->symbology = BARCODE_C25INTER;
        break;
    case BarcodeType::Ean13:
        symbol->symbology = BARCODE_EANX;
        break;
    }
    // Turns off the readable text under the bars; just the rectangles are copied below.
    symbol->show_hrt = 0;
    symbol->input_mode = UNICODE_MODE;
    const QByteArray bytes = data.toUtf8();
    const int rc = ZBarcode_Encode_and_Buffer_Vector(
        symbol.get(), reinterpret_cast<const unsigned char*>(bytes.constData()),
        static_cast<int>(bytes.size()), 0);
    // Codes below ZINT_ERROR are warnings, and the symbol is still drawn.
    if (rc >= ZINT_ERROR || !symbol->vector) {
        out.error = QString::fromLatin1(symbol->errtxt);
        return out;
    }
    const zint_vector* v = symbol->vector;
    out.size = QSizeF(v->width, v->height);
    for (const zint_vector_rect* r = v->rectangles; r; r = r->next)
        out.bars.emplace_back(r->x, r->y, r->width, r->height);
    return out;
}

BarcodeSymbol BarcodeSymbol::qrCode(const QString& data, QrLevel level, int quietZone) {
    BarcodeSymbol out;
    const QByteArray bytes = data.toUtf8();
    QRecLevel ec = QR_ECLEVEL_M;
    switch (level) {
    case QrLevel::L:
        ec = QR_ECLEVEL_L;
        break;
    case QrLevel::M:
        ec = QR_ECLEVEL_M;
        break;
    case QrLevel::Q:
        ec = QR_ECLEVEL_Q;
        break;
    case QrLevel::H:
        ec = QR_ECLEVEL_H;
        break;
    }
    // Version 0 lets the library pick the smallest symbol that holds the data at this level.
    QRcode* code =
        QRcode_encodeData(static_cast<int>(bytes.size()),
                          reinterpret_cast<const unsigned char*>(bytes.constData()), 0, ec);
    if (!code) {
        out.error = QStringLiteral("QR code: dados não codificáveis");
        return out;
    }
    const int quiet = std::max(0, quietZone);
    const int w = code->width;
    // The quiet zone counts on both sides: 21 modules with a zone of 4 make 29.
    out.size = QSizeF(w + 2 * quiet, w + 2 * quiet);
    for (int y = 0; y < w; ++y) {
        int x = 0;
        while (x < w) {
            // The lowest bit of a module's byte tells dark from light; the other bits must be
            // masked off.
            if (!(code->data[y * w + x] & 1)) {
                ++x;
                continue;
            }
            int end = x;
            while (end < w && (code->data[y * w + end] & 1))
                ++end;
            // A run of dark modules becomes one bar: columns 3 to 5 with a quiet zone of 4 give x
            // 7 and width 3.
            out.bars.emplace_back(x + quiet, y + quiet, end - x, 1);
            x = end;
        }
    }
    QRcode_free(code);
    return out;
}

} // namespace qv
