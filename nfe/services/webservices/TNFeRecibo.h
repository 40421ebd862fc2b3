#pragma once

#include "nfe/services/webservices/TNFeReceiptQuery.h"

namespace qv::nfe {

// Asks once for the result of a receipt and keeps the answer; the notes
// are not touched.
class TNFeRecibo : public TNFeReceiptQuery {
public:
    TNFeRecibo(TQvNFe& component, TNotasFiscais& notes);

    QString ReceiptNumber;

    void Reset() override;

protected:
    QString QueriedReceipt() const override { return ReceiptNumber.trimmed(); }
    bool TratarResposta() override;
    QString ClassName() const override { return QStringLiteral("TNFeRecibo"); }
};

} // namespace qv::nfe
