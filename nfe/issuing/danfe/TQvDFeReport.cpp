/*
 * Holds the settings shared by the invoice printouts and formats their quantities and unit values.
 * The PDF folder and file name setters feed each other: a path given to either is split, and its
 * parts go to pathPDF_ and nomeDocumento_. PathPDF works out the default folder and the
 * per-document folder on each read and stores neither, so it follows later changes of the options.
 */
#include "nfe/issuing/danfe/TQvDFeReport.h"

#include "nfe/issuing/danfe/DanfeFormats.h"
#include "platform/files/DataFolder.h"
#include "platform/locale/NumberFormat.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace qv::nfe {

void TCasasDecimais::SetqCom(int value) {
    qCom_ = std::clamp(value, 0, 4);
}

void TCasasDecimais::SetvUnCom(int value) {
    vUnCom_ = std::clamp(value, 0, 10);
}

TQvDFeReport::~TQvDFeReport() = default;

void TQvDFeReport::SetNumCopias(int value) {
    if (value >= 0)
        numCopias_ = value;
}

namespace {

// Splits "folder/name.ext" at its last "/": the folder (with its "/") and
// the name; a text without "/" is all name.
void SplitPath(const QString& path, QString& folder, QString& name) {
    // "out/nota.pdf" splits into "out/" and "nota.pdf". Without a slash the index is -1, and
    // mid(0) takes the whole text.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    folder = slash >= 0 ? path.left(slash + 1) : QString();
    name = path.mid(slash + 1);
}

bool HasExtension(const QString& name) {
    return !QFileInfo(name).suffix().isEmpty();
}

} // namespace

QString TQvDFeReport::PathPDF() {
    QString folder = pathPDF_.trimmed();
    if (folder.isEmpty())
        folder = WithTrailingSlash(DataFolder()) + QStringLiteral("pdf/");
    // The call is virtual: this class returns the folder as it is, while a derived printer may add
    // folders taken from the note.
    if (UsaSeparadorPathPDF)
        folder = WithTrailingSlash(AjustarPastaPDF(folder));
    return folder;
}

// "out/nota.pdf" sets the folder "out/" and the name "nota.pdf". An empty value, or a bare file
// name, leaves the earlier folder. The name passed on holds no slash, so SetNomeDocumento does not
// change the folder just stored.
void TQvDFeReport::SetPathPDF(const QString& value) {
    if (value == pathPDF_)
        return;
    QString text = value.trimmed();
    QString name;
    if (HasExtension(text)) {
        QString folder;
        SplitPath(text, folder, name);
        text = folder;
    }
    if (!text.isEmpty())
        pathPDF_ = WithTrailingSlash(text);
    if (!name.isEmpty())
        SetNomeDocumento(name);
}

// "out/nota" sets the folder "out/" and the name "nota.pdf"; "out/" sets just the folder and keeps
// the earlier name.
void TQvDFeReport::SetNomeDocumento(const QString& value) {
    if (value == nomeDocumento_)
        return;
    QString folder;
    QString name;
    SplitPath(value.trimmed(), folder, name);
    if (!folder.isEmpty())
        pathPDF_ = WithTrailingSlash(folder);
    if (name.isEmpty())
        return;
    if (!HasExtension(name))
        name += QStringLiteral(".pdf");
    nomeDocumento_ = name;
}

QString TQvDFeReport::AjustarPastaPDF(const QString& folder) {
    return folder;
}

QString TQvDFeReport::TextoQuantidade(bool forcarDecimais, double value) const {
    // Comparing with the truncated value detects a fraction: 2.5 goes through the mask, 2 does not
    // unless forced.
    if (forcarDecimais || value != std::trunc(value)) {
        const QString mask = CasasDecimais.Formato == TDetFormato::tdetMascara
                                 ? CasasDecimais.MaskqCom
                                 : DecimalMask(CasasDecimais.qCom());
        return BrazilianNumberText(value, mask);
    }
    return FloatToStr(value);
}

// Unlike quantities, whole unit values go through the mask too.
QString TQvDFeReport::TextoValorUnitario(double value) const {
    const QString mask = CasasDecimais.Formato == TDetFormato::tdetMascara
                             ? CasasDecimais.MaskvUnCom
                             : DecimalMask(CasasDecimais.vUnCom());
    return BrazilianNumberText(value, mask);
}

} // namespace qv::nfe
