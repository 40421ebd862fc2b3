/*
 * Loads a certificate from the source named in the owner's settings and keeps what was read from
 * it. LoadCertificate picks the source; the file and URL loaders hand their bytes to the owner and
 * go through the virtual CarregarCertificadoDeDadosPFX, which raises here and so has to come from
 * a variant. ReadCertificateData runs after the loader, and certificateLoaded_ is set last.
 * CertificateExpiry and CertificateCnpj enter through EnsureCertificateData, so the first question
 * asked can trigger the load.
 */
#include "nfe/services/security/TDFeSSLCryptClass.h"

#include "nfe/model/EQvDFeException.h"
#include "nfe/services/security/TDFeSSL.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>

namespace qv::nfe {

TDFeSSLCryptClass::TDFeSSLCryptClass(TDFeSSL& owner) : owner_(owner) {}

TDFeSSLCryptClass::~TDFeSSLCryptClass() = default;

// Declared noreturn, which is why the operations below that return a value can call it and have no
// return statement.
void TDFeSSLCryptClass::RaiseUnsupported(const char* operation) const {
    throw EQvDFeException(QLatin1Char('"') + QLatin1String(operation) +
                          QStringLiteral("\" não suportado em: ") + ClassName());
}

QByteArray TDFeSSLCryptClass::PfxData() {
    return owner_.DadosPFX();
}

void TDFeSSLCryptClass::LoadFromPfxFile() {
    const QString path = owner_.ArquivoPFX();
    QFile file(path);
    if (!QFileInfo::exists(path) || !file.open(QIODevice::ReadOnly))
        throw EQvDFeException(QStringLiteral("Arquivo do certificado digital: ") + path +
                              QStringLiteral(" não encontrado"));
    // CarregarCertificadoDeDadosPFX takes no argument, so the bytes must be with the owner before
    // it is called.
    owner_.SetDadosPFX(file.readAll());
    CarregarCertificadoDeDadosPFX();
}

void TDFeSSLCryptClass::LoadFromPfxUrl() {
    const QString path = owner_.ArquivoPFX();
    const QString url = owner_.URLPFX();
    QString currentCnpj;
    bool useCache = false;
    if (!path.isEmpty() && QFileInfo::exists(path)) {
        LoadFromPfxFile();
        ReadCertificateData();
        const QDate today = QDate::currentDate();
        // The cached file is enough while the certificate has more than 15 days left, or when the
        // file was written today. On 10 March a certificate expiring on 20 March is not past 25
        // March, so it is downloaded again unless the file already dates from 10 March; near
        // expiry this limits successful downloads to one a day.
        useCache = data_.ExpiryDate.date() > today.addDays(15) ||
                   QFileInfo(path).lastModified().date() >= today;
        currentCnpj = data_.HolderCnpj;
    }
    if (useCache)
        return;

    QByteArray downloaded;
    {
        // The download supplies the certificate, so it goes out without one. The owner's setting
        // is put back on both the normal and the exception path, as later requests read it.
        const bool useCertificate = owner_.UseCertificateHTTP;
        owner_.UseCertificateHTTP = false;
        try {
            downloaded = owner_.HttpGet(url);
        } catch (...) {
            owner_.UseCertificateHTTP = useCertificate;
            throw;
        }
        owner_.UseCertificateHTTP = useCertificate;
    }
    const int status = owner_.HttpResultCode();
    if (status < 200 || status > 202)
        throw EQvDFeException(
            QStringLiteral("Http erro %1, baixando Certificado de %2").arg(status).arg(url));
    const QString invalid = QStringLiteral("Certificado obtido de %1 é inválido").arg(url);
    if (downloaded.isEmpty())
        throw EQvDFeException(invalid);
    try {
        owner_.SetDadosPFX(downloaded);
        UnloadCertificate();
        CarregarCertificadoDeDadosPFX();
    } catch (const std::exception&) {
        throw EQvDFeException(invalid);
    }
    if (!currentCnpj.isEmpty() && data_.HolderCnpj != currentCnpj)
        throw EQvDFeException(
            QStringLiteral("CNPJ do Certificado obtido de %1 é diferente do CNPJ atual").arg(url));
    // Reached only after the download has loaded and passed the checks above, so a rejected answer
    // leaves the cached file as it was.
    if (!path.isEmpty()) {
        QFile::remove(path);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(downloaded);
    }
}

void TDFeSSLCryptClass::CarregarCertificadoDeDadosPFX() {
    throw EQvDFeException(
        QStringLiteral("\"CarregarCertificadoDeDadosPFX\" não implementado em: ") + ClassName());
}

void TDFeSSLCryptClass::CarregarCertificadoDeNumeroSerie() {
    RaiseUnsupported("CarregarCertificadoDeNumeroSerie");
}

void TDFeSSLCryptClass::ClearCertificateData() {
    data_.Clear();
    list_.Clear();
}

QByteArray TDFeSSLCryptClass::CalcHash(const QByteArray&, TSSLDgst, bool) {
    RaiseUnsupported("CalcHash");
}

bool TDFeSSLCryptClass::ValidarHash(const QByteArray&, TSSLDgst, bool, const QByteArray&) {
    RaiseUnsupported("ValidarHash");
}

void TDFeSSLCryptClass::UnloadCertificate() {
    ClearCertificateData();
    certificateLoaded_ = false;
}

QString TDFeSSLCryptClass::SelecionarCertificado() {
    RaiseUnsupported("SelecionarCertificado");
}

void TDFeSSLCryptClass::LerCertificadosStore() {
    RaiseUnsupported("LerCertificadosStore");
}

bool TDFeSSLCryptClass::CarregarCertificadoPublico(const QString&) {
    RaiseUnsupported("CarregarCertificadoPublico");
}

void TDFeSSLCryptClass::LoadCertificate() {
    UnloadCertificate();
    // UnloadCertificate is virtual and an override may not clear the data, hence the explicit
    // call.
    ClearCertificateData();
    if (!owner_.URLPFX().isEmpty())
        LoadFromPfxUrl();
    else if (!owner_.DadosPFX().isEmpty())
        CarregarCertificadoDeDadosPFX();
    else if (!owner_.ArquivoPFX().isEmpty())
        LoadFromPfxFile();
    else if (!owner_.NumeroSerie().isEmpty())
        CarregarCertificadoDeNumeroSerie();
    else
        throw EQvDFeException(
            QStringLiteral("DadosPFX, ArquivoPFX, URLPFX ou NumeroSerie não especificados !"));
    ReadCertificateData();
    // Set only once loading and reading have both succeeded; after an exception it stays false and
    // the next EnsureCertificateLoaded tries again.
    certificateLoaded_ = true;
}

void TDFeSSLCryptClass::EnsureCertificateLoaded() {
    if (!certificateLoaded_)
        LoadCertificate();
}

void TDFeSSLCryptClass::EnsureCertificateData() {
    // Tests the data, not the flag: a filled serial number is enough, whichever operation filled
    // it.
    if (data_.SerialNumber.isEmpty())
        EnsureCertificateLoaded();
}

QDateTime TDFeSSLCryptClass::CertificateExpiry() {
    EnsureCertificateData();
    return data_.ExpiryDate;
}

QString TDFeSSLCryptClass::CertificateCnpj() {
    EnsureCertificateData();
    return data_.HolderCnpj;
}

} // namespace qv::nfe
