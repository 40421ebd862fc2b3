#pragma once

#include "nfe/issuing/danfe/DanfeBands.h"
#include "nfe/issuing/danfe/DanfeRules.h"
#include "nfe/issuing/danfe/TfrlDANFeRL.h"

#include <QImage>

namespace qv::nfe {

// The DANFE of one NF-e on A4 landscape pages: the receipt stub turned on
// the side of page 1, boxes with their titles written upwards, the same
// texts and rules as the portrait (status, identification, contingency,
// item rows, the split of the additional data), an EAN column and the
// ICMS ST columns of its own. From page 2 the content takes the stub's room.
class TfrlDANFeRLPaisagem : public TfrlDANFeRL {
public:
    TfrlDANFeRLPaisagem(TNFe& nfe, TQvNFeDANFeRL& printer);
    ~TfrlDANFeRLPaisagem() override;

    static constexpr double kLargura = 998; // content bands beside the stub
    static constexpr double kCanhoto = 73;  // stub and division

protected:
    void Preparar() override;

private:
    // Page 1 lays the content out from x0 beside the stub; later pages from
    // the left edge, `extra` pixels wider.
    void Emitente(ReportBand& band, double x0, double extra, bool primeira);
    void Canhoto(ReportBand& band, double x, double height);
    void TituloVertical(ReportBand& band, double x0, double top, double height,
                        const QString& text);
    void Destinatario(ReportBand& parent, double x0);
    void Local(ReportBand& parent, double x0, const QString& title, const class TLocal& local);
    void Fatura(ReportBand& parent, double x0);
    void Grade(ReportBand& parent, double x0, bool duplicatas);
    void Imposto(ReportBand& parent, double x0);
    void Transporte(ReportBand& parent, double x0);
    void CabecalhoItens(ReportBand& band, double x0, double extra, bool primeira);
    void Itens(double x0First, double extraLater);
    void Rodape(ReportBand& footer, double x0);

    DanfeBands b_;
    DanfeStatus status_;
    DanfeIdentificacao id_;
    DanfeDivisao divisao_;
    ItemRows rows_;
    QImage logo_;
    QImage marca_;
    bool totalLiquido_ = true;
    bool desconto_ = true;
    double alturaItem_ = 11;
};

} // namespace qv::nfe
