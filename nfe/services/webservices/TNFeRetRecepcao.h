#pragma once

#include "nfe/services/webservices/TNFeReceiptQuery.h"

namespace qv::nfe {

// Polls the result of an asynchronous batch by its receipt until the
// authority has processed it, then puts each note's protocol into the note
// and saves the authorised notes as processed documents.
class TNFeRetRecepcao : public TNFeReceiptQuery {
public:
    TNFeRetRecepcao(TQvNFe& component, TNotasFiscais& notes);

    QString nProt;
    QString chNFe;

    QString ReceiptNumber() const { return receiptNumber_.trimmed(); }
    void SetReceiptNumber(const QString& number) { receiptNumber_ = number; }

    void Reset() override;
    // Waits AguardarConsultaRet, then queries until the batch is processed
    // (at most Tentativas + 1 queries, at least one second apart); true
    // when a note of the collection is confirmed.
    bool Execute() override;

protected:
    QString QueriedReceipt() const override { return ReceiptNumber(); }
    bool TratarResposta() override;
    void Finish() override;
    QString ResultText() override;
    QString FilePrefix() override { return ReceiptNumber(); }
    QString ClassName() const override { return QStringLiteral("TNFeRetRecepcao"); }

private:
    bool ApplyProtocols();

    QString receiptNumber_;
};

} // namespace qv::nfe
