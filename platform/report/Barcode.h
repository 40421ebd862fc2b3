#pragma once
#include "platform/report/ReportElement.h"

#include <QRectF>
#include <QSizeF>
#include <vector>

namespace qv {

// The dark modules of a barcode or QR code, in module units: `size` is the
// whole symbol, `bars` the rectangles to fill. Outputs scale it into the
// element's rectangle, so it prints as vectors at any resolution.
struct BarcodeSymbol {
    QSizeF size;
    std::vector<QRectF> bars;
    QString error; // why the data could not be encoded (then no bars)

    bool isValid() const { return error.isEmpty() && !bars.empty(); }

    // Code 128 (any text), Interleaved 2 of 5 (digits; a leading zero is
    // added to an odd count) and EAN-13 (12 digits, or 13 with a valid check
    // digit), through zint.
    static BarcodeSymbol linear(BarcodeType type, const QString& data);
    // QR code, by default with error correction level M and a four-module
    // quiet zone, through libqrencode.
    static BarcodeSymbol qrCode(const QString& data, QrLevel level = QrLevel::M, int quietZone = 4);
};

} // namespace qv
