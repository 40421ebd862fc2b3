/*
 * Carries one note from its document model to XML, signature, schema check, file and print. The
 * writer and reader work on the same Document, and the settings, the SSL object, the printer and
 * the saving of files come from the owning component. Texts enter through SetCurrentXml or Sign,
 * which keep signedXml_ either empty or equal to currentXml_. Sign generates the XML itself, so
 * changes to the document must be made before it and need a new signature afterwards.
 */
#include "nfe/services/component/NotaFiscal.h"

#include "nfe/model/SignatureRoutines.h"
#include "nfe/model/TTimeZoneConf.h"
#include "nfe/model/TextRoutines.h"
#include "nfe/services/component/DanfePrinter.h"
#include "nfe/services/component/EQvNFeException.h"
#include "nfe/services/component/TQvNFe.h"
#include "nfe/services/component/XmlFileText.h"
#include "platform/files/DataFolder.h"

#include <QDir>
#include <QFileInfo>

namespace qv::nfe {

namespace {

// The trimmed content of the first element of that name; empty when absent.
QString ElementText(const QString& xml, const QString& tag) {
    // The opening tag is matched without attributes, so an element written with any counts as
    // absent.
    const QString open = QLatin1Char('<') + tag + QLatin1Char('>');
    const qsizetype start = xml.indexOf(open);
    if (start < 0)
        return QString();
    const qsizetype from = start + open.size();
    const qsizetype end = xml.indexOf(QStringLiteral("</") + tag + QLatin1Char('>'), from);
    return end < 0 ? QString() : xml.mid(from, end - from).trimmed();
}

} // namespace

NotaFiscal::NotaFiscal(TQvNFe& owner) : owner_(owner) {
    const TConfiguracoesNFe& settings = owner_.Configuracoes();
    TIde& ide = Document.ide;
    ide.mod = settings.Geral().ModeloDFCodigo();
    Document.infNFe.versao = VersaoDFToNumber(settings.Geral().VersaoDF);
    ide.tpNF = TqvTpNF::tnSaida;
    ide.indPag = TqvIndPag::ipVista;
    ide.verProc = QStringLiteral("QvNFe");
    ide.tpAmb = settings.WebServices().Ambiente;
    ide.tpEmis = settings.Geral().FormaEmissao;
    // The printer is optional; without one tpImp keeps the model's default.
    if (const DanfePrinter* printer = owner_.DANFE())
        ide.tpImp = printer->TipoDANFE();
    Document.emit.enderEmit.xPais = QStringLiteral("BRASIL");
    Document.emit.enderEmit.cPais = 1058;
    Document.emit.enderEmit.nro = QStringLiteral("SEM NUMERO");
    Document.dest.enderDest.xPais = QStringLiteral("BRASIL");
    Document.dest.enderDest.cPais = 1058;
}

QString NotaFiscal::KeyDigits() const {
    return OnlyDigits(Document.infNFe.Id);
}

int NotaFiscal::StatusCode() const {
    return Document.procNFe.cStat;
}

QString NotaFiscal::StatusReason() const {
    return Document.procNFe.xMotivo;
}

bool NotaFiscal::IsConfirmed() const {
    return TQvNFe::IsConfirmedStatus(StatusCode());
}

bool NotaFiscal::IsProcessed() const {
    return TQvNFe::IsProcessedStatus(StatusCode());
}

bool NotaFiscal::IsDenied() const {
    return TQvNFe::IsDeniedStatus(StatusCode());
}

QString NotaFiscal::GenerateXml() {
    // Kept for the comparison after writing, which tells whether the note received another key.
    const QString oldId = Document.infNFe.Id;
    const TConfiguracoesNFe& settings = owner_.Configuracoes();
    TGeradorOpcoes& fields = Writer.Gerador.Opcoes;
    fields.FormatoAlerta = settings.Geral().FormatoAlerta();
    fields.RetirarAcentos = settings.Geral().RetirarAcentos;
    fields.RetirarEspacos = settings.Geral().RetirarEspacos;
    fields.IdentarXML = settings.Geral().IdentarXML;
    Writer.Opcoes.NormatizarMunicipios = settings.Arquivos().NormatizarMunicipios;
    // The municipality cache lies in the data folder unless the settings name another.
    Writer.Opcoes.PathArquivoMunicipios = settings.Arquivos().PathArquivoMunicipios.isEmpty()
                                              ? qv::DataFolder()
                                              : settings.Arquivos().PathArquivoMunicipios;
    Writer.Opcoes.CamposFatObrigatorios = settings.Geral().CamposFatObrigatorios;
    Writer.Opcoes.ForcarGerarTagRejeicao938 = settings.Geral().ForcarGerarTagRejeicao938;
    Writer.Opcoes.GerarTXTSimultaneamente = false;
    Writer.IdCSRT = settings.RespTec().IdCSRT;
    Writer.CSRT = settings.RespTec().CSRT;
    // These settings belong to the whole process, and TimeZoneText and InShopZone read them. They
    // must be in place before the writer runs and stay in force after this call.
    GetTimeZoneConf().Assign(settings.WebServices().TimeZoneConf);

    Writer.WriteXml();
    // This also renews signedXml_: regenerating a signed note clears it unless the new text holds
    // a signature.
    SetCurrentXml(Writer.Gerador.ArquivoFormatoXML);
    // The empty name makes FullFileName build the default one from the new key, in the folder of
    // the old file: "/a/old-nfe.xml" becomes "/a/", the new key and "-nfe.xml". A note that has no
    // file name yet is given none here.
    if (!fileName_.isEmpty() && Document.infNFe.Id != oldId)
        fileName_ = FullFileName(QString(), QFileInfo(fileName_).path());
    alerts_ = Writer.Gerador.ListaDeAlertas.join(kLineBreak);
    return currentXml_;
}

void NotaFiscal::SetCurrentXml(const QString& xml) {
    currentXml_ = WithUtf8Declaration(xml);
    // Tested on the stored text, so a signed note that is loaded counts as signed without passing
    // through Sign.
    if (HasSignature(currentXml_))
        signedXml_ = currentXml_;
    else
        signedXml_.clear();
}

void NotaFiscal::Sign() {
    TDFeSSL& ssl = owner_.SSL();
    // With AntesDeAssinar set, the issuer's CNPJ is not checked here.
    if (!ssl.AntesDeAssinar)
        ssl.CheckDocumentCnpj(Document.emit.CNPJ_CPF);
    // Written afresh so that the signature covers the document as it is now, not a text generated
    // or loaded earlier.
    GenerateXml();
    const QString signedText = WithUtf8Declaration(
        ssl.SignXml(currentXml_, QStringLiteral("NFe"), QStringLiteral("infNFe")));
    signedXml_ = signedText;
    currentXml_ = signedText;

    // The signature is copied back into the model because the QR code needs its digest and a later
    // GenerateXml writes from the model, not from the signed text.
    TSignature& signature = Document.Signature;
    signature.URI =
        ExtractSignatureUri(signedText, QStringLiteral("Reference"), QStringLiteral("URI"));
    signature.DigestValue = ElementText(signedText, QStringLiteral("DigestValue"));
    signature.SignatureValue = ElementText(signedText, QStringLiteral("SignatureValue"));
    signature.X509Certificate = ElementText(signedText, QStringLiteral("X509Certificate"));

    if (Document.ide.mod == 65) {
        const TIde& ide = Document.ide;
        const TICMSTot& totals = Document.total.ICMSTot;
        const double version = Document.infNFe.GetVersao();
        // A foreign identification takes precedence over the CNPJ or CPF.
        const QString recipient = Document.dest.idEstrangeiro.isEmpty()
                                      ? Document.dest.CNPJ_CPF.trimmed()
                                      : Document.dest.idEstrangeiro;
        // Must follow signing, since the digest value is one of the inputs; the key digits come
        // from the Id as it stands after GenerateXml.
        Document.infNFeSupl.qrCode =
            owner_.BuildNfceQrCode(ide.cUF, ide.tpAmb, KeyDigits(), recipient, ide.dhEmi,
                                   totals.vNF, totals.vICMS, signature.DigestValue, version);
        if (version >= 4.0)
            Document.infNFeSupl.urlChave = owner_.NfceConsultUrl(ide.cUF, ide.tpAmb, version);
        // Writes the text again to take in the QR code and address. SetCurrentXml keeps signedXml_
        // only if this text holds a signature, so the Signature fields have to be filled before
        // this call.
        GenerateXml();
    }

    const TArquivosConfNFe& files = owner_.Configuracoes().Arquivos();
    // When only processed notes are to be saved, nothing is written at this point. A path built
    // here for a note without a file name is not stored in fileName_.
    if (files.Salvar && !files.SalvarApenasNFeProcessadas)
        owner_.SaveXmlFile(fileName_.isEmpty() ? FullFileName() : fileName_, signedXml_);
}

void NotaFiscal::Validate() {
    const QString text = signedXml_.isEmpty() ? currentXml_ : signedXml_;
    const double version = Document.infNFe.GetVersao();
    bool ok = false;
    const TqvVersaoDF layoutVersion = NumberToVersaoDF(ok, version);
    const TqvModeloDF model = Document.ide.mod == 65 ? TqvModeloDF::moNFCe : TqvModeloDF::moNFe;
    // The schema depends on layout version, model and state together, so the same version may be
    // checked against either layout.
    const TLayoutNFe layout = owner_.UsesAuthorizationSchema(layoutVersion, model, Document.ide.cUF)
                                  ? TLayoutNFe::layNfeAutorizacao
                                  : TLayoutNFe::layNfeRecepcao;
    QString problems;
    bool valid = false;
    // Only the NFe element is checked, so a text wrapped in nfeProc is validated without its
    // wrapper. If none is found, `valid` stays false and the validator is not called.
    const QString element = ExtractElementWithNamespace(text, QStringLiteral("NFe"), kNFeNamespace);
    if (element.isEmpty())
        problems = QStringLiteral("NFe não encontrada no XML");
    else
        valid = owner_.SSL().ValidateSchema(element, owner_.SchemaFileForLayout(layout, version),
                                            problems);
    if (valid)
        return;
    // The short text names the note and adds the alerts of the last GenerateXml; the full one
    // appends the validator's problems. Both are stored before the throw, so a caller can still
    // read the detail when the exception carries the short text.
    validationError_ = QStringLiteral("Falha na validação dos dados da nota: ") +
                       QString::number(Document.ide.nNF) + kLineBreak + alerts_;
    fullValidationError_ = validationError_ + kLineBreak + problems;
    throw EQvNFeException(owner_.Configuracoes().Geral().ExibirErroSchema ? fullValidationError_
                                                                          : validationError_);
}

bool NotaFiscal::LoadFromXml(const QString& xml) {
    SetCurrentXml(xml);
    // The reader gets its own form of the text, while currentXml_ keeps the whole text as
    // SetCurrentXml stored it.
    Reader.Leitor.Arquivo = NoteReaderText(currentXml_);
    Reader.ReadXml();
    return true;
}

bool NotaFiscal::SaveXml(const QString& fileName, const QString& folder) {
    // Generation comes before the name, because the default name is built from the key in the
    // document the writer has just processed.
    if (currentXml_.isEmpty())
        GenerateXml();
    // Remembered before saving, so it stays set even if the save returns false; Sign then writes
    // to this same path, and GenerateXml renames it when the key changes.
    fileName_ = FullFileName(fileName, folder);
    return owner_.SaveXmlFile(fileName_, currentXml_);
}

void NotaFiscal::Print() {
    DanfePrinter* printer = owner_.DANFE();
    if (!printer)
        throw EQvNFeException(QStringLiteral("Componente DA") +
                              ModelToPrefix(owner_.Configuracoes().Geral().ModeloDF()) +
                              QStringLiteral(" não associado."));
    // The address is passed because a null note would make the printer print every note of the
    // component.
    printer->ImprimirDANFE(&Document);
}

QString NotaFiscal::GetSignedXml() {
    // Signs on demand, so this getter can change the document, write a file and throw, as Sign
    // does. A text that is already signed is returned as it is.
    if (signedXml_.isEmpty())
        Sign();
    return signedXml_;
}

QString NotaFiscal::DefaultFileName() const {
    const QString key = KeyDigits();
    // Without this test a note with no key would be saved as just "-nfe.xml", a name shared by all
    // such notes.
    if (key.isEmpty())
        throw EQvNFeException(QStringLiteral("ID Inválido. Impossível Salvar XML"));
    return key + (IsDenied() ? QStringLiteral("-den.xml") : QStringLiteral("-nfe.xml"));
}

QString NotaFiscal::DocumentFolder() const {
    TArquivosConfNFe& files = owner_.Configuracoes().Arquivos();
    // No moment: the folder is of now on the shop's clock.
    const QDateTime date = files.EmissaoPathNFe ? Document.ide.dhEmi : QDateTime();
    const QString folder = qv::WithTrailingSlash(
        files.DocumentFolder(Document.emit.CNPJ_CPF, Document.emit.IE, date, Document.ide.mod));
    if (!IsDenied())
        return folder;
    // The sub-folder is created here, so merely asking for a denied note's folder or full name
    // touches the disk.
    QDir().mkpath(folder + QStringLiteral("Denegadas"));
    return folder + QStringLiteral("Denegadas/");
}

QString NotaFiscal::FullFileName(const QString& fileName, const QString& folder) const {
    // The name is settled first, so a missing key raises before DocumentFolder can create
    // anything.
    const QString name = fileName.isEmpty() ? DefaultFileName() : fileName;
    // A name with a "/" is taken as a path and `folder` is ignored: "/tmp/a.xml" with "/b" stays
    // "/tmp/a.xml", whereas "a.xml" gives "/b/a.xml".
    if (name.contains(QLatin1Char('/')))
        return name;
    const QString target =
        folder.trimmed().isEmpty() ? DocumentFolder() : qv::WithTrailingSlash(folder);
    return target + name;
}

} // namespace qv::nfe
