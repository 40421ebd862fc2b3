#pragma once
// The settings the two invoice issuing windows share in one INI file: the
// component's libraries, general options, web service, folders, and the
// issuer the callers copy from the company parameters.
#include "nfe/model/DocumentFieldCodes.h"
#include "nfe/model/TTimeZoneConf.h"
#include "nfe/services/security/SecurityEnums.h"

#include <QString>

namespace qv::nfe {

class DanfePrinter;
class TQvNFe;

// What applying the settings puts on a window's DANFE printer.
struct DanfeSettings {
    TqvTipoImpressao layout = TqvTipoImpressao::tiRetrato;
    QString pathPdf;
    // pathPdf is the notes' base folder: each PDF goes into its note's own
    // folder (its month and literal), beside the note's XML.
    bool besideNote = false;
    double margemDireita = 0;
    double margemEsquerda = 0;
    double margemSuperior = 0;
    double margemInferior = 0;
};

// A window's DANFE printer as the settings reach it: the printouts
// implement it, so that the settings never see the report engine.
class DanfeSettingsTarget {
public:
    virtual ~DanfeSettingsTarget() = default;
    // The printer the component is to print through.
    virtual DanfePrinter& Danfe() = 0;
    // Takes the layout, the PDF folder and the margins, and prints no logo.
    virtual void TakeSettings(const DanfeSettings& settings) = 0;
};

struct IssuingSettings {
    // [Certificado]; a fresh file starts on the route this build has
    int sslLib = libOpenSSL;
    int cryptLib = cryOpenSSL;
    int httpLib = httpOpenSSL;
    int xmlSignLib = xsLibXml2;
    QString numSerie;
    // [Geral]
    bool atualizarXml = true;
    bool exibirErroSchema = true;
    QString formatoAlerta;
    int formaEmissao = 0;
    int modeloDF = 0;
    int versaoDF = 3; // 4.00, the layout whose schemas the program carries
    QString idToken;
    QString token;      // the NFC-e CSC: kept encrypted in the file
    bool salvar = true; // NF-e window only
    bool retirarAcentos = true;
    QString pathSalvar;  // the log folder
    QString pathSchemas; // the Schemas folder beside the program when absent
    // [WebService]
    QString uf = QStringLiteral("SP");
    int ambiente = 0; // 0 production, 1 homologation
    bool visualizar = false;
    bool salvarSoap = false;
    int timeOut = 5000;
    int sslType = 0;
    QString arquivoCA; // PEM of the authorities' CA certificates
    // [Arquivos]; the seven flags belong to the NF-e window only
    bool salvarArqs = false;
    bool pastaMensal = false;
    bool addLiteral = false;
    bool emissaoPathNFe = false;
    bool salvarPathEvento = false;
    bool separarPorCNPJ = false;
    bool separarPorModelo = false;
    QString pathNFe;
    QString pathCan;
    QString pathInu;
    QString pathCCe;
    QString pathEvento;
    // [Emitente]
    struct Emitente {
        QString cnpj, ie, razao, fantasia, fone, cep, logradouro, numero, complemento, bairro,
            codCidade, cidade, uf;
    } emitente;
    int crt = 2; // index of "Normal", "Simples", "Simples - excesso de receita bruta"
    // The taxpayer's PKCS#12 file and its password, as the invoice component
    // keeps them in its own section [DFe] of the same file (ArquivoPFX,
    // Senha, the password encrypted).
    QString arquivoPFX;
    QString senhaPFX;
    // The shop's clock, in the component's keys of the same file ([DFe]
    // TimeZone.Modo and TimeZone.Str): a fixed offset (tzManual), else the
    // legal time of the shop's state. Never written by the windows.
    TTimeZoneConf timeZone;
    // What load could not read back of the secrets (the key file missing or
    // another one, a changed text), in Portuguese for the operator; empty
    // when all were read. Never saved.
    QString unreadSecrets;

    // The library boxes of the "Certificado" tab.
    enum class LibraryBox { SSLLib, CryptLib, HttpLib, XmlSignLib };
    // The component's refusal of a choice of a library box that this build
    // does not have (a preset: of one of its three libraries); empty when it
    // has it.
    static QString libraryRefusal(LibraryBox box, int index);
    // The three libraries of a preset of "SSLLib"; false for libNone,
    // libCustom and indexes out of the list, which set none.
    static bool presetLibraries(int sslLib, int& cryptLib, int& httpLib, int& xmlSignLib);

    // The file both windows share: the program's name with ".ini", in the
    // program's data folder.
    static QString iniPath();
    // The key the secrets of a settings file are encrypted with, kept apart
    // from it: the file of the same name with ".key" beside it, readable by
    // its owner alone. Made on the first save; empty while there is none.
    static QString keyPath(const QString& iniPath);
    // The file's keys of that window; a missing file or key gives the
    // defaults, the issuer's state ([WebService] UF) that of the shop
    // (`shopUf`, from its settings row) when the file names none and the
    // shop's is one of the 27, else "SP". The libraries always come out usable: a fresh file, or
    // the libNone choice older builds wrote for one, gives the OpenSSL route, and a library this
    // build does not have gives the working one of its kind. A password or CSC scrambled with a key
    // that is not there reads empty; the plain forms of older files are read as they are.
    static IssuingSettings load(const QString& path, bool nfeWindow,
                                const QString& shopUf = QString());
    // Writes the window's keys, leaving the file's other keys as they are;
    // the password and the CSC scrambled, the file readable by its owner
    // alone. A library this build does not have is refused with the
    // component's message, and a schema problem with its own, before
    // anything is written.
    void save(const QString& path, bool nfeWindow) const;
    // What keeps the notes from being checked against their schemas, in the
    // clerk's words and naming the setting: a schema folder without the
    // schemas, or a document version whose schema that folder lacks.
    // Empty when they are there.
    QString schemaProblem() const;
    // What keeps the window's notes from being issued, for any reason the
    // issue would stop on, in the clerk's words and naming the setting: the
    // schemas (schemaProblem), the certificate (none chosen, a file that is
    // missing, empty or not opened by the password kept), and, for the
    // NFC-e window, the CSC. Empty when nothing does.
    QString issueProblem(bool nfeWindow) const;
    // What keeps any exchange with the authority (a status query, an
    // event) from being made: the schemas and the certificate, as
    // issueProblem tells them. Empty when nothing does.
    QString exchangeProblem() const;

    // Puts the settings into the window's component and printer. Not a plain
    // copy: several stored values are never applied and several component
    // settings are forced (saving, folder rules). The shop's clock is also
    // the process's (GetTimeZoneConf) and the program's (its fixed offset,
    // SetShopClockOffset): set here, where the file is read, so that a
    // receipt or DANFE printed before any note is built or sent, and the
    // books, read the same clock as the notes.
    void apply(TQvNFe& nfe, bool nfeWindow, DanfeSettingsTarget* printer) const;

    // The bounds of the time-out of each exchange with the authority: a
    // second at least, and no more than the five minutes a clerk would
    // wait with the window held.
    static constexpr int kMinTimeOutMs = 1000;
    static constexpr int kMaxTimeOutMs = 300000;
    // The stored time-out within those bounds, as the transport takes it.
    int appliedTimeOut() const;

private:
    void useWorkingLibraries();
};

} // namespace qv::nfe
