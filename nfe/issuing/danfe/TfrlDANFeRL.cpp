/*
 * Carries the notes from a list to a printer, a preview or a PDF file. For each note the given
 * factory makes a layout, Prepare lets it draw its bands once, and the result joins one
 * ReportDocument that is handed to the output as a whole. Title and keywords of a PDF are built
 * here from the note's own fields.
 */
#include "nfe/issuing/danfe/TfrlDANFeRL.h"

#include "nfe/issuing/danfe/DanfeFormats.h"
#include "nfe/issuing/danfe/TDFeReportFortes.h"
#include "nfe/issuing/danfe/TQvNFeDANFeRL.h"
#include "nfe/model/TNFe.h"
#include "platform/locale/NumberFormat.h"
#include "platform/report/ReportOutput.h"

namespace qv::nfe {

// Keeps references only: the note and the printer settings must outlive the report.
TfrlDANFeRL::TfrlDANFeRL(TNFe& nfe, TQvNFeDANFeRL& printer, const QString& caption)
    : Report(caption), fpNFe(nfe), fpDANFe(printer) {}

TfrlDANFeRL::~TfrlDANFeRL() = default;

// Sets the width allowance before Preparar, which reads it. The flag is raised last, so a layout
// that throws is not taken for finished.
void TfrlDANFeRL::Prepare(int folga) {
    if (prepared_)
        return;
    FolgaLarguraPDF = folga;
    Preparar();
    prepared_ = true;
}

void TfrlDANFeRL::ImprimirNotas(const TfrlDANFeRLClass& layout, TQvNFeDANFeRL& printer,
                                const std::vector<TNFe*>& notes) {
    if (notes.empty())
        return;
    // Each note is a report of its own in the one document, so that each
    // numbers and counts its own pages.
    std::vector<std::unique_ptr<TfrlDANFeRL>> forms;
    // Declared after the forms and therefore destroyed before them, since the document is given
    // references to reports that the vector owns.
    ReportDocument document;
    for (TNFe* nfe : notes) {
        forms.push_back(layout(*nfe, printer));
        forms.back()->Prepare(0);
        document.add(*forms.back());
    }
    TDFeReportFortes::MostrarOuImprimir(document, printer);
}

QString TfrlDANFeRL::TituloPDF(const TNFe& nfe) {
    return QStringLiteral("DANFE - Nota fiscal nº ") +
           FormatFloat(QStringLiteral("000,000,000"), nfe.ide.nNF);
}

// The emission date passes through ShopClock before it is formatted, as it does on the sheet.
QString TfrlDANFeRL::PalavrasChaveNota(const TNFe& nfe) {
    return QStringLiteral("Número:") + FormatFloat(QStringLiteral("000,000,000"), nfe.ide.nNF) +
           QStringLiteral("; Data de emissão: ") + DateText(ShopClock(nfe, nfe.ide.dhEmi)) +
           QStringLiteral("; Destinatário: ") + nfe.dest.xNome + QStringLiteral("; CNPJ: ") +
           nfe.dest.CNPJ_CPF;
}

QString TfrlDANFeRL::PalavrasChavePDF(const TNFe& nfe) {
    return PalavrasChaveNota(nfe) + QStringLiteral("; Valor total: ") +
           BrazilianNumberText(nfe.total.ICMSTot.vNF.ToDouble());
}

void TfrlDANFeRL::GerarPDFNota(const TfrlDANFeRLClass& layout, TQvNFeDANFeRL& printer, TNFe& nfe,
                               const QString& fileName) {
    GerarPDFNotas(layout, printer, {&nfe}, fileName);
}

void TfrlDANFeRL::GerarPDFNotas(const TfrlDANFeRLClass& layout, TQvNFeDANFeRL& printer,
                                const std::vector<TNFe*>& notes, const QString& fileName) {
    if (notes.empty())
        return;
    // Resolved before any layout is made, so a failure over the file name costs no drawing work.
    const QString path = TDFeReportFortes::AjustarFiltroPDF(printer, fileName);
    std::vector<std::unique_ptr<TfrlDANFeRL>> forms;
    ReportDocument document;
    for (TNFe* nfe : notes) {
        forms.push_back(layout(*nfe, printer));
        // The PDF and the printer share one layout and one set of font
        // metrics: no field needs to be narrowed for the PDF.
        forms.back()->Prepare(0);
        document.add(*forms.back());
    }
    // One file has one set of document information, so the first note stands for the rest.
    PdfInfo info;
    info.title = TituloPDF(*notes.front());
    info.keywords = PalavrasChavePDF(*notes.front());
    info.creator = QStringLiteral("Quorvin (Componente NF-e)");
    info.author = QStringLiteral("Quorvin Ótica - relatórios");
    ReportOutput::toPdf(document, path, info);
}

} // namespace qv::nfe
