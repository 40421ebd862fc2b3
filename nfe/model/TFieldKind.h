#pragma once

namespace qv::nfe {

// Kind of an XML field, shared by the field writer and the reader. The
// numbers are part of the interface: callers pass them as they stand.
enum TFieldKind : int {
    fkText = 0,
    fkInteger = 1,
    fkDate = 2,
    fkDateTime = 3,
    fkDigits = 4,
    fkDecimal2 = 5,
    fkDecimal3 = 6,
    fkDecimal4 = 7,
    fkDecimal6 = 8,
    fkDecimal8 = 9,
    fkDecimal10 = 10,
    fkTime = 11,
    fkDateCompact = 12,
    fkTimeCompact = 13,
    fkDateBr = 14,
    fkDateTimeCompact = 15, // read only: the writer leaves its content empty
    fkBoolean = 16,
    fkRaw = 17,
    fkZeroPadded = 18,
};

} // namespace qv::nfe
