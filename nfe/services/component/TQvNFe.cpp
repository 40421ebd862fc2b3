/*
 * Holds the part of the component that depends on settings and on fixed NF-e rules: the printer
 * link, the status, the meaning of answer codes, the search for schemas and services, and the
 * printed NFC-e and contingency texts. Lookups turn a layout into a service name and hand it, with
 * model, state and environment, to lookup routines over the services INI. The QR code and the
 * consult address both go through EffectiveQrCodeVersion, so they pick their addresses by the same
 * version. BuildContingencyDataCode stands apart: it is static and works from the note alone.
 */
#include "nfe/services/component/TQvNFe.h"

#include "nfe/model/AccessKey.h"
#include "nfe/model/StateCodes.h"
#include "nfe/model/TTimeZoneConf.h"
#include "nfe/model/TextRoutines.h"
#include "nfe/model/TimeZone.h"
#include "nfe/services/component/DanfePrinter.h"
#include "nfe/services/component/EQvNFeException.h"
#include "platform/locale/NumberFormat.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

namespace qv::nfe {

namespace {

// Each character's code as two hexadecimal digits.
QString HexText(const QString& text, bool lowerCase) {
    // "A1" becomes "4131". toHex gives lower-case letters, so only the upper-case form needs a
    // conversion.
    const QString hex = QString::fromLatin1(text.toLatin1().toHex());
    return lowerCase ? hex : hex.toUpper();
}

// The official schemas of the EPEC event, of the recipient's manifestation
// and of the distribution come in packages of their own, each in its own
// folder, since they define some basic types differently from the layout's.
QString SchemaPackage(const QString& fileName) {
    // Only the start of the name is compared, so any version suffix leads to the same folder. An
    // empty result means that the schema belongs to no package.
    if (fileName.startsWith(QLatin1String("e110140")) ||
        fileName.startsWith(QLatin1String("envEPEC")))
        return QStringLiteral("Evento_EPEC_v1.00");
    if (fileName.startsWith(QLatin1String("e2102")) ||
        fileName.startsWith(QLatin1String("envConfRecebto")))
        return QStringLiteral("Evento_ManifDest_v1.00");
    if (fileName.startsWith(QLatin1String("distDFeInt")))
        return QStringLiteral("DistDFe_v1.01");
    return QString();
}

QString TwoDecimals(Fixed4 amount) {
    return qv::RoundDecimalText(amount.ToDecimalText(), 2);
}

// An amount in cents, halves to the even cent.
qint64 CentsHalfEven(Fixed4 amount) {
    // The raw value counts ten-thousandths, so 100 of them make a cent. 1.0050 is 10050: 100 cents
    // and a rest of 50, and as 100 is even it stays. 1.0150 is 10150: 101 is odd, so it goes up to
    // 102.
    const qint64 raw = amount.Raw();
    const qint64 sign = raw < 0 ? -1 : 1;
    // Rounding works on the magnitude and the sign returns at the end, so -1.0150 gives -102, the
    // mirror of the positive amount.
    const qint64 magnitude = raw * sign;
    qint64 cents = magnitude / 100;
    const qint64 rest = magnitude % 100;
    if (rest > 50 || (rest == 50 && cents % 2 == 1))
        ++cents;
    return cents * sign;
}

} // namespace

TQvNFe::TQvNFe()
    : TQvDFe([](SettingsOwner* owner) { return std::make_unique<TConfiguracoesNFe>(owner); }) {
    // During construction the virtual call resolves to this class's own DocumentNamespace, so a
    // further derived class cannot change the value set here.
    SSL().NameSpaceURI = DocumentNamespace();
}

TQvNFe::~TQvNFe() {
    // The printer is not owned, only linked. Undoing the link here keeps it from pointing at a
    // destroyed component.
    SetDANFE(nullptr);
}

void TQvNFe::SetDANFE(DanfePrinter* printer) {
    if (printer == danfe_)
        return;
    DanfePrinter* old = danfe_;
    // The new pointer is stored before either printer is told, so a call back into SetDANFE with
    // the same printer ends at the first check instead of recursing.
    danfe_ = printer;
    // An old printer that has since been linked to another component keeps that link.
    if (old && old->QvNFe() == this)
        old->SetQvNFe(nullptr);
    if (printer)
        printer->SetQvNFe(this);
}

void TQvNFe::SetStatus(int code) {
    if (code == status_)
        return;
    // Stored before the handler runs, so that the handler reads the new code from Status().
    status_ = code;
    if (OnStatusChange)
        OnStatusChange(*this);
}

QString TQvNFe::ModelLiteral() const {
    return Configuracoes().Geral().ModeloDF() == TqvModeloDF::moNFCe ? QStringLiteral("NFCe")
                                                                     : QStringLiteral("NFe");
}

QString TQvNFe::DocumentNamespace() const {
    return kNFeNamespace;
}

QString TQvNFe::SchemaNameForService(const QString& service) const {
    bool ok = false;
    const TLayoutNFe layout = ServiceNameToLayout(ok, service);
    // An unknown service gives an empty name, which SchemaFileForLayout takes as "no schema".
    return ok ? SchemaNFeToName(LayoutToSchema(layout)) : QString();
}

bool TQvNFe::IsConfirmedStatus(int cStat) {
    // Denied notes count as confirmed because the authority has given its final answer on them.
    // SendBatch prints by this test, so it covers them too.
    return cStat == 100 || cStat == 150 || IsDeniedStatus(cStat);
}

bool TQvNFe::IsDeniedStatus(int cStat) {
    return cStat == 110 || cStat == 301 || cStat == 302 || cStat == 303;
}

bool TQvNFe::IsProcessedStatus(int cStat) {
    return IsConfirmedStatus(cStat);
}

bool TQvNFe::IsCancelledStatus(int cStat) {
    return cStat == 101 || cStat == 135 || cStat == 151 || cStat == 155;
}

TqvVersaoQrCode TQvNFe::EffectiveQrCodeVersion(TqvVersaoQrCode configured, TqvVersaoDF layout) {
    if (layout != TqvVersaoDF::ve400)
        return TqvVersaoQrCode::veqr000;
    return configured == TqvVersaoQrCode::veqr000 ? TqvVersaoQrCode::veqr100 : configured;
}

bool TQvNFe::UsesAuthorizationSchema(TqvVersaoDF layout, TqvModeloDF model, int cUF) {
    // State code 13 is the single exception, and only for NFC-e in layout 3.10; in layout 4.00 it
    // follows the general rule below.
    if (model == TqvModeloDF::moNFCe && layout == TqvVersaoDF::ve310)
        return cUF != 13;
    return layout == TqvVersaoDF::ve310 || layout == TqvVersaoDF::ve400;
}

QString TQvNFe::SchemaFileForLayout(TLayoutNFe layout, double version) {
    const QString stem = SchemaNameForService(LayoutToServiceName(layout));
    if (stem.isEmpty())
        return QString();
    // The requested version is kept apart from the variable handed to FindSchemaFile, so the
    // package file name is built from what the caller asked for.
    const double asked = version;
    const QString found = FindSchemaFile(stem, version);
    // With a version of 0 or less no exact file name can be formed, so the package folders are not
    // searched.
    if (!found.isEmpty() || asked <= 0)
        return found;
    return PackageSchemaFile(stem + VersionSeparator + VersionToText(asked) +
                             QStringLiteral(".xsd"));
}

QString TQvNFe::EventSchemaFile(TSchemaNFe kind, double version) {
    if (version <= 0)
        return QString();
    const QString stem = SchemaToEventSchemaName(kind);
    const QString suffix = VersionSeparator + VersionToText(version) + QStringLiteral(".xsd");
    QString name = stem;
    // In the schema folder the EPEC schema has one file per model, so the stem gets "NFe" or
    // "NFCe" before the version suffix.
    if (kind == TSchemaNFe::schEnvEPEC)
        name += ModelLiteral();
    const QString inFolder = Configuracoes().Arquivos().PathSchemas() + name + suffix;
    if (QFile::exists(inFolder))
        return inFolder;
    // The official EPEC package names its schema without the model.
    for (const QString& candidate : {name + suffix, stem + suffix})
        if (const QString file = PackageSchemaFile(candidate); !file.isEmpty())
            return file;
    // The expected path is returned even though no file was found, so a non-empty result does not
    // prove that the schema exists.
    return inFolder;
}

// A schema file of a package folder: inside the schema folder, as the
// program is installed, or beside it, where the packages lie side by side.
QString TQvNFe::PackageSchemaFile(const QString& fileName) const {
    const QString package = SchemaPackage(fileName);
    if (package.isEmpty())
        return QString();
    // The folder inside is tried first. With schemas in "/app/Schemas", the second try is
    // "/app/Schemas/../" plus the package, which cleanPath shortens to "/app/" plus the package.
    const QDir schemas(Configuracoes().Arquivos().PathSchemas());
    for (const QString& folder :
         {schemas.filePath(package), schemas.filePath(QStringLiteral("../") + package)}) {
        const QString file = QDir::cleanPath(folder + QLatin1Char('/') + fileName);
        if (QFile::exists(file))
            return file;
    }
    return QString();
}

QString TQvNFe::ServiceVersionText(TLayoutNFe layout) {
    const TConfiguracoesNFe& settings = Configuracoes();
    const double version = LookupServiceVersion(
        ModelLiteral(), settings.WebServices().UF(), VersaoDFToNumber(settings.Geral().VersaoDF),
        LayoutToServiceName(layout), settings.WebServices().Ambiente);
    // Two fixed decimals keep the zeros: 4 becomes "4.00".
    return QString::number(version, 'f', 2);
}

void TQvNFe::LookupNFeService(TLayoutNFe layout, double& version, QString& address, QString& wsdl,
                              QString& soapAction) {
    const TConfiguracoesNFe& settings = Configuracoes();
    QString statePart = settings.WebServices().UF();
    // In these two contingency forms the authority's section replaces the state's, while model,
    // environment and service name stay the same.
    if (settings.Geral().FormaEmissao == TqvTipoEmissao::teSVCAN)
        statePart = QStringLiteral("SVC-AN");
    else if (settings.Geral().FormaEmissao == TqvTipoEmissao::teSVCRS)
        statePart = QStringLiteral("SVC-RS");
    version = VersaoDFToNumber(settings.Geral().VersaoDF);
    // The outputs are emptied first, so that no address from an earlier call is carried into this
    // lookup.
    address.clear();
    wsdl.clear();
    soapAction.clear();
    LookupService(ModelLiteral(), statePart, settings.WebServices().Ambiente,
                  LayoutToServiceName(layout), version, address, wsdl, soapAction);
}

QString TQvNFe::NfceConsultUrl(int cUF, TqvTipoAmbiente environment, double layoutVersion) {
    bool ok = false;
    const TqvVersaoQrCode qrVersion = EffectiveQrCodeVersion(Configuracoes().Geral().VersaoQRCode,
                                                             NumberToVersaoDF(ok, layoutVersion));
    return LookupServiceUrl(QStringLiteral("NFCe"), CUFToUF(cUF), VersaoQrCodeToNumber(qrVersion),
                            QStringLiteral("URL-ConsultaNFCe"), environment);
}

void TQvNFe::CheckNfceToken() const {
    // The consumer's check of the QR code needs the shop's own CSC and its
    // id: a code made with anything else can never be verified.
    const TGeralConfNFe& general = Configuracoes().Geral();
    if (NfceTokenMissing(general.CSC(), general.IdCSC()))
        throw EQvNFeException(kNfceTokenMissing);
}

bool TQvNFe::NfceTokenMissing(const QString& csc, const QString& idCsc) {
    // toInt gives 0 for text that is no number, so one comparison rejects an empty id, "abc", "0"
    // and "-1", while "000001" passes as 1.
    return csc.isEmpty() || idCsc.toInt() <= 0;
}

QString TQvNFe::BuildNfceQrCode(int cUF, TqvTipoAmbiente environment, const QString& accessKey,
                                const QString& recipient, const QDateTime& emission, Fixed4 total,
                                Fixed4 icmsTotal, const QString& digestValue,
                                double layoutVersion) {
    // Checked before anything is built, so the code below can count on a CSC and a positive id.
    CheckNfceToken();
    const TConfiguracoesNFe& settings = Configuracoes();
    bool ok = false;
    const TqvVersaoQrCode qrVersion =
        EffectiveQrCodeVersion(settings.Geral().VersaoQRCode, NumberToVersaoDF(ok, layoutVersion));
    const QString uf = CUFToUF(cUF);
    const QString address =
        LookupServiceUrl(QStringLiteral("NFCe"), uf, VersaoQrCodeToNumber(qrVersion),
                         QStringLiteral("URL-QRCode"), environment);
    const QString key = OnlyDigits(accessKey);
    const QString dest = recipient.trimmed();

    // TimeZoneText takes no settings of its own, so the configured time zone must be in place
    // before it is called for the emission date below.
    GetTimeZoneConf().Assign(settings.WebServices().TimeZoneConf);
    // The letter case matters beyond looks: the hexadecimal texts are part of what is hashed, so
    // another case would give another hash.
    const bool lowerCase = cUF == 35 || cUF == 41 || cUF == 50;
    const QString dateHex = HexText(emission.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) +
                                        TimeZoneText(uf, emission),
                                    lowerCase);
    const QString digestHex = HexText(digestValue, lowerCase);

    const int idNumber = [&] {
        bool isNumber = false;
        const int value = settings.Geral().IdCSC().toInt(&isNumber);
        return isNumber ? value : 0;
    }();
    const bool version2 = qrVersion == TqvVersaoQrCode::veqr200;
    // The id "000001" is written as "1" in version 2, and the id "1" as "000001" in version 1.
    const QString tokenId = version2
                                ? QString::number(idNumber)
                                : QString::number(idNumber).rightJustified(6, QLatin1Char('0'));
    const QString token = settings.Geral().CSC();
    const QString environmentCode = TpAmbToText(environment);

    QString parameters;
    if (!version2) {
        parameters = QStringLiteral("chNFe=") + key + QStringLiteral("&nVersao=100&tpAmb=") +
                     environmentCode;
        if (!dest.isEmpty())
            parameters += QStringLiteral("&cDest=") + dest;
        // The text stops right after "cIdToken=" so that the id can be appended in the same way
        // for the hash and for the final address.
        parameters += QStringLiteral("&dhEmi=") + dateHex + QStringLiteral("&vNF=") +
                      TwoDecimals(total) + QStringLiteral("&vICMS=") + TwoDecimals(icmsTotal) +
                      QStringLiteral("&digVal=") + digestHex + QStringLiteral("&cIdToken=");
    } else {
        parameters = key + QStringLiteral("|2|") + environmentCode + QLatin1Char('|');
        // Only a key with emission type 9 carries the note's own data, for example
        // key|2|1|05|10.00|digest| for a note of day 05 and a total of 10.00. Other keys go
        // straight from the environment to the id.
        if (AccessKeyTpEmis(key) == 9)
            parameters += emission.toString(QStringLiteral("dd")) + QLatin1Char('|') +
                          TwoDecimals(total) + QLatin1Char('|') + digestHex + QLatin1Char('|');
    }
    // The CSC enters the hash but not the returned text. Parameters and id must be hashed exactly
    // as they are printed, so any change to one must be made to both.
    const QString hash = QString::fromLatin1(
        QCryptographicHash::hash((parameters + tokenId + token).toUtf8(), QCryptographicHash::Sha1)
            .toHex()
            .toUpper());

    // An address that already has a query is continued with "&"; otherwise "?" opens one.
    if (!version2)
        return address +
               (address.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?')) +
               parameters + tokenId + QStringLiteral("&cHashQRCode=") + hash;
    // The configured address may already contain "?p=", which must not appear twice.
    return address + (address.contains(QLatin1String("?p=")) ? QString() : QStringLiteral("?p=")) +
           parameters + tokenId + QLatin1Char('|') + hash;
}

// The code is 2 digits of state, 1 of emission type, 14 of document, 14 of value, 1 each for ICMS
// and ST, and 2 of day: 35 in all, with the check digit as the 36th.
QString TQvNFe::BuildContingencyDataCode(const TNFe& nfe) {
    const bool foreign = nfe.dest.enderDest.UF == QLatin1String("EX");
    QString code;
    if (foreign) {
        code = QStringLiteral("99");
    } else {
        // An outgoing note takes the recipient's state, any other the issuer's. The state is the
        // first two of the municipality's seven digits: 3550308 gives 35.
        const int municipality =
            nfe.ide.tpNF == TqvTpNF::tnSaida ? nfe.dest.enderDest.cMun : nfe.emit.enderEmit.cMun;
        code = FillLeft(QString::number(municipality), 7).left(2);
    }
    switch (nfe.ide.tpEmis) {
    case TqvTipoEmissao::teContingencia:
    case TqvTipoEmissao::teFSDA:
    case TqvTipoEmissao::teSVCAN:
    case TqvTipoEmissao::teSVCRS:
        code += TpEmisToText(nfe.ide.tpEmis);
        break;
    default:
        code += QLatin1Char('0');
    }
    // The recipient's document by its digits: a CNPJ typed with its dots
    // and slash would otherwise put them into the code.
    const QString document = foreign ? QString() : OnlyDigits(nfe.dest.CNPJ_CPF);
    // Field widths are fixed, so a short document is filled on the left, as is a CPF with its 11
    // digits, and a longer one is cut.
    code += document.size() > 14 ? document.left(14) : FillLeft(document, 14);
    const QString cents = QString::number(CentsHalfEven(nfe.total.ICMSTot.vNF));
    // The amount goes in without a separator, 1234.56 as 123456. An overlong one keeps its last 14
    // characters.
    code += cents.size() > 14 ? cents.right(14) : FillLeft(cents, 14);
    // 1 says that the tax is present, 2 that it is zero; the next digit does the same for ST.
    code += nfe.total.ICMSTot.vICMS.IsZero() ? QLatin1Char('2') : QLatin1Char('1');
    code += nfe.total.ICMSTot.vST.IsZero() ? QLatin1Char('2') : QLatin1Char('1');
    code += nfe.ide.dhEmi.toString(QStringLiteral("dd"));

    // One weight for each of the 35 digits, running from 2 to 9 and round again when read from the
    // right.
    static const QString weights = QStringLiteral("43298765432987654329876543298765432");
    int digit = 0;
    // digitValue gives -1 for a character that is no digit, so the sum is only made over 35 real
    // digits; otherwise the check digit stays 0.
    if (code.size() >= 35 && IsAllDigits(code.left(35))) {
        int sum = 0;
        for (int i = 0; i < 35; ++i)
            sum += code.at(i).digitValue() * weights.at(i).digitValue();
        const int rest = sum % 11;
        // A rest of 0 or 1 would give 11 or 10, which do not fit one digit, so both become 0. A
        // rest of 4 gives 7.
        digit = rest <= 1 ? 0 : 11 - rest;
    }
    return code + QString::number(digit);
}

void TQvNFe::SendMail(const QString& to, const QString& subject, const QStringList& message,
                      const QStringList& copyTo, const QStringList& attachments, QIODevice* stream,
                      const QString& streamName, const QStringList& replyTo) {
    SetStatus(stEmail);
    try {
        TQvDFe::SendMail(to, subject, message, copyTo, attachments, stream, streamName, replyTo);
    } catch (...) {
        // Without this a failed mail would leave the component reporting stEmail.
        SetStatus(stIdle);
        throw;
    }
    SetStatus(stIdle);
}

} // namespace qv::nfe
