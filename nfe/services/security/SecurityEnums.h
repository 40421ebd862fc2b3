#pragma once

#include "nfe/model/TSSLDgst.h"

#include <QString>

namespace qv::nfe {

// Choices of the security façade: which certificate back-end, HTTPS
// transport and XML signer it holds, where a certificate store lives and
// which TLS protocol the transport asks for. The values keep their order
// (settings files store them as numbers), including those this build can
// only refuse.

// A preset of the three choices below; libCustom when they match no preset.
enum TSSLLib : int { libNone, libOpenSSL, libCapicom, libCapicomSoapHttp, libWinCrypt, libCustom };

enum TSSLCryptLib : int { cryNone, cryOpenSSL, cryCapicom, cryWinCrypt };

enum TSSLHttpLib : int { httpNone, httpWinINet, httpWinHttp, httpOpenSSL, httpIndy };

enum TSSLXmlSignLib : int { xsNone, xsXmlSec, xsMsXml, xsMsXmlCapicom, xsLibXml2 };

// Ordinals equal the store-location codes of the certificate stores.
enum TSSLStoreLocation : int {
    slMemory,
    slLocalMachine,
    slCurrentUser,
    slActiveDirectory,
    slSmartCard,
};

enum TSSLType : int {
    LT_all,
    LT_SSLv2,
    LT_SSLv3,
    LT_TLSv1,
    LT_TLSv1_1,
    LT_TLSv1_2,
    LT_TLSv1_3,
    LT_SSHv2,
};

// The value's name as written in the source ("LT_TLSv1_3", "cryWinCrypt");
// used in messages.
QString EnumName(TSSLType value);
QString EnumName(TSSLCryptLib value);
QString EnumName(TSSLHttpLib value);
QString EnumName(TSSLXmlSignLib value);
QString EnumName(TSSLDgst value);

} // namespace qv::nfe
