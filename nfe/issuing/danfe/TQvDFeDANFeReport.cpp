/*
 * Gives the DANFE printers their inherited behaviour: print operations that throw unless a printer
 * overrides them, and builders that turn note fields into printable text. TakeSettings copies the
 * issuing settings into the option fields, and the builders read those fields at each call, so a
 * changed option shows in the next text. Most builders are virtual and some call others, so
 * overriding one, such as the detail separator, also changes the texts built on it. The two QR
 * code functions stand outside the class: one paints pixels into an image, the other hands the
 * text to a report band.
 */
#include "nfe/issuing/danfe/TQvDFeDANFeReport.h"

#include "nfe/issuing/danfe/DanfeFormats.h"
#include "nfe/model/PrintDescriptions.h"
#include "nfe/model/TNFe.h"
#include "nfe/services/component/EQvNFeException.h"
#include "nfe/services/component/TQvNFe.h"

namespace qv::nfe {

TQvDFeDANFeReport::~TQvDFeDANFeReport() = default;

void TQvDFeDANFeReport::SetTipoDANFE(TqvTipoImpressao value) {
    tipoDANFE_ = value;
}

// Drops any logo set earlier, so a caller that wants one must set Logo after this call. The folder
// goes through SetPathPDF, which also takes a file name from it and keeps the earlier folder when
// the value is empty.
void TQvDFeDANFeReport::TakeSettings(const DanfeSettings& settings) {
    SetTipoDANFE(settings.layout);
    Logo.clear();
    SetPathPDF(settings.pathPdf);
    UsaSeparadorPathPDF = settings.besideNote;
    MargemDireita = settings.margemDireita;
    MargemEsquerda = settings.margemEsquerda;
    MargemSuperior = settings.margemSuperior;
    MargemInferior = settings.margemInferior;
}

QString TQvDFeDANFeReport::ClassName() const {
    return QStringLiteral("TQvDFeDANFeReport");
}

// Throws on every call. ClassName is virtual, so the message names the derived printer that lacks
// the operation.
void TQvDFeDANFeReport::ErroNaoImplementado(const QString& operation) const {
    throw EQvNFeException(operation + QStringLiteral(" não implementado em: ") + ClassName());
}

void TQvDFeDANFeReport::ImprimirDANFE(TNFe*) {
    ErroNaoImplementado(QStringLiteral("ImprimirDANFE"));
}

// Runs the derived printer's ImprimirDANFE with cancelada_ raised, which that method can read
// through ImprimindoCancelada. The local Flag lowers it in its destructor, so it is also cleared
// when the print throws, as the base ImprimirDANFE does.
void TQvDFeDANFeReport::ImprimirDANFEComoCancelada(TNFe* nfe) {
    struct Flag {
        bool& on;
        explicit Flag(bool& f) : on(f) { on = true; }
        ~Flag() { on = false; }
    } flag(cancelada_);
    ImprimirDANFE(nfe);
}

void TQvDFeDANFeReport::ImprimirDANFEResumido(TNFe*) {
    ErroNaoImplementado(QStringLiteral("ImprimirDANFEResumido"));
}

void TQvDFeDANFeReport::ImprimirDANFEPDF(TNFe*) {
    ErroNaoImplementado(QStringLiteral("ImprimirDANFEPDF"));
}

void TQvDFeDANFeReport::ImprimirDANFEResumidoPDF(TNFe*) {
    ErroNaoImplementado(QStringLiteral("ImprimirDANFEResumidoPDF"));
}

void TQvDFeDANFeReport::ImprimirEVENTO(TNFe*) {
    ErroNaoImplementado(QStringLiteral("ImprimirEVENTO"));
}

void TQvDFeDANFeReport::ImprimirEVENTOPDF(TNFe*) {
    ErroNaoImplementado(QStringLiteral("ImprimirEVENTOPDF"));
}

void TQvDFeDANFeReport::ImprimirINUTILIZACAO(TNFe*) {
    ErroNaoImplementado(QStringLiteral("ImprimirINUTILIZACAO"));
}

void TQvDFeDANFeReport::ImprimirINUTILIZACAOPDF(TNFe*) {
    ErroNaoImplementado(QStringLiteral("ImprimirINUTILIZACAOPDF"));
}

// Note 0 of the component alone decides the folder, whatever note is being printed. Without a
// component or a loaded note the folder comes back unchanged.
QString TQvDFeDANFeReport::AjustarPastaPDF(const QString& folder) {
    TQvNFe* component = QvNFe();
    if (!component || component->NotasFiscais.Count() == 0)
        return folder;
    const TNFe& nfe = component->NotasFiscais.NoteAt(0).Document;
    TConfiguracoesNFe& settings = component->Configuracoes();
    QString model;
    // Model 55 gives "NFe" and 65 gives "NFCe"; 0, a model not filled in, asks the component. Any
    // other number leaves the name empty.
    if (nfe.ide.mod == 55)
        model = QStringLiteral("NFe");
    else if (nfe.ide.mod == 65)
        model = QStringLiteral("NFCe");
    else if (nfe.ide.mod == 0)
        model = component->ModelLiteral();
    // AdicionarLiteral governs this argument alone; the model itself is passed to
    // BuildDocumentPath either way.
    const QString literal = settings.Arquivos().AdicionarLiteral ? model : QString();
    // No moment: the folder is of now on the shop's clock.
    const QDateTime date = settings.Arquivos().EmissaoPathNFe ? nfe.ide.dhEmi : QDateTime();
    return settings.Arquivos().BuildDocumentPath(folder, literal, nfe.emit.CNPJ_CPF, nfe.emit.IE,
                                                 date, model);
}

QString TQvDFeDANFeReport::TextoSeparadorDetalhe() const {
    return QuebraLinhaEmDetalhamentos ? QStringLiteral("\r\n") : QStringLiteral(" - ");
}

// Falls back to the product code when the GTIN is blank or reads "SEM GTIN", so the column still
// identifies the item. With ImprimeCodigoEan on, "SEM GTIN" and "A12" give "A12".
QString TQvDFeDANFeReport::CodigoDoItem(const QString& gtin, const QString& cProd) const {
    const QString g = gtin.trimmed();
    if (ImprimeCodigoEan && !g.isEmpty() && g != QLatin1String("SEM GTIN"))
        return g;
    return cProd.trimmed();
}

QString TQvDFeDANFeReport::NomeEmitenteImpresso(const QString& xNome, const QString& xFant) const {
    return ImprimeNomeFantasia && !xFant.isEmpty() ? xFant : xNome;
}

// Decimals are forced, so whole quantities print with them too. qCom 2 with qTrib 24 gives two
// lines; with qTrib 0 there is just the first.
QString TQvDFeDANFeReport::TextoQuantidades(double qCom, double qTrib) const {
    QString text = TextoQuantidade(true, qCom);
    if (qTrib > 0)
        text += QStringLiteral("\r\n") + TextoQuantidade(true, qTrib);
    return text;
}

QString TQvDFeDANFeReport::TextoUnidades(const QString& uCom, const QString& uTrib) const {
    QString text = uCom.trimmed();
    if (!uTrib.trimmed().isEmpty())
        text += QStringLiteral("\r\n") + uTrib.trimmed();
    return text;
}

QString TQvDFeDANFeReport::TextoValoresUnitarios(double vUnCom, double vUnTrib) const {
    QString text = TextoValorUnitario(vUnCom);
    if (vUnTrib > 0)
        text += QStringLiteral("\r\n") + TextoValorUnitario(vUnTrib);
    return text;
}

// The closing "; " separates this text from infCpl, so it is added only when infCpl has content
// and no ';' ends the text already: "A" becomes "A; ", while "A;" stays as it is.
QString TQvDFeDANFeReport::TextoInfAdFisco(const TNFe& nfe) const {
    QString text = nfe.infAdic.infAdFisco;
    if (text.isEmpty())
        return text;
    if (!nfe.infAdic.infCpl.isEmpty() && !text.endsWith(QLatin1Char(';')))
        text += QStringLiteral("; ");
    return text;
}

// The caption starts with a blank so that the result can be appended to other text. Any count of
// digits other than 14 is captioned CPF.
QString TQvDFeDANFeReport::TextoDocumento(const QString& cnpjCpf) const {
    if (cnpjCpf.isEmpty())
        return QString();
    // By its digits: a number stored with its dots and slash is a CNPJ too.
    return (OnlyDigits(cnpjCpf).size() == 14 ? QStringLiteral(" CNPJ: ")
                                             : QStringLiteral(" CPF: ")) +
           FormatCnpjCpf(cnpjCpf);
}

// The result begins with the separator, ready to follow the description, and each ';' inside
// becomes a separator too. With QuebraLinhaEmDetalhamentos off, "a;b" gives " - a - b". Blank text
// gives nothing, not a lone separator.
QString TQvDFeDANFeReport::TextoInfAdicionalItem(const TNFe& nfe, int item) const {
    if (item < 0 || item >= nfe.det.Count() || ExibeInforAdicProduto != TinfAdcProd::infDescricao)
        return QString();
    const QString sep = TextoSeparadorDetalhe();
    QString text = nfe.det[item].infAdProd.trimmed();
    text.replace(QLatin1Char(';'), sep);
    return text.isEmpty() ? text : sep + text;
}

QString TQvDFeDANFeReport::TextoInfCpl(const TNFe& nfe) const {
    return nfe.infAdic.infCpl;
}

namespace {

// Joins entries with ';' and closes with "; " so that another text can follow: two entries give
// "A: x;B: y; ". An empty list gives an empty text.
template <class List> QString ObservationList(const List& list) {
    QString text;
    for (int i = 0; i < list.Count(); ++i) {
        text += list[i].xCampo + QStringLiteral(": ") + list[i].xTexto;
        if (i + 1 < list.Count())
            text += QLatin1Char(';');
    }
    return text.isEmpty() ? text : text + QStringLiteral("; ");
}

} // namespace

QString TQvDFeDANFeReport::TextoObsFisco(const TNFe& nfe) const {
    return ObservationList(nfe.infAdic.obsFisco);
}

QString TQvDFeDANFeReport::TextoObsCont(const TNFe& nfe) const {
    return ImprimeInfContr ? ObservationList(nfe.infAdic.obsCont) : QString();
}

// Uses the same separators as ObservationList: ';' between processes and "; " after the last.
QString TQvDFeDANFeReport::TextoProcRef(const TNFe& nfe) const {
    const auto& list = nfe.infAdic.procRef;
    QString text;
    for (int i = 0; i < list.Count(); ++i) {
        text += QStringLiteral("PROCESSO OU ATO CONCESSÓRIO Nº: ") + list[i].nProc +
                QStringLiteral(" - ORIGEM: ") + IndProcToDescription(list[i].indProc);
        if (i + 1 < list.Count())
            text += QLatin1Char(';');
    }
    return text.isEmpty() ? text : text + QStringLiteral("; ");
}

// With vProd 100 and vDesc 10 the text shows 90 when ImprimeTotalLiquido is on and 100 when it is
// off.
QString TQvDFeDANFeReport::ValorTotalItemTexto(double vDesc, double vProd) const {
    return BrazilianNumberText(ImprimeTotalLiquido ? vProd - vDesc : vProd);
}

QString TQvDFeDANFeReport::TextoCSTouCSOSN(bool regimeNormal, TqvCsosn csosn,
                                           TqvCstIcms cst) const {
    return regimeNormal ? CstIcmsToText(cst) : CsosnToText(csosn);
}

QString TQvDFeDANFeReport::TextoTributosItem(double amount) const {
    return ExibeTotalTributosItem ? BrazilianNumberText(amount) : QStringLiteral("0,00");
}

// No separator is inserted here because TextoInfAdicionalItem brings its own, or returns nothing.
QString TQvDFeDANFeReport::DescricaoDoItem(const TNFe& nfe, int item) const {
    if (item < 0 || item >= nfe.det.Count())
        return QString();
    return nfe.det[item].prod.xProd + TextoInfAdicionalItem(nfe, item);
}

void PintarQRCode(const QString& text, QImage& picture, QrLevel level) {
    const BarcodeSymbol symbol = BarcodeSymbol::qrCode(text, level, 1);
    if (!symbol.isValid()) {
        // A text that cannot be encoded leaves a null image, so the caller does not go on showing
        // an earlier code.
        picture = QImage();
        return;
    }
    QImage image(int(symbol.size.width()), int(symbol.size.height()), QImage::Format_RGB32);
    image.fill(0xFFFFFF);
    // The right and bottom edges are exclusive, so a bar from 1 to 3 paints pixels 1 and 2.
    for (const QRectF& bar : symbol.bars)
        for (int y = int(bar.top()); y < int(bar.bottom()); ++y)
            for (int x = int(bar.left()); x < int(bar.right()); ++x)
                image.setPixel(x, y, 0);
    picture = image;
}

// The text is captured by value because the band may ask for it after this function has returned.
ReportElement& PintarQRCode(ReportBand& band, const QString& text, const QRectF& rect) {
    return band.qrCode([text](const ReportContext&) { return text; }, rect).qrSymbol(QrLevel::L, 1);
}

} // namespace qv::nfe
