#pragma once

#include "platform/report/Report.h"

#include <QColor>
#include <functional>
#include <memory>
#include <vector>

namespace qv::nfe {

class TNFe;
class TQvNFeDANFeRL;
class TfrlDANFeRL;

// Makes the layout of one note for a printer.
using TfrlDANFeRLClass = std::function<std::unique_ptr<TfrlDANFeRL>(TNFe&, TQvNFeDANFeRL&)>;

// The base of every NF-e DANFE layout: one report of one note, laid out by
// the derived class from the note and the printer's settings when it is
// about to print (Preparar). The class operations print a list of notes as
// one job and write one note to a PDF file.
class TfrlDANFeRL : public Report {
public:
    TfrlDANFeRL(TNFe& nfe, TQvNFeDANFeRL& printer, const QString& caption);
    ~TfrlDANFeRL() override;

    // Prints or previews the notes as one job, each numbering its pages.
    static void ImprimirNotas(const TfrlDANFeRLClass& layout, TQvNFeDANFeRL& printer,
                              const std::vector<TNFe*>& notes);
    // Writes one note to one PDF file.
    static void GerarPDFNota(const TfrlDANFeRLClass& layout, TQvNFeDANFeRL& printer, TNFe& nfe,
                             const QString& fileName);
    // Writes the notes one after another to one PDF file, the document
    // information of the first.
    static void GerarPDFNotas(const TfrlDANFeRLClass& layout, TQvNFeDANFeRL& printer,
                              const std::vector<TNFe*>& notes, const QString& fileName);

    // "DANFE - Nota fiscal nº 000.000.123" and the keywords of the PDF.
    static QString TituloPDF(const TNFe& nfe);
    static QString PalavrasChavePDF(const TNFe& nfe);
    // The keywords without the total: number, date and recipient.
    static QString PalavrasChaveNota(const TNFe& nfe);

    int FolgaLarguraPDF = 0;
    int QuantidadeItens = 0;
    QColor CorLinhaAlternada{0xE5, 0xE5, 0xE5};

protected:
    // Lays the report out: bands and their elements.
    virtual void Preparar() = 0;

    TNFe& fpNFe;
    TQvNFeDANFeRL& fpDANFe;

private:
    void Prepare(int folga);
    bool prepared_ = false;
};

} // namespace qv::nfe
