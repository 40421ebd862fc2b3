#pragma once

#include "platform/report/Report.h"

#include <memory>

namespace qv::nfe {

class TNFe;
class TQvNFeDANFeRL;
class TinutNFe;

// The A4 sheet of a number-range voiding answered by the authority: model,
// series and range voided, environment, year, status, protocol and
// justification. The class operations make the layout, print, preview or
// write it, and free it.
class TfrmNFeDAInutRL : public Report {
public:
    TfrmNFeDAInutRL(TQvNFeDANFeRL& printer, TinutNFe& inutilizacao, TNFe* nfe);
    ~TfrmNFeDAInutRL() override;

    static void ImprimirInutRL(TQvNFeDANFeRL& printer, TinutNFe& inutilizacao, TNFe* nfe = nullptr);
    // Raises the PDF errors of an empty name or a folder that cannot be
    // made before anything is drawn.
    static void GerarPDFInutRL(TQvNFeDANFeRL& printer, TinutNFe& inutilizacao, TNFe* nfe,
                               const QString& fileName);

    // "Inutilização - Nota fiscal nº 000.001.234" and the PDF's keywords.
    static QString TituloPDF(const TNFe& nfe);
    static QString PalavrasChavePDF(const TNFe& nfe);

protected:
    // Set-up and filling of the bands, once, before the report runs.
    virtual void RLInutBeforePrint() = 0;

    TQvNFeDANFeRL& fpDANFe;
    TinutNFe& fpInutilizacao;
    TNFe* fpNFe;

private:
    static std::unique_ptr<TfrmNFeDAInutRL> Criar(TQvNFeDANFeRL& printer, TinutNFe& inutilizacao,
                                                  TNFe* nfe);
};

} // namespace qv::nfe
