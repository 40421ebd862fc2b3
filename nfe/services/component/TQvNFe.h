#pragma once

#include "nfe/model/Fixed4.h"
#include "nfe/model/NFeCodes.h"
#include "nfe/model/TNFe.h"
#include "nfe/services/component/TNotasFiscais.h"
#include "nfe/services/component/TQvDFe.h"
#include "nfe/services/config/TConfiguracoesNFe.h"
#include "nfe/services/messages/TEventoNFe.h"
#include "nfe/services/messages/TinutNFe.h"

#include <QDateTime>
#include <QString>

#include <memory>

namespace qv::nfe {

class DanfePrinter;
class TWebServices;

// What the component is doing, as OnStatusChange reports it.
enum TStatusNFe : int {
    stIdle = 0,
    stStatusServico = 1,
    stRecepcao = 2,
    stRetRecepcao = 3,
    stConsulta = 4,
    stInutilizacao = 6,
    stRecibo = 7,
    stCadastro = 8,
    stEmail = 9,
    stEnvEvento = 11,
    stAdmCSC = 14,
    stDistribuicao = 15,
    stEnvioWebService = 16,
};

// A holder of one event request; kept with the component.
class TCartaCorrecao {
public:
    TEventoNFe Evento;
};

// The NF-e component: the NF-e settings, the notes of the next batch, the
// event and voiding requests, the link to the DANFE printer, and the NFC-e
// texts that need the settings and the services INI (QR code, consult
// address, contingency data code).
class TQvNFe : public TQvDFe {
public:
    TQvNFe();
    ~TQvNFe() override;

    TConfiguracoesNFe& Configuracoes() {
        return static_cast<TConfiguracoesNFe&>(TQvDFe::Configuracoes());
    }
    const TConfiguracoesNFe& Configuracoes() const {
        return static_cast<const TConfiguracoesNFe&>(TQvDFe::Configuracoes());
    }

    // The printer; setting it also links the printer back to this component.
    DanfePrinter* DANFE() const { return danfe_; }
    void SetDANFE(DanfePrinter* printer);

    TNotasFiscais NotasFiscais{*this};
    TCartaCorrecao CartaCorrecao;
    TEventoNFe EventoNFe; // the events SendEvents sends
    TinutNFe InutNFe;

    // The services, one object of each, created on first use.
    TWebServices& WebServices();

    // Signs and validates every note, sends the batch (and polls its result
    // when asynchronous) and prints the confirmed notes when asked; at most
    // 50 notes. True when the exchange succeeded.
    bool SendBatch(const QString& batchNumber, bool print, bool synchronous, bool compressed);
    bool SendBatch(int batchNumber, bool print, bool synchronous, bool compressed);
    // Queries the key, or every loaded note; true unless a failure was
    // marked handled by the log handler.
    bool QueryNoteStatus(const QString& accessKey, bool extractEvents);
    // Completes and sends the events of EventoNFe (1 to 20).
    bool SendEvents(int batchGroup);

    int Status() const { return status_; }
    // Stores the code; OnStatusChange fires only when it differs.
    void SetStatus(int code);

    // Raises kNfceTokenMissing unless the shop's CSC and its id are set.
    void CheckNfceToken() const;
    // Whether a CSC and its id leave the NFC-e's QR code unverifiable: no
    // code, or an id that is no positive number.
    static bool NfceTokenMissing(const QString& csc, const QString& idCsc);
    static inline const QString kNfceTokenMissing =
        QStringLiteral("CSC da NFC-e não informado: preencha \"IdToken/IdCSC\" e \"Token/CSC\" na "
                       "aba \"Geral\" das configurações e salve");
    // The NFC-e QR-code text: the state's address with its query and hash.
    // Refused without the shop's CSC.
    QString BuildNfceQrCode(int cUF, TqvTipoAmbiente environment, const QString& accessKey,
                            const QString& recipient, const QDateTime& emission, Fixed4 total,
                            Fixed4 icmsTotal, const QString& digestValue, double layoutVersion);
    // The state's consult address printed on the NFC-e receipt.
    QString NfceConsultUrl(int cUF, TqvTipoAmbiente environment, double layoutVersion);
    // The 36 digits printed on a DANFE of a note issued in contingency.
    static QString BuildContingencyDataCode(const TNFe& nfe);

    // cStat 100, 110, 150, 301, 302, 303.
    static bool IsConfirmedStatus(int cStat);
    // cStat 110, 301, 302, 303: the note's use denied; its number is spent.
    static bool IsDeniedStatus(int cStat);
    static bool IsProcessedStatus(int cStat);
    // cStat 101, 135, 151, 155.
    static bool IsCancelledStatus(int cStat);
    // None below layout 4.00; with 4.00 the setting, at least version 1.
    static TqvVersaoQrCode EffectiveQrCodeVersion(TqvVersaoQrCode configured, TqvVersaoDF layout);
    // Whether notes validate against the schema of the authorisation service.
    static bool UsesAuthorizationSchema(TqvVersaoDF layout, TqvModeloDF model, int cUF);
    // Full path of the schema of a service's request; empty when none. A
    // schema of the distribution package is found in that package's folder.
    QString SchemaFileForLayout(TLayoutNFe layout, double version);
    // Full path of an event's details schema ("e110111_v1.00.xsd"); empty
    // when the version is 0. The EPEC and manifestation events' schemas are
    // found in their packages' folders.
    QString EventSchemaFile(TSchemaNFe kind, double version);
    // "4.00": the version the services INI gives for the service.
    QString ServiceVersionText(TLayoutNFe layout);
    // The service of the settings' state (or contingency authority) and
    // environment: version (in: the layout's), address, WSDL, SOAP action.
    void LookupNFeService(TLayoutNFe layout, double& version, QString& address, QString& wsdl,
                          QString& soapAction);

    QString SchemaNameForService(const QString& service) const override;
    QString ModelLiteral() const override;
    QString DocumentNamespace() const override;
    void SendMail(const QString& to, const QString& subject, const QStringList& message,
                  const QStringList& copyTo, const QStringList& attachments, QIODevice* stream,
                  const QString& streamName, const QStringList& replyTo) override;

private:
    QString PackageSchemaFile(const QString& fileName) const;

    DanfePrinter* danfe_ = nullptr;
    int status_ = stIdle;
    // Made by WebServices(); a deleter given there, so that this header
    // needs no definition of the container.
    std::unique_ptr<TWebServices, void (*)(TWebServices*)> webServices_{nullptr, nullptr};
};

} // namespace qv::nfe
