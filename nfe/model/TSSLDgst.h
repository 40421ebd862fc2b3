#pragma once

namespace qv::nfe {

// Digest kinds of the security layer. Kept here, in the document model, so
// that the signature template can choose its algorithms without depending on
// the services layer; the services layer uses this same enumeration.
enum TSSLDgst : int {
    dgstMD2,
    dgstMD4,
    dgstMD5,
    dgstRMD160,
    dgstSHA,
    dgstSHA1,
    dgstSHA256,
    dgstSHA512,
};

} // namespace qv::nfe
