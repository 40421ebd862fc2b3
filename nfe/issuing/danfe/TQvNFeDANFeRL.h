#pragma once

#include "nfe/issuing/danfe/TQvNFeDANFEClass.h"
#include "nfe/issuing/danfe/TfrlDANFeRL.h"

#include <QColor>

namespace qv::nfe {

enum class TNomeFonte : int { nfTimesNewRoman, nfCourierNew, nfArial };

// Font options of the DANFE's value fields.
class TFonte {
public:
    TNomeFonte Nome = TNomeFonte::nfTimesNewRoman;
    bool Negrito = false;
    int TamanhoFonteRazaoSocial = 8;
    int TamanhoFonteEndereco = 0; // 0 or less prints at 7
    int TamanhoFonteInformacoesComplementares = 8;
    int TamanhoFonteDemaisCampos = 8;

    // "Times New Roman", "Courier New" or "Arial".
    QString Familia() const;
};

// The NF-e DANFE printer: the layout by TipoDANFE (portrait, landscape,
// simplified), printed as one job or written note by note to PDF files.
class TQvNFeDANFeRL : public TQvNFeDANFEClass {
public:
    TQvNFeDANFeRL();
    ~TQvNFeDANFeRL() override;

    QString MarcadAgua;
    int LarguraCodProd = 54;
    TFonte Fonte;
    int AltLinhaComun = 30;
    int EspacoEntreProdutos = 7;
    bool AlternaCoresProdutos = false;
    QColor CorDestaqueProdutos{0xFF, 0xFF, 0xFF};
    int TamanhoLogoHeight = 0;
    int TamanhoLogoWidth = 0;
    int RecuoEndereco = 0;
    int RecuoEmpresa = 0;
    int RecuoLogo = 0;
    bool LogoemCima = false;
    bool ImprimeContinuacaoDadosAdicionaisPrimeiraPagina = false;

    // Portrait keeps it off.
    bool ExibeEAN() const { return exibeEAN_; }
    virtual void SetExibeEAN(bool value);
    void SetTipoDANFE(TqvTipoImpressao value) override;
    QString ClassName() const override;

    void ImprimirDANFE(TNFe* nfe = nullptr) override;
    void ImprimirDANFEPDF(TNFe* nfe = nullptr) override;
    // Each event of the component's event request, a printout or a PDF of
    // its own, with the given note or the loaded note of its key.
    void ImprimirEVENTO(TNFe* nfe = nullptr) override;
    void ImprimirEVENTOPDF(TNFe* nfe = nullptr) override;
    // The component's number-range voiding.
    void ImprimirINUTILIZACAO(TNFe* nfe = nullptr) override;
    void ImprimirINUTILIZACAOPDF(TNFe* nfe = nullptr) override;

    // The layout of TipoDANFE.
    TfrlDANFeRLClass Layout() const;
    // The PDF of a note: the folder and NomeDocumento, or its key +
    // "-nfe.pdf".
    QString NomePDF(const TNFe& nfe);

private:
    std::vector<TNFe*> Notas(TNFe* nfe) const;
    // The note printed with an event: the given one, else the loaded note
    // of the event's key (or none).
    TNFe* NotaDoEvento(TNFe* nfe, const QString& chNFe) const;
    bool exibeEAN_ = false;
};

} // namespace qv::nfe
