#pragma once

#include "nfe/model/DocumentFieldCodes.h"
#include "nfe/model/NFeCodes.h"
#include "nfe/services/security/SecurityEnums.h"
#include "nfe/services/webservices/TDFeWebService.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace qv::nfe {

class NotaFiscal;
class TConfiguracoesNFe;
class TGeradorOpcoes;
class TQvNFe;

// The NF-e services' common part: the services INI lookup through the
// component, no SOAP header from layout 4.00 on, the service's code as the
// component's status while it runs, the security façade's settings kept
// across a run, and no fiscal integrator for model 55.
class TNFeWebService : public TDFeWebService {
public:
    explicit TNFeWebService(TQvNFe& component);

    TSSLType SavedSSLType = LT_all;
    QString SavedHeaderTag;
    int ServiceStatus = 0;
    TLayoutNFe Layout = TLayoutNFe::layNfeStatusServico;
    TConfiguracoesNFe& NFeSettings;

    void Reset() override;
    TQvNFe& NFe() { return nfe_; }

    // The model of the key's digits 21-22 when 55 or 65, else the settings'.
    TqvModeloDF ModelFromKey(const QString& key) const;

    // The content of the first of the elements (names without letter case,
    // with or without a namespace prefix) that has any; empty when none.
    static QString ExtractElementContent(const QString& soap, const QStringList& names);
    // The answer as its readers take it: a result that holds escaped XML
    // (as some authorities send it) unescaped once; any other text as it is,
    // so that entities inside well-formed XML stay escaped.
    static QString DecodeAnswerText(const QString& text);

protected:
    void Prepare() override;
    void Finish() override;
    void DefinirURL() override;
    QString GerarVersaoDadosSoap() override;
    void PrepareIntegrator() override;
    void Transmit() override;
    // The answer inside the SOAP result element (the first of `resultNames`
    // that has any), refused when empty, and decoded as its readers take it;
    // an answer that is not whole XML (cut short on the way) is unreadable.
    void ReadAnswer(const QStringList& resultNames);
    // Reads the answer record; one its reader could not take, or that
    // carries no status, is unreadable: raised as such, never taken as a
    // refusal.
    template <class Answer> void ReadWhole(Answer& answer) const {
        if (!answer.ReadXml() || answer.cStat == 0)
            RaiseUnreadable();
    }
    [[noreturn]] void RaiseUnreadable() const;
    // True for a text of well-formed XML content (one leading declaration
    // allowed, named entities of HTML taken as characters).
    static bool IsWholeXml(const QString& text);
    // The service's name in the messages the clerk reads.
    virtual QString ServiceTitle() const;
    // The writer options from the settings, before a request is written.
    void ApplyWriterOptions(TGeradorOpcoes& options);
    // "dd/MM/yyyy hh:mm:ss"; empty for a null moment when asked.
    static QString DateTimeText(const QDateTime& moment, bool emptyWhenNull = true);
    // "4.00": a version with two decimals and a point.
    static QString VersionText(double version);
    // The state part of a services INI section: the contingency authority
    // under SVC emission, else the state letters given.
    QString StatePart(const QString& stateLetters) const;
    // Looks the service up and sets URL, Servico, SoapAction, VersaoDados.
    void LookupService(const QString& modelLiteral, const QString& statePart,
                       TqvTipoAmbiente environment, double version);
    // Servico and SoapAction from the services INI, else the defaults.
    void DefaultServiceAndAction(const QString& service, const QString& action);
    bool Layout400() const;
    // The authority's protocol of a note, as the answers give it.
    struct Protocol {
        TqvTipoAmbiente tpAmb = TqvTipoAmbiente::taHomologacao;
        QString verAplic;
        QString chNFe;
        QDateTime dhRecbto;
        QString nProt;
        QString digVal;
        int cStat = 0;
        QString xMotivo;
        int cMsg = 0;
        QString xMsg;
        QString Xml; // the protocol group as received
    };
    // Copies the protocol into the note; an authorising one turns the note
    // into its processed document (nfeProc), which is saved. Raises when the
    // protocol's digest is not the note's.
    void ApplyProtocol(NotaFiscal& note, const Protocol& protocol);
    // Writes the note over its file, and under its default name when that
    // differs.
    void SaveProcessedNote(NotaFiscal& note);
    // "DigestValue do documento <key> não confere."
    [[noreturn]] static void RaiseDigestMismatch(const QString& keyDigits);
    // The integrator's version parameter (the settings' layout) and method.
    void PrepareIntegratorFor(const QString& method);
    // The integrator's method, with "H" in homologation.
    void SetIntegratorMethod(const QString& method);

private:
    TQvNFe& nfe_;
};

} // namespace qv::nfe
