#pragma once

#include "nfe/issuing/danfe/DanfeBands.h"
#include "nfe/issuing/danfe/DanfeRules.h"
#include "nfe/issuing/danfe/TfrlDANFeRL.h"

#include <QImage>

namespace qv::nfe {

// The DANFE of one NF-e on A4 portrait pages: the receipt stub, the emitter
// with the key and its barcode, recipient, places, invoice, duplicates,
// payments, taxes, transport, the items, the ISSQN and the additional data,
// continued over as many pages as the items and the additional data need.
class TfrlDANFeRLRetrato : public TfrlDANFeRL {
public:
    TfrlDANFeRLRetrato(TNFe& nfe, TQvNFeDANFeRL& printer);
    ~TfrlDANFeRLRetrato() override;

    // Band width and the room of the visible additional-data memo.
    static constexpr double kLargura = 740;
    static constexpr double kAlturaInformacoes = 112;
    static constexpr double kLarguraInformacoes = 462;

protected:
    void Preparar() override;

private:
    void Canhoto(ReportBand& parent, bool rodape);
    void Emitente(ReportBand& band);
    void Destinatario(ReportBand& parent);
    void Local(ReportBand& parent, const QString& title, const class TLocal& local);
    void Fatura(ReportBand& parent);
    void Duplicatas(ReportBand& parent);
    void Pagamentos(ReportBand& parent);
    void Imposto(ReportBand& parent);
    void Transporte(ReportBand& parent);
    // The band of the items' titles.
    ReportBand& CabecalhoItens(ReportBand& parent);
    void Itens();
    void Continuacao();
    void Rodape(ReportBand& parent);

    DanfeBands b_;
    DanfeStatus status_;
    DanfeIdentificacao id_;
    DanfeDivisao divisao_;
    ItemRows rows_;
    QImage logo_;
    QImage marca_;
    bool totalLiquido_ = true;
    bool desconto_ = true;
    double alturaItem_ = 12;
};

} // namespace qv::nfe
