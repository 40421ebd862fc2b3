/*
 * Gives the document services their common ground: where a web service lives, which schema version
 * applies, and how files, log lines, errors and mail are handled. A lookup runs from
 * LookupServiceUrl or LookupServiceVersion through LookupAddress to LookupService, which reads
 * sections with ReadServiceKey and then lets FindSchemaFile settle the version. The services INI
 * and the list of schema files are read on first use and kept, so later lookups depend on that
 * shared state. Failures are thrown as EQvDFeException; those passed through RaiseError can be
 * stopped by the log handler.
 */
#include "nfe/services/component/TQvDFe.h"

#include "nfe/model/EQvDFeException.h"
#include "nfe/services/component/MailSender.h"
#include "nfe/services/component/XmlFileText.h"
#include "platform/files/DataFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

namespace qv::nfe {

namespace {

const QChar kQuote = QLatin1Char('"');

QString Quoted(const QString& text) {
    return kQuote + text + kQuote;
}

} // namespace

TQvDFe::TQvDFe()
    : TQvDFe([](SettingsOwner* owner) { return std::make_unique<TConfiguracoes>(owner); }) {}

// The settings are created before the façade, as the members are declared in that order. The
// factory receives this object half built: ssl_ does not exist yet and virtual calls do not reach
// a derived class, so it should do no more than keep the pointer.
TQvDFe::TQvDFe(const SettingsFactory& createSettings)
    : configuracoes_(createSettings(this)), ssl_(std::make_unique<TDFeSSL>()) {
    // The façade takes the settings as they stand; from now on the
    // settings forward each change to it.
    TConfiguracoes& settings = *configuracoes_;
    const TCertificadosConf& certificate = settings.Certificados();
    ssl_->SetURLPFX(certificate.URLPFX());
    ssl_->SetArquivoPFX(certificate.ArquivoPFX());
    ssl_->SetDadosPFX(certificate.DadosPFX());
    ssl_->SetNumeroSerie(certificate.NumeroSerie());
    ssl_->SetSenha(certificate.Senha());
    const TWebServicesConf& web = settings.WebServices();
    ssl_->ProxyHost = web.ProxyHost();
    ssl_->ProxyPort = web.ProxyPort();
    ssl_->ProxyUser = web.ProxyUser();
    ssl_->ProxyPass = web.ProxyPass();
    ssl_->TimeOut = web.TimeOut();
    ssl_->TimeOutPorThread = web.TimeOutPorThread();
    ssl_->SSLType = web.SSLType();
    ssl_->ArquivoCA = web.ArquivoCA();
    ssl_->SetSSLCryptLib(settings.Geral().SSLCryptLib());
    ssl_->SetSSLHttpLib(settings.Geral().SSLHttpLib());
    ssl_->SetSSLXmlSignLib(settings.Geral().SSLXmlSignLib());
    // The lookups get their content later, when LoadServicesIni copies Params into servicesIni_ on
    // the first one.
    servicesIni_.Rename(settings.Arquivos().IniServicos(), false);
}

TQvDFe::~TQvDFe() = default;

QString TQvDFe::ModelLiteral() const {
    return QString();
}

QString TQvDFe::DocumentNamespace() const {
    return QString();
}

QString TQvDFe::SchemaNameForService(const QString&) const {
    // An empty stem makes LookupService skip the schema step, so the version then comes from the
    // services INI alone.
    return QString();
}

void TQvDFe::LoadServicesIni(bool onlyWhenNeeded) {
    // After the first load, a change to Params reaches the lookups only through a call with false.
    if (onlyWhenNeeded && servicesLoaded_)
        return;
    TWebServicesConf& web = configuracoes_->WebServices();
    // Params already filled are used as they are, so entries set by the application take the place
    // of the loaded ones.
    if (web.Params().isEmpty())
        web.LoadParams();
    servicesIni_.SetStrings(web.Params());
    servicesLoaded_ = true;
}

QString TQvDFe::ReadServiceKey(const QString& section, const QString& service, double& version) {
    LoadServicesIni(true);
    // A missing section returns with the version untouched, unlike a section without a fitting
    // key, which sets it to 0.
    if (!servicesIni_.SectionExists(section))
        return QString();
    const QString prefix = service.toUpper() + QLatin1Char('_');
    // Service "Abc" with version 4 looks for "ABC_4.00". With version 0 no numbered key can
    // qualify below, and only the bare key "Abc" is left.
    const QString exactKey = prefix + VersionToText(version);
    const QString exact = servicesIni_.ReadString(section, exactKey);
    if (!exact.isEmpty())
        return exact;

    QString chosenKey;
    double chosen = 0;
    for (const QString& key : servicesIni_.ReadSection(section)) {
        const QString upper = key.toUpper();
        if (!upper.startsWith(prefix))
            continue;
        const double keyVersion = TextToVersion(upper.mid(prefix.size()));
        // Asked for 4.00 with keys for 2.00, 3.10 and 5.00, the loop ends on 3.10: 5.00 is above
        // the request and 2.00 is lower than the best so far. A suffix that is no number counts as
        // 0 and is passed over.
        if (keyVersion > 0 && keyVersion <= version && keyVersion > chosen) {
            chosen = keyVersion;
            chosenKey = key;
        }
    }
    version = chosen;
    return servicesIni_.ReadString(section, version > 0 ? chosenKey : service);
}

void TQvDFe::LookupService(const QString& modelLiteral, const QString& statePart,
                           TqvTipoAmbiente environment, const QString& service, double& version,
                           QString& address, QString& wsdl, QString& soapAction) {
    // The checks come first because an empty part would still give a section name, such as
    // "_SP_P", and end in a misleading "section not found".
    if (modelLiteral.isEmpty())
        throw EQvDFeException(QStringLiteral("ModeloDFe não pode ser vazio"));
    if (statePart.isEmpty())
        throw EQvDFeException(QStringLiteral("UF não pode ser vazia"));
    const QString resource = configuracoes_->WebServices().ServicesResourceName;
    // Model "NFe", state "SP" and production give "NFe_SP_P"; any other environment ends in "H".
    QString section =
        modelLiteral + QLatin1Char('_') + statePart + QLatin1Char('_') +
        (environment == TqvTipoAmbiente::taProducao ? QLatin1Char('P') : QLatin1Char('H'));
    // The search works on a copy, so the caller's version is unchanged when one of the errors
    // below is thrown.
    double found = version;
    QString visited;
    // The side sections named by "WSDL" and "SoapAction" are read with a
    // copy of the version found, which they must not change.
    auto readSide = [&](const QString& keyName) {
        // The value read here is itself the name of a section, in which the same service is looked
        // up again. The section is captured by reference, so after a redirection the side lookups
        // follow the new one.
        const QString side = servicesIni_.ReadString(section, keyName);
        double sideVersion = found;
        return side.isEmpty() ? QString() : ReadServiceKey(side, service, sideVersion);
    };
    auto readSection = [&] {
        // The address comes first because it sets the found version that both side lookups start
        // from. All three results are overwritten on each pass, so they belong to the section that
        // gave the address.
        address = ReadServiceKey(section, service, found);
        wsdl = readSide(QStringLiteral("WSDL"));
        soapAction = readSide(QStringLiteral("SoapAction"));
    };
    readSection();
    while (address.isEmpty()) {
        // The semicolons on both sides make whole names match, so "NFe_A" is not taken for a
        // visited "NFe_AB". With A pointing to B and B back to A, the third pass raises instead of
        // looping forever.
        if (visited.contains(QLatin1Char(';') + section + QLatin1Char(';')))
            throw EQvDFeException(QStringLiteral("Redirecionamento circular detectado: Sessão ") +
                                  Quoted(section) + QStringLiteral(" no arquivo ") +
                                  Quoted(resource));
        visited += QLatin1Char(';') + section + QLatin1Char(';');
        if (!servicesIni_.SectionExists(section))
            throw EQvDFeException(QStringLiteral("Sessão ") + Quoted(section) +
                                  QStringLiteral(", não encontrada no arquivo ") +
                                  Quoted(resource));
        const QString target = servicesIni_.ReadString(section, QStringLiteral("Usar"));
        if (target.isEmpty())
            throw EQvDFeException(QStringLiteral("URL para o serviço ") + Quoted(service) +
                                  QStringLiteral(" não encontrada na sessão ") + Quoted(section) +
                                  QStringLiteral(" no arquivo ") + Quoted(resource));
        section = target;
        // The failed section has usually left 0 here; without going back to the requested version,
        // the next section would be asked for its bare key only.
        found = version;
        readSection();
    }
    const QString stem = SchemaNameForService(service);
    if (!stem.isEmpty()) {
        // The schema has the last word on the version. Asked for 4.00, with an address key for
        // 3.10 and a schema for 4.00, the caller gets 4.00; with no fitting schema the copy
        // becomes 0 and 3.10 stands.
        double schemaVersion = version;
        FindSchemaFile(stem, schemaVersion);
        if (schemaVersion > 0)
            found = schemaVersion;
    }
    // A bare key without a schema leaves 0, and the caller then keeps the version it asked for.
    if (found > 0)
        version = found;
}

QString TQvDFe::LookupAddress(const QString& modelLiteral, const QString& statePart,
                              TqvTipoAmbiente environment, const QString& service,
                              double& version) {
    QString address;
    QString wsdl;
    QString soapAction;
    LookupService(modelLiteral, statePart, environment, service, version, address, wsdl,
                  soapAction);
    return address;
}

QString TQvDFe::LookupServiceUrl(const QString& modelLiteral, const QString& statePart,
                                 double version, const QString& service,
                                 TqvTipoAmbiente environment) {
    // The version is a by-value parameter here, so the one found is not reported;
    // LookupServiceVersion returns it.
    return LookupAddress(modelLiteral, statePart, environment, service, version);
}

double TQvDFe::LookupServiceVersion(const QString& modelLiteral, const QString& statePart,
                                    double version, const QString& service,
                                    TqvTipoAmbiente environment) {
    // The address is dropped, but a service without one still raises, as in the URL lookup.
    LookupAddress(modelLiteral, statePart, environment, service, version);
    return version;
}

QString TQvDFe::FindSchemaFile(const QString& stem, double& version) {
    if (stem.isEmpty())
        return QString();
    const QString folder = configuracoes_->Arquivos().PathSchemas();
    // The list belongs to one folder and is dropped when the setting changes. Files added to the
    // same folder later are not noticed once the list is filled; an empty list is read again on
    // the next call.
    if (folder != schemaFolder_) {
        schemaFiles_.clear();
        schemaFolder_ = folder;
    }
    if (schemaFiles_.isEmpty()) {
        schemaFiles_ = QDir(folder).entryList({QStringLiteral("*.xsd")}, QDir::Files, QDir::Name);
        if (schemaFiles_.isEmpty())
            throw EQvDFeException(QStringLiteral("Nenhum arquivo de Schema encontrado na pasta: ") +
                                  kLineBreak + folder);
        schemaFiles_.sort();
    }
    // Stem "nfe" with version 4 looks for "nfe_v4.00.xsd", and with version 0 for "nfe.xsd".
    const QString wanted =
        version > 0 ? stem + VersionSeparator + VersionToText(version) + QStringLiteral(".xsd")
                    : stem + QStringLiteral(".xsd");
    for (const QString& name : schemaFiles_) {
        // The folder and the name are joined directly, so PathSchemas has to end with a separator.
        // On an exact match the version stays as asked.
        if (name.compare(wanted, Qt::CaseInsensitive) == 0)
            return folder + name;
    }
    // Without a version there is nothing lower to fall back to.
    if (version <= 0)
        return QString();
    QString best;
    double bestVersion = 0;
    for (const QString& name : schemaFiles_) {
        if (!name.startsWith(stem + VersionSeparator))
            continue;
        const double nameVersion = TextToVersion(SchemaVersionText(name));
        // With files for 2.00 and 3.10 a request for 4.00 settles on 3.10. A name whose version
        // text is no number gives 0 and can never be chosen.
        if (nameVersion > bestVersion && nameVersion <= version) {
            bestVersion = nameVersion;
            best = name;
        }
    }
    // Becomes 0 when nothing fits, which LookupService reads as "no schema".
    version = bestVersion;
    return best.isEmpty() ? QString() : folder + best;
}

QString TQvDFe::SchemaVersionText(const QString& fileName) const {
    // The first separator counts: "nfe_v4.00.xsd" gives "4.00", and a name without one gives an
    // empty text.
    const qsizetype start = fileName.indexOf(VersionSeparator);
    if (start < 0)
        return QString();
    const qsizetype from = start + VersionSeparator.size();
    const qsizetype end = fileName.indexOf(QLatin1String(".xsd"), from);
    return end < 0 ? fileName.mid(from) : fileName.mid(from, end - from);
}

QString TQvDFe::VersionToText(double version) const {
    // Two decimals and a point whatever the system's locale, so 3.1 becomes "3.10", the form in
    // which the keys and schema names are compared.
    return version > 0 ? QString::number(version, 'f', 2) : QString();
}

double TQvDFe::TextToVersion(const QString& text) const {
    bool ok = false;
    // The replacement works on a copy, as the parameter is constant. A text that does not parse
    // becomes 0, which the lookups treat as no version.
    const double value =
        QString(text).replace(QLatin1Char(','), QLatin1Char('.')).trimmed().toDouble(&ok);
    return ok ? value : 0;
}

bool TQvDFe::SaveXmlFile(const QString& fileName, const QString& content, const QString& folder) {
    try {
        const QFileInfo info(fileName);
        if (info.fileName().isEmpty())
            throw EQvDFeException(QStringLiteral("Nome de arquivo não informado"));
        QString target;
        // "out/a.xml" goes to "out" whatever folder was passed; a plain "a.xml" goes to the folder
        // parameter, or to PathSalvar when that is blank.
        if (fileName.contains(QLatin1Char('/')))
            target = info.path();
        else if (!folder.trimmed().isEmpty())
            target = folder;
        else
            target = configuracoes_->Arquivos().PathSalvar();
        target = qv::WithTrailingSlash(target);

        QString text = content;
        text.remove(QStringLiteral("<-><->"));
        const QByteArray bytes = WithUtf8Declaration(text).toUtf8();

        // QSaveFile does not create folders, so the target has to exist before the file is opened.
        if (!QDir().mkpath(target))
            throw EQvDFeException(QStringLiteral("Não foi possível criar a pasta ") + target);
        QSaveFile file(target + info.fileName());
        // A write cut short shows at the flush; the old file is replaced
        // only by a whole new one.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() ||
            !file.flush() || !file.commit())
            throw EQvDFeException(file.fileName() + QStringLiteral(": ") + file.errorString());
        return true;
    } catch (const std::exception& e) {
        // Each failure above ends here, so the application gets one message, "Erro ao salvar.",
        // with the cause on the next line. The false below is reached only when the log handler
        // marked it handled.
        RaiseError(QStringLiteral("Erro ao salvar."), &e);
        return false;
    }
}

bool TQvDFe::WriteLog(const QString& line) {
    // Starts as false, so without a handler an error passed to RaiseError is thrown.
    bool handled = false;
    if (!line.isEmpty() && OnGerarLog)
        OnGerarLog(line, handled);
    return handled;
}

void TQvDFe::RaiseError(const QString& message, const std::exception* cause) {
    // This method can return, when the log handler marks the line handled, so the code after a
    // call has to cope with going on.
    QString text = message;
    if (cause) {
        // An AppError keeps its message as a QString; for other exceptions the text of what() is
        // taken as UTF-8.
        const auto* ours = dynamic_cast<const qv::AppError*>(cause);
        // A failure with no words of its own is told by its cause alone,
        // not under an empty first line.
        if (!text.isEmpty())
            text += kLineBreak;
        text += ours ? ours->message() : QString::fromUtf8(cause->what());
    }
    // The prefix is for the log only; the exception carries the text without it.
    if (!WriteLog(QStringLiteral("ERRO: ") + text))
        throw EQvDFeException(text);
}

void TQvDFe::SendMail(const QString& to, const QString& subject, const QStringList& message,
                      const QStringList& copyTo, const QStringList& attachments, QIODevice* stream,
                      const QString& streamName, const QStringList& replyTo) {
    // The mail component is only pointed to, never deleted here, so it has to outlive its use by
    // this object.
    if (!mail_)
        throw EQvDFeException(QStringLiteral("Componente RAZiViza não associado"));
    // The same sender serves each mail, so recipients and texts of the previous one are cleared
    // before new ones are added.
    mail_->Clear();
    mail_->AddAddress(to);
    mail_->SetSubject(subject);
    // An empty message sets neither the body nor its plain-text alternative.
    if (!message.isEmpty()) {
        static const QRegularExpression markup(QStringLiteral("<[^>]*>"));
        const QString body = message.join(QLatin1Char('\n'));
        mail_->SetBody(body);
        // "<b>Nota</b> 12" becomes "Nota 12". The pattern needs a closing ">", so a lone "<" stays
        // in the text.
        mail_->SetAltBody(QString(body).remove(markup));
    }
    mail_->ClearAttachments();
    // A null stream means no attachment from memory; a given one is added ahead of the files.
    if (stream)
        mail_->AddAttachment(*stream, streamName);
    for (const QString& file : attachments)
        mail_->AddAttachmentFile(file);
    for (const QString& address : copyTo)
        mail_->AddCC(address);
    for (const QString& address : replyTo)
        mail_->AddReplyTo(address);
    mail_->Send();
}

} // namespace qv::nfe
