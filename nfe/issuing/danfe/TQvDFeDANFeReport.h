#pragma once

#include "nfe/issuing/IssuingSettings.h"
#include "nfe/issuing/danfe/TQvDFeReport.h"
#include "nfe/model/Fixed4.h"
#include "nfe/model/TaxSituationCodes.h"
#include "nfe/services/component/DanfePrinter.h"
#include "platform/report/Barcode.h"
#include "platform/report/ReportBand.h"

#include <QImage>
#include <QString>

namespace qv::nfe {

class TNFe;

enum class TqvTributos : int { trbNenhum, trbNormal, trbSeparadamente };
enum class TinfAdcProd : int { infNenhum, infDescricao, infSeparadamente };

// The base of the DANFE printers: the link to the invoice component, the
// options every layout reads, the print contract and the texts built from
// fields of a note. The print operations a printer does not override raise
// "<operation> não implementado em: <class>". The issuing settings set
// it up through DanfeSettingsTarget.
class TQvDFeDANFeReport : public TQvDFeReport, public DanfePrinter, public DanfeSettingsTarget {
public:
    TQvDFeDANFeReport() = default;
    ~TQvDFeDANFeReport() override;

    bool QuebraLinhaEmDetalhamentos = true;
    bool ImprimeTotalLiquido = true;
    TqvTributos ImprimeTributos = TqvTributos::trbNormal;
    bool ExibeICMSDesoneradoComoDesconto = false;
    bool ExibeTotalTributosItem = false;
    TinfAdcProd ExibeInforAdicProduto = TinfAdcProd::infDescricao;
    bool ImprimeCodigoEan = false;
    bool ImprimeInfContr = true;
    bool ImprimeNomeFantasia = false;

    // Printed in the protocol box in place of the note's protocol.
    QString TextoProtocolo;
    Fixed4 TributosFederais;
    Fixed4 TributosEstaduais;
    Fixed4 TributosMunicipais;
    // True only while ImprimirDANFEComoCancelada prints.
    bool ImprimindoCancelada() const { return cancelada_; }

    TqvTipoImpressao TipoDANFE() const override { return tipoDANFE_; }
    virtual void SetTipoDANFE(TqvTipoImpressao value);

    DanfePrinter& Danfe() override { return *this; }
    void TakeSettings(const DanfeSettings& settings) override;

    // The name the not-implemented error gives.
    virtual QString ClassName() const;

    void ImprimirDANFE(TNFe* nfe = nullptr) override;
    void ImprimirDANFEComoCancelada(TNFe* nfe = nullptr) override;
    virtual void ImprimirDANFEResumido(TNFe* nfe = nullptr);
    void ImprimirDANFEPDF(TNFe* nfe = nullptr) override;
    virtual void ImprimirDANFEResumidoPDF(TNFe* nfe = nullptr);
    virtual void ImprimirEVENTO(TNFe* nfe = nullptr);
    virtual void ImprimirEVENTOPDF(TNFe* nfe = nullptr);
    virtual void ImprimirINUTILIZACAO(TNFe* nfe = nullptr);
    virtual void ImprimirINUTILIZACAOPDF(TNFe* nfe = nullptr);

    QString AjustarPastaPDF(const QString& folder) override;

    // CR LF, or " - " without QuebraLinhaEmDetalhamentos.
    virtual QString TextoSeparadorDetalhe() const;
    virtual QString CodigoDoItem(const QString& gtin, const QString& cProd) const;
    virtual QString NomeEmitenteImpresso(const QString& xNome, const QString& xFant) const;
    virtual QString TextoQuantidades(double qCom, double qTrib) const;
    virtual QString TextoUnidades(const QString& uCom, const QString& uTrib) const;
    virtual QString TextoValoresUnitarios(double vUnCom, double vUnTrib) const;
    virtual QString TextoInfAdFisco(const TNFe& nfe) const;
    virtual QString TextoDocumento(const QString& cnpjCpf) const;
    virtual QString TextoInfAdicionalItem(const TNFe& nfe, int item) const;
    virtual QString TextoInfCpl(const TNFe& nfe) const;
    virtual QString TextoObsFisco(const TNFe& nfe) const;
    virtual QString TextoProcRef(const TNFe& nfe) const;
    virtual QString TextoObsCont(const TNFe& nfe) const;
    virtual QString ValorTotalItemTexto(double vDesc, double vProd) const;
    virtual QString TextoCSTouCSOSN(bool regimeNormal, TqvCsosn csosn, TqvCstIcms cst) const;
    virtual QString TextoTributosItem(double amount) const;
    // xProd followed by the item's additional text; empty out of range.
    QString DescricaoDoItem(const TNFe& nfe, int item) const;

protected:
    [[noreturn]] void ErroNaoImplementado(const QString& operation) const;

private:
    TqvTipoImpressao tipoDANFE_ = TqvTipoImpressao::tiRetrato;
    bool cancelada_ = false;
};

// The QR code of `text` as a picture of one pixel per module, black on
// white, with a quiet zone of one module; the control that shows it scales
// it. The text is encoded as UTF-8.
void PintarQRCode(const QString& text, QImage& picture, QrLevel level = QrLevel::M);
// The QR code of `text` drawn by the report engine in `rect` of the band:
// byte mode in UTF-8, error correction level L and a quiet zone of one
// module, its modules scaled as vectors into the largest square that fits,
// so that it reads at any resolution. The text goes as it is, without a
// byte-order mark in front: a phone opens it as an address.
ReportElement& PintarQRCode(ReportBand& band, const QString& text, const QRectF& rect);

} // namespace qv::nfe
