#pragma once

#include "nfe/services/messages/TRetConsSitNFe.h"
#include "nfe/services/messages/TretEnvNFe.h"
#include "nfe/services/webservices/TNFeBatchService.h"

#include <memory>

namespace qv::nfe {

// Sends the batch of signed notes (enviNFe): an asynchronous batch comes
// back with a receipt to poll, a synchronous one with the note's protocol.
class TNFeRecepcao : public TNFeBatchService {
public:
    TNFeRecepcao(TQvNFe& component, TNotasFiscais& notes);

    QString versao;
    QString verAplic;
    int cStat = 0;
    int cUF = 0;
    QString xMotivo;
    QDateTime dhRecbto;
    int tMed = 0;
    QString nProt;
    bool Synchronous = false;
    bool Compressed = false;
    std::unique_ptr<TRetConsSitNFe> SyncAnswer;
    std::unique_ptr<TretEnvNFe> BatchAnswer;

    QString BatchNumber() const { return batchNumber_.trimmed(); }
    void SetBatchNumber(const QString& number) { batchNumber_ = number; }
    QString ReceiptNumber() const { return receiptNumber_.trimmed(); }

    void Reset() override;

protected:
    bool SendsNotes() const override { return true; }
    void DefinirServicoEAction() override;
    void DefinirDadosMsg() override;
    void PrepareIntegrator() override;
    bool TratarResposta() override;
    QString ResultText() override;
    QString FilePrefix() override;
    QString ClassName() const override { return QStringLiteral("TNFeRecepcao"); }

private:
    bool ReadsAsynchronously() const;

    QString batchNumber_;
    QString receiptNumber_;
};

// gzip (RFC 1952) of the UTF-8 text.
QByteArray GzipText(const QString& text);

} // namespace qv::nfe
