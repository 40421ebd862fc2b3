#pragma once

#include "platform/report/Report.h"

#include <QImage>
#include <memory>

namespace qv::nfe {

class TNFe;
class TQvNFeDANFeRL;
class TInfEventoCollectionItem;

// The A4 sheet of one NF-e event (correction letter, cancellation,
// manifestation, EPEC): the event and the authority's answer and, with its
// note, the emitter and recipient. The class operations make the layout,
// print, preview or write it, and free it.
class TfrlDANFeEventoRL : public Report {
public:
    TfrlDANFeEventoRL(TQvNFeDANFeRL& printer, TInfEventoCollectionItem& evento, TNFe* nfe);
    ~TfrlDANFeEventoRL() override;

    static void ImprimirEventoRL(TQvNFeDANFeRL& printer, TInfEventoCollectionItem& evento,
                                 TNFe* nfe = nullptr);
    // Raises the PDF errors of an empty name or a folder that cannot be
    // made before anything is drawn.
    static void GerarPDFEventoRL(TQvNFeDANFeRL& printer, TInfEventoCollectionItem& evento,
                                 TNFe* nfe, const QString& fileName);

    // "Evento - Nota fiscal nº 000.001.234"; the keywords are the DANFE's.
    static QString TituloPDF(const TNFe& nfe);

protected:
    // Set-up and filling of the bands, once, before the report runs.
    virtual void RLEventoBeforePrint() = 0;

    TQvNFeDANFeRL& fpDANFe;
    TInfEventoCollectionItem& fpEvento;
    TNFe* fpNFe;

private:
    static std::unique_ptr<TfrlDANFeEventoRL> Criar(TQvNFeDANFeRL& printer,
                                                    TInfEventoCollectionItem& evento, TNFe* nfe);
};

} // namespace qv::nfe
