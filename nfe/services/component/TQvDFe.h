#pragma once

#include "nfe/model/DocumentFieldCodes.h"
#include "nfe/services/config/SettingsOwner.h"
#include "nfe/services/config/TConfiguracoes.h"
#include "nfe/services/security/TDFeSSL.h"
#include "platform/files/IniFile.h"

#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>

class QIODevice;

namespace qv::nfe {

class MailSender;
class TQvDFe;
class TQvIntegrador;

// The events of the component, with the parameters the application sees.
// Replaces the HTTPS transmission when assigned.
using TQvDFeOnTransmit = std::function<void(
    const QString& Dados, const QString& URL, const QString& SoapAction, const QString& MimeType,
    QString& Resposta, int& HTTPResultCode, int& InternalErrorCode)>;
// Consulted when a transmission fails: may ask for another attempt or mark
// the failure handled.
using TQvDFeOnTransmitError = std::function<void(
    int HttpError, int InternalError, const QString& URL, const QString& DadosEnviados,
    const QString& SoapAction, bool& Retentar, bool& Tratado)>;
// Receives log lines; setting Tratado on an error line keeps it from being
// raised.
using TQvGravarLog = std::function<void(const QString& ALogLine, bool& Tratado)>;
using TQvStatusChange = std::function<void(TQvDFe& Sender)>;
using TDFeSSLAntesDeAssinar = decltype(TDFeSSL::AntesDeAssinar);

// Base of the electronic-document component: it owns the settings and the
// security façade, and gives every document service the services INI
// lookups (with redirection between sections), the schema files, the saving
// of XML files, the log and the errors the application may intercept.
class TQvDFe : public SettingsOwner {
public:
    TQvDFe();
    ~TQvDFe() override;
    TQvDFe(const TQvDFe&) = delete;
    TQvDFe& operator=(const TQvDFe&) = delete;

    TConfiguracoes& Configuracoes() { return *configuracoes_; }
    const TConfiguracoes& Configuracoes() const { return *configuracoes_; }
    TDFeSSL& SSL() { return *ssl_; }

    MailSender* MAIL() const { return mail_; }
    void SetMAIL(MailSender* mail) { mail_ = mail; }
    TQvIntegrador* Integrador() const { return integrador_; }
    void SetIntegrador(TQvIntegrador* integrador) { integrador_ = integrador; }

    TQvDFeOnTransmit OnTransmit;
    TQvDFeOnTransmitError OnTransmitError;
    TQvStatusChange OnStatusChange;
    TQvGravarLog OnGerarLog;
    // Kept by the security façade, which calls it before signing.
    TDFeSSLAntesDeAssinar OnAntesDeAssinar() const { return ssl_->AntesDeAssinar; }
    void SetOnAntesDeAssinar(const TDFeSSLAntesDeAssinar& handler) {
        ssl_->AntesDeAssinar = handler;
    }

    // Separator between a schema file's stem and its version.
    const QString VersionSeparator = QStringLiteral("_v");
    // Sorted names of the ".xsd" files of the schema folder, once read.
    const QStringList& SchemaFiles() const { return schemaFiles_; }
    qv::IniFile& ServicesIni() { return servicesIni_; }

    // Fills ServicesIni from Params (loaded from the file or the resource
    // when empty); with `onlyWhenNeeded`, only the first time.
    void LoadServicesIni(bool onlyWhenNeeded);
    // The value of the best key of the service in the section: the exact
    // version, else the highest lower one (version then becomes it), else
    // the bare key (version 0).
    QString ReadServiceKey(const QString& section, const QString& service, double& version);
    // Address, WSDL address and SOAP action of a service, following "Usar"
    // from section to section; version in: the asked one, out: the one found.
    void LookupService(const QString& modelLiteral, const QString& statePart,
                       TqvTipoAmbiente environment, const QString& service, double& version,
                       QString& address, QString& wsdl, QString& soapAction);
    virtual QString LookupServiceUrl(const QString& modelLiteral, const QString& statePart,
                                     double version, const QString& service,
                                     TqvTipoAmbiente environment);
    virtual double LookupServiceVersion(const QString& modelLiteral, const QString& statePart,
                                        double version, const QString& service,
                                        TqvTipoAmbiente environment);

    // Full path of the schema file of the stem and version (or of the
    // highest lower version, which version then becomes); empty when none.
    // Raises when the schema folder holds no ".xsd" file.
    virtual QString FindSchemaFile(const QString& stem, double& version);
    // The text between "_v" and ".xsd" of a schema file name.
    virtual QString SchemaVersionText(const QString& fileName) const;
    // "4.00"; empty when not above 0.
    virtual QString VersionToText(double version) const;
    // The number of "4.00" or "4,00"; 0 when the text is no number.
    virtual double TextToVersion(const QString& text) const;
    // The schema stem of a service's request; empty here.
    virtual QString SchemaNameForService(const QString& service) const;
    QString ModelLiteral() const override;
    virtual QString DocumentNamespace() const;

    // Writes the XML as a UTF-8 file with one UTF-8 declaration, through a
    // temporary file renamed into place. The name's own folder wins over
    // `folder`, which wins over PathSalvar. False when a failure was marked
    // handled by the log handler; otherwise a failure raises "Erro ao salvar.".
    bool SaveXmlFile(const QString& fileName, const QString& content,
                     const QString& folder = QString());
    // Hands the line to OnGerarLog; returns whether the handler marked it
    // handled (false without handler or line).
    bool WriteLog(const QString& line);
    // Logs "ERRO: " + message (and the cause's message on a second line) and
    // raises EQvDFeException unless the log handler marked it handled.
    void RaiseError(const QString& message, const std::exception* cause = nullptr);
    // Sends one mail through MAIL; the body's markup is stripped for the
    // plain-text alternative.
    virtual void SendMail(const QString& to, const QString& subject, const QStringList& message,
                          const QStringList& copyTo, const QStringList& attachments,
                          QIODevice* stream, const QString& streamName, const QStringList& replyTo);

    TDFeSSL* OwnerSSL() override { return ssl_.get(); }

protected:
    using SettingsFactory = std::function<std::unique_ptr<TConfiguracoes>(SettingsOwner*)>;
    // For components of a document kind, with settings of that kind.
    explicit TQvDFe(const SettingsFactory& createSettings);

private:
    // LookupService without the WSDL and SOAP action.
    QString LookupAddress(const QString& modelLiteral, const QString& statePart,
                          TqvTipoAmbiente environment, const QString& service, double& version);

    std::unique_ptr<TConfiguracoes> configuracoes_;
    std::unique_ptr<TDFeSSL> ssl_;
    MailSender* mail_ = nullptr;
    TQvIntegrador* integrador_ = nullptr;
    QStringList schemaFiles_;
    QString schemaFolder_;
    qv::IniFile servicesIni_;
    bool servicesLoaded_ = false;
};

} // namespace qv::nfe
