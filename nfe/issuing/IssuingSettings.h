#pragma once
// The settings the two invoice issuing windows share in one INI file: the
// component's libraries, general options, web service, folders, and the
// issuer the callers copy from the company parameters.
#include <QString>

namespace qv::nfe {

class TQvNFe;
class TQvDFeDANFeReport;

struct IssuingSettings {
    // [Certificado]
    int sslLib = 0;
    int cryptLib = 0;
    int httpLib = 0;
    int xmlSignLib = 0;
    QString numSerie;
    // [Geral]
    bool atualizarXml = true;
    bool exibirErroSchema = true;
    QString formatoAlerta;
    int formaEmissao = 0;
    int modeloDF = 0;
    int versaoDF = 0;
    QString idToken;
    QString token;
    bool salvar = true; // NF-e window only
    bool retirarAcentos = true;
    QString pathSalvar;  // the log folder
    QString pathSchemas; // follows the version read when absent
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
    // The certificate file and its password, as the invoice component keeps
    // them in its own section [DFe] of the same file (ArquivoPFX, Senha);
    // read only: the windows have no field for them.
    QString arquivoPFX;
    QString senhaPFX;

    // The file both windows share: the program's name with ".ini", in the
    // program's data folder.
    static QString iniPath();
    // The file's keys of that window; a missing file or key gives the
    // defaults.
    static IssuingSettings load(const QString& path, bool nfeWindow);
    // Writes the window's keys, leaving the file's other keys as they are.
    void save(const QString& path, bool nfeWindow) const;
    // Puts the settings into the window's component and printer. Not a plain
    // copy: several stored values are never applied and several component
    // settings are forced (time-out, saving, folder rules).
    void apply(TQvNFe& nfe, bool nfeWindow, TQvDFeDANFeReport* printer) const;
};

} // namespace qv::nfe
