#pragma once

#include "nfe/model/DFeSettingEnums.h"

#include <QString>

namespace qv::nfe {

// Decimal places of quantities and unit values on the printouts: counts of
// places, or number masks when Formato is tdetMascara.
class TCasasDecimais {
public:
    TDetFormato Formato = TDetFormato::tdetInteger;
    QString MaskqCom = QStringLiteral(",0.00");
    QString MaskvUnCom = QStringLiteral(",0.00");

    int qCom() const { return qCom_; }
    // Kept within 0..4.
    void SetqCom(int value);
    int vUnCom() const { return vUnCom_; }
    // Kept within 0..10.
    void SetvUnCom(int value);

private:
    int qCom_ = 2;
    int vUnCom_ = 2;
};

// Where the logo goes when it fills the emitter's block (report pixels).
class TExpandeLogoMarcaConfig {
public:
    int Altura = 0;
    int Esquerda = 0;
    int Topo = 0;
    int Largura = 0;
    bool Dimensionar = false; // scale the picture
    bool Esticar = true;      // stretch the picture
};

// The settings every invoice printout shares: printer, copies, preview,
// margins, logo, credit lines, decimal places and the PDF folder and name.
class TQvDFeReport {
public:
    TQvDFeReport() = default;
    virtual ~TQvDFeReport();
    TQvDFeReport(const TQvDFeReport&) = delete;
    TQvDFeReport& operator=(const TQvDFeReport&) = delete;

    QString Impressora; // empty keeps the current printer
    bool MostraPreview = true;
    bool MostraSetup = false;
    bool MostraStatus = true;
    bool UsaSeparadorPathPDF = false;
    QString Logo; // a file name, or the picture's bytes
    QString Usuario;
    QString Fax;
    QString Site;
    QString Email;
    QString Sistema; // credit line
    double MargemInferior = 8.0;
    double MargemSuperior = 8.0;
    double MargemEsquerda = 6.0;
    double MargemDireita = 5.1;
    bool ExpandeLogoMarca = false;
    TExpandeLogoMarcaConfig ExpandeLogoMarcaConfig;
    TCasasDecimais CasasDecimais;
    bool AlterarEscalaPadrao = false;
    int NovaEscala = 96;
    bool FormularioContinuo = false;

    int NumCopias() const { return numCopias_; }
    // A negative count is ignored.
    void SetNumCopias(int value);

    // Folder of the PDF files, ending with "/": the data folder's "pdf/"
    // when none was given; with UsaSeparadorPathPDF, the document folder of
    // the invoice settings under it.
    QString PathPDF();
    // A folder; a file name with an extension also sets NomeDocumento.
    void SetPathPDF(const QString& value);
    // File name of the PDF; a folder in it becomes the PDF folder, and a
    // name without extension gets ".pdf".
    const QString& NomeDocumento() const { return nomeDocumento_; }
    void SetNomeDocumento(const QString& value);
    // The file(s) the last PDF operation wrote, joined by CR LF.
    const QString& ArquivoPDF() const { return arquivoPDF_; }

    virtual QString AjustarPastaPDF(const QString& folder);
    // A quantity: by the mask or count of places when it has a fraction or
    // decimals are forced, else as a plain whole number.
    virtual QString TextoQuantidade(bool forcarDecimais, double value) const;
    virtual QString TextoValorUnitario(double value) const;

protected:
    QString arquivoPDF_;

private:
    int numCopias_ = 1;
    QString pathPDF_;
    QString nomeDocumento_;
};

} // namespace qv::nfe
