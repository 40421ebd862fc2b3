#pragma once

#include "nfe/model/DocumentFieldCodes.h"
#include "nfe/model/TTimeZoneConf.h"
#include "nfe/services/config/SettingsGroup.h"
#include "nfe/services/security/SecurityEnums.h"

#include <QString>
#include <QStringList>

namespace qv {
class IniFile;
}

namespace qv::nfe {

// Web-service settings: the state and environment of the services, proxy,
// time-outs and receipt polling, and the services INI text. Proxy,
// time-out, TLS and CA settings are forwarded to the owning component's
// security façade as they are set.
class TWebServicesConf : public SettingsGroup {
public:
    bool Visualizar = false;

    // State letters; only the 27 states (upper case) are taken, which also
    // sets UFCodigo; anything else is ignored.
    QString UF() const { return uf_; }
    void SetUF(const QString& value);
    int UFCodigo() const { return ufCodigo_; }

    TqvTipoAmbiente Ambiente = TqvTipoAmbiente::taHomologacao;
    // 1 production, 2 homologation.
    int AmbienteCodigo() const;

    QString ProxyHost() const { return proxyHost_; }
    void SetProxyHost(const QString& value);
    QString ProxyPort() const { return proxyPort_; }
    void SetProxyPort(const QString& value);
    QString ProxyUser() const { return proxyUser_; }
    void SetProxyUser(const QString& value);
    QString ProxyPass() const { return proxyPass_; }
    void SetProxyPass(const QString& value);

    quint32 AguardarConsultaRet = 0; // milliseconds before the first receipt query
    // Receipt query attempts; a value below 1 becomes 5.
    int Tentativas() const { return tentativas_; }
    void SetTentativas(int value);
    // Milliseconds between attempts; a value below 1000 becomes 1000.
    quint32 IntervaloTentativas() const { return intervaloTentativas_; }
    void SetIntervaloTentativas(quint32 value);
    bool AjustaAguardaConsultaRet = false;
    bool Salvar = false; // save the SOAP messages as sent and received

    // The services INI text; when empty the component loads it from the
    // file or the program's resource (LoadParams).
    QStringList Params() const { return params_; }
    void SetParams(const QStringList& value) { params_ = value; }

    int TimeOut() const { return timeOut_; } // milliseconds
    void SetTimeOut(int value);
    bool TimeOutPorThread() const { return timeOutPorThread_; }
    void SetTimeOutPorThread(bool value);
    QString QuebradeLinha = QStringLiteral("|");
    TTimeZoneConf TimeZoneConf;
    TSSLType SSLType() const { return sslType_; }
    void SetSSLType(TSSLType value);
    // PEM file of the CA certificates trusted beside the system's store.
    QString ArquivoCA() const { return arquivoCA_; }
    void SetArquivoCA(const QString& value);

    // Name of the services INI resource and of its default file.
    QString ServicesResourceName = QStringLiteral("QvServicos");

    // The text of the IniServicos file when it exists; empty otherwise.
    virtual QString ServicesTextFromFile() const;
    // The program's own services INI; raises when it has none of that name.
    virtual QString ServicesTextFromResource() const;
    // Params := the file's text, or the resource's when the file gives none.
    virtual void LoadParams();

    virtual void AssignFrom(const TWebServicesConf& other);
    virtual void SaveToIni(qv::IniFile& ini) const;
    virtual void LoadFromIni(const qv::IniFile& ini);

private:
    QString uf_ = QStringLiteral("SP");
    int ufCodigo_ = 35;
    QString proxyHost_;
    QString proxyPort_;
    QString proxyUser_;
    QString proxyPass_;
    int tentativas_ = 5;
    quint32 intervaloTentativas_ = 1000;
    QStringList params_;
    int timeOut_ = 5000;
    bool timeOutPorThread_ = false;
    TSSLType sslType_ = LT_all;
    QString arquivoCA_;
};

} // namespace qv::nfe
