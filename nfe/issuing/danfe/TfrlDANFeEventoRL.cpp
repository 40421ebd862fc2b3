/*
 * Produces the printed or PDF form of a single NF-e event. Both output methods obtain a prepared
 * form from Criar and differ in where they send it: preview or printer in one, a file in the
 * other. The note is optional throughout, and the form exists just for the duration of the call.
 */
#include "nfe/issuing/danfe/TfrlDANFeEventoRL.h"

#include "nfe/issuing/danfe/TDFeReportFortes.h"
#include "nfe/issuing/danfe/TQvNFeDANFeRL.h"
#include "nfe/issuing/danfe/TfrlDANFeEventoRLRetrato.h"
#include "nfe/issuing/danfe/TfrlDANFeRL.h"
#include "nfe/model/TNFe.h"
#include "platform/locale/NumberFormat.h"
#include "platform/report/ReportOutput.h"

namespace qv::nfe {

TfrlDANFeEventoRL::TfrlDANFeEventoRL(TQvNFeDANFeRL& printer, TInfEventoCollectionItem& evento,
                                     TNFe* nfe)
    : Report(QStringLiteral("Danfe Retrato ")), fpDANFe(printer), fpEvento(evento), fpNFe(nfe) {}

TfrlDANFeEventoRL::~TfrlDANFeEventoRL() = default;

std::unique_ptr<TfrlDANFeEventoRL>
TfrlDANFeEventoRL::Criar(TQvNFeDANFeRL& printer, TInfEventoCollectionItem& evento, TNFe* nfe) {
    std::unique_ptr<TfrlDANFeEventoRL> form =
        std::make_unique<TfrlDANFeEventoRLRetrato>(printer, evento, nfe);
    // Done after construction, when the derived part of the form exists, and in this one place so
    // that paper and PDF start from the same prepared content.
    form->RLEventoBeforePrint();
    return form;
}

void TfrlDANFeEventoRL::ImprimirEventoRL(TQvNFeDANFeRL& printer, TInfEventoCollectionItem& evento,
                                         TNFe* nfe) {
    const std::unique_ptr<TfrlDANFeEventoRL> form = Criar(printer, evento, nfe);
    // The document is built on the form, so the form is declared first and is destroyed last.
    ReportDocument document(*form);
    // The printer settings are adjusted on the direct print path alone; a preview skips that step.
    if (printer.MostraPreview)
        reports::preview(document);
    else
        reports::print(document, nullptr, TDFeReportFortes::AjustarImpressora(printer));
}

QString TfrlDANFeEventoRL::TituloPDF(const TNFe& nfe) {
    // The number is padded to nine digits in groups of three, so 1234 becomes the groups 000, 001
    // and 234.
    return QStringLiteral("Evento - Nota fiscal nº ") +
           FormatFloat(QStringLiteral("000,000,000"), nfe.ide.nNF);
}

void TfrlDANFeEventoRL::GerarPDFEventoRL(TQvNFeDANFeRL& printer, TInfEventoCollectionItem& evento,
                                         TNFe* nfe, const QString& fileName) {
    const QString path = TDFeReportFortes::AjustarFiltroPDF(printer, fileName);
    const std::unique_ptr<TfrlDANFeEventoRL> form = Criar(printer, evento, nfe);
    PdfInfo info;
    // Without a note the PDF is still written, just with no title or keywords set here.
    if (nfe) {
        info.title = TituloPDF(*nfe);
        info.keywords = TfrlDANFeRL::PalavrasChavePDF(*nfe);
    }
    info.creator = QStringLiteral("Quorvin (Componente NF-e)");
    ReportOutput::toPdf(ReportDocument(*form), path, info);
}

} // namespace qv::nfe
