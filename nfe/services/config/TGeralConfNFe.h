#pragma once

#include "nfe/model/DFeSettingEnums.h"
#include "nfe/model/NFeCodes.h"
#include "nfe/services/config/TGeralConf.h"

namespace qv::nfe {

// General settings of the NF-e component: the model and layout of new
// notes, the NFC-e security code (CSC) and QR-code version, writer options.
class TGeralConfNFe : public TGeralConf {
public:
    TqvModeloDF ModeloDF() const { return modeloDF_; }
    void SetModeloDF(TqvModeloDF value) { modeloDF_ = value; }
    // 55 for moNFe, 65 for moNFCe.
    int ModeloDFCodigo() const { return modeloDF_ == TqvModeloDF::moNFCe ? 65 : 55; }
    TqvVersaoDF VersaoDF = TqvVersaoDF::ve400;
    bool AtualizarXMLCancelado = false;
    // The token id, kept as six digits: the integer value of the text (0
    // when it is none), zero-filled, or its first six digits when longer.
    QString IdCSC() const { return idCSC_; }
    void SetIdCSC(const QString& value);
    // The token, kept trimmed.
    QString CSC() const { return csc_; }
    void SetCSC(const QString& value);
    TqvVersaoQrCode VersaoQRCode = TqvVersaoQrCode::veqr200;
    bool CamposFatObrigatorios = true;
    TForcarGeracaoTag ForcarGerarTagRejeicao938 = TForcarGeracaoTag::fgtNunca;

    void AssignFrom(const TGeralConf& other) override;
    void SaveToIni(qv::IniFile& ini) const override;
    void LoadFromIni(const qv::IniFile& ini) override;

private:
    TqvModeloDF modeloDF_ = TqvModeloDF::moNFe;
    QString idCSC_;
    QString csc_;
};

} // namespace qv::nfe
