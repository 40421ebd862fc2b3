/*
 * Gives the names of security enum values for messages. Each EnumName overload holds a table
 * indexed by the enum's number and passes it to NameAt, which does the lookup and the range check.
 * The tables must follow the order of the enumerators, because nothing ties a name to its value
 * but its position.
 */
#include "nfe/services/security/SecurityEnums.h"

#include <array>

namespace qv::nfe {

namespace {

template <std::size_t N> QString NameAt(const std::array<const char*, N>& names, int value) {
    // A number outside the table, as an enum read from settings may hold, is shown as digits: 9
    // with eight names gives "9".
    if (value < 0 || value >= int(N))
        return QString::number(value);
    return QString::fromLatin1(names[std::size_t(value)]);
}

} // namespace

QString EnumName(TSSLType value) {
    // A new enumerator needs its name and a larger size here; a size without its name would leave
    // a null pointer.
    static constexpr std::array<const char*, 8> names = {"LT_all",     "LT_SSLv2",   "LT_SSLv3",
                                                         "LT_TLSv1",   "LT_TLSv1_1", "LT_TLSv1_2",
                                                         "LT_TLSv1_3", "LT_SSHv2"};
    return NameAt(names, value);
}

QString EnumName(TSSLCryptLib value) {
    static constexpr std::array<const char*, 4> names = {"cryNone", "cryOpenSSL", "cryCapicom",
                                                         "cryWinCrypt"};
    return NameAt(names, value);
}

QString EnumName(TSSLHttpLib value) {
    static constexpr std::array<const char*, 5> names = {"httpNone", "httpWinINet", "httpWinHttp",
                                                         "httpOpenSSL", "httpIndy"};
    return NameAt(names, value);
}

QString EnumName(TSSLXmlSignLib value) {
    static constexpr std::array<const char*, 5> names = {"xsNone", "xsXmlSec", "xsMsXml",
                                                         "xsMsXmlCapicom", "xsLibXml2"};
    return NameAt(names, value);
}

QString EnumName(TSSLDgst value) {
    static constexpr std::array<const char*, 8> names = {"dgstMD2",    "dgstMD4",   "dgstMD5",
                                                         "dgstRMD160", "dgstSHA",   "dgstSHA1",
                                                         "dgstSHA256", "dgstSHA512"};
    return NameAt(names, value);
}

} // namespace qv::nfe
