/*
 * Turns a voiding into a printed, previewed or PDF sheet. Both public routes obtain a finished
 * layout from Criar, wrap it in a ReportDocument and hand that to the output; the layout is freed
 * when the call returns.
 */
#include "nfe/issuing/danfe/TfrmNFeDAInutRL.h"

#include "nfe/issuing/danfe/DanfeFormats.h"
#include "nfe/issuing/danfe/TDFeReportFortes.h"
#include "nfe/issuing/danfe/TQvNFeDANFeRL.h"
#include "nfe/issuing/danfe/TfrmNFeDAInutRLRetrato.h"
#include "nfe/model/TNFe.h"
#include "platform/locale/NumberFormat.h"
#include "platform/report/ReportOutput.h"

namespace qv::nfe {

TfrmNFeDAInutRL::TfrmNFeDAInutRL(TQvNFeDANFeRL& printer, TinutNFe& inutilizacao, TNFe* nfe)
    : Report(QStringLiteral("Inutilização")), fpDANFe(printer), fpInutilizacao(inutilizacao),
      fpNFe(nfe) {}

TfrmNFeDAInutRL::~TfrmNFeDAInutRL() = default;

std::unique_ptr<TfrmNFeDAInutRL> TfrmNFeDAInutRL::Criar(TQvNFeDANFeRL& printer,
                                                        TinutNFe& inutilizacao, TNFe* nfe) {
    // The bands are filled here and not in the constructor, since a virtual call from the base
    // constructor would not reach the derived class.
    std::unique_ptr<TfrmNFeDAInutRL> form =
        std::make_unique<TfrmNFeDAInutRLRetrato>(printer, inutilizacao, nfe);
    form->RLInutBeforePrint();
    return form;
}

void TfrmNFeDAInutRL::ImprimirInutRL(TQvNFeDANFeRL& printer, TinutNFe& inutilizacao, TNFe* nfe) {
    // Declared before the document, so it is destroyed after it.
    const std::unique_ptr<TfrmNFeDAInutRL> form = Criar(printer, inutilizacao, nfe);
    ReportDocument document(*form);
    if (printer.MostraPreview)
        reports::preview(document);
    else
        reports::print(document, nullptr, TDFeReportFortes::AjustarImpressora(printer));
}

QString TfrmNFeDAInutRL::TituloPDF(const TNFe& nfe) {
    return QStringLiteral("Inutilização - Nota fiscal nº ") +
           FormatFloat(QStringLiteral("000,000,000"), nfe.ide.nNF);
}

QString TfrmNFeDAInutRL::PalavrasChavePDF(const TNFe& nfe) {
    return QStringLiteral("Número:") + FormatFloat(QStringLiteral("000,000,000"), nfe.ide.nNF) +
           QStringLiteral("; Data de emissão: ") + DateText(nfe.ide.dhEmi) +
           QStringLiteral("; Destinatário: ") + nfe.dest.xNome + QStringLiteral("; CNPJ: ") +
           nfe.dest.CNPJ_CPF;
}

void TfrmNFeDAInutRL::GerarPDFInutRL(TQvNFeDANFeRL& printer, TinutNFe& inutilizacao, TNFe* nfe,
                                     const QString& fileName) {
    // Comes first because a bad file name must fail before any layout is built.
    const QString path = TDFeReportFortes::AjustarFiltroPDF(printer, fileName);
    const std::unique_ptr<TfrmNFeDAInutRL> form = Criar(printer, inutilizacao, nfe);
    PdfInfo info;
    // The note is optional: without it the PDF gets no title or keywords, and the sheet is still
    // written.
    if (nfe) {
        info.title = TituloPDF(*nfe);
        info.keywords = PalavrasChavePDF(*nfe);
    }
    info.creator = QStringLiteral("Quorvin (Componente NF-e)");
    ReportOutput::toPdf(ReportDocument(*form), path, info);
}

} // namespace qv::nfe
