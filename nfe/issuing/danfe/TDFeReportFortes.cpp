/*
 * Carries the printer object's settings over to the report engine and fits logos and texts into
 * the space a layout gives them. The helpers are static and keep nothing between calls, so a
 * layout can use them in the order it needs. The fitting ones work by measuring: the font shrinks
 * step by step, while text widening searches for a length through MenorComprimento and builds each
 * trial with WidenText.
 */
#include "nfe/issuing/danfe/TDFeReportFortes.h"

#include "nfe/services/component/EQvNFeException.h"
#include "platform/files/DataFolder.h"
#include "platform/report/Report.h"
#include "platform/report/TextMetrics.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace qv::nfe {

QRectF LogoBox::drawnRect(const QImage& image) const {
    // A null or empty picture also takes the whole place, which avoids a division by zero below.
    if (stretched || image.isNull() || image.width() <= 0 || image.height() <= 0)
        return rect;
    // The smaller ratio keeps both sides inside: a 100x100 picture in a 40x20 place gets k = 0.2,
    // is drawn 20x20 and starts 10 from the left edge.
    const double k = std::min(rect.width() / image.width(), rect.height() / image.height());
    const double w = image.width() * k;
    const double h = image.height() * k;
    return {rect.left() + (rect.width() - w) / 2, rect.top() + (rect.height() - h) / 2, w, h};
}

PrintSettings TDFeReportFortes::AjustarImpressora(const TQvDFeReport& printer) {
    PrintSettings s;
    s.showProgress = printer.MostraStatus;
    s.showDialog = printer.MostraSetup && !printer.MostraPreview;
    s.printer = printer.Impressora;
    s.oneSided = true;
    s.copies = printer.NumCopias() > 0 ? printer.NumCopias() : 1;
    return s;
}

void TDFeReportFortes::MostrarOuImprimir(const ReportDocument& document,
                                         const TQvDFeReport& printer) {
    // The preview gets the document alone; the printer, copies and dialog settings apply to direct
    // printing.
    if (printer.MostraPreview)
        reports::preview(document);
    else
        reports::print(document, nullptr, AjustarImpressora(printer));
}

void TDFeReportFortes::AjustarMargens(Report& report, const TQvDFeReport& printer) {
    report.page().margins(printer.MargemSuperior, printer.MargemEsquerda, printer.MargemInferior,
                          printer.MargemDireita);
}

QString TDFeReportFortes::AjustarFiltroPDF(const TQvDFeReport&, const QString& fileName) {
    QString name = fileName.trimmed();
    if (name.isEmpty())
        throw EQvNFeException(QStringLiteral("Erro ao gerar PDF. Arquivo não informado"));
    const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return DataFilePath(name);
    // mkpath also succeeds for a folder that already exists, so an error here means it really
    // could not be made.
    const QString folder = name.left(slash + 1);
    if (!QDir().mkpath(folder))
        throw EQvNFeException(QStringLiteral("Erro ao gerar PDF. Diretório: ") + folder +
                              QStringLiteral(" não pode ser criado"));
    return name;
}

bool TDFeReportFortes::CarregarLogo(QImage& image, const QString& logo) {
    // Cleared first, so that a failed load cannot leave an earlier picture behind.
    image = QImage();
    const QString text = logo.trimmed();
    if (text.isEmpty())
        return false;
    // Picture bytes are no file name (they may hold a NUL).
    if (!text.contains(QChar(0)) && QFileInfo(text).isFile()) {
        // Once the text names an existing file, that file decides: if it is no picture, the text
        // is not tried as picture bytes.
        image.load(text);
        return !image.isNull();
    }
    // Uses the untrimmed text, since a trim could remove bytes of the picture. Latin-1 turns each
    // character up to U+00FF back into one byte.
    if (image.loadFromData(logo.toLatin1()))
        return true;
    image = QImage();
    return false;
}

double TDFeReportFortes::AjustarFonteMemo(const ReportFont& font, const QString& text,
                                          double widthMm, double smallest) {
    ReportFont f = font;
    // The smallest size is returned even if the text is still too wide, and a font already at or
    // below it is left alone. From 8.5 with a smallest of 6, the sizes tried are 8.5, 7.5 and 6.5,
    // then 6 is the result.
    const double floor = std::max(1.0, smallest);
    while (f.pointSize > floor) {
        if (TextMetrics::widthMm(f, text) <= widthMm)
            break;
        // One point at a time, but never below the smallest size.
        f.pointSize = std::max(floor, f.pointSize - 1);
    }
    return f.pointSize;
}

QString WidenText(const QString& text, int length) {
    // A length shorter than the text cuts nothing, though the marks still become blanks.
    const int missing = std::max(0, length - int(text.size()));
    const int marks = int(text.count(QLatin1Char('|')));
    if (marks == 0)
        return text + QString(missing, QLatin1Char(' '));
    // Each mark takes an even share of the blanks (the first ones one more)
    // plus the one it stood for.
    QString out;
    int mark = 0;
    for (const QChar c : text) {
        if (c != QLatin1Char('|')) {
            out += c;
            continue;
        }
        // "a|b|c" widened to 8 lacks 3 characters and has 2 marks, so 5 blanks are shared out: 3
        // for the first mark and 2 for the second.
        const int share = (missing + marks) / marks + (mark < (missing + marks) % marks ? 1 : 0);
        out += QString(share, QLatin1Char(' '));
        ++mark;
    }
    return out;
}

int TDFeReportFortes::MenorComprimento(int from, const std::function<bool(int)>& reaches) {
    if (reaches(from))
        return from;
    // Past a length that stays short, double the step until one reaches;
    // blanks always add width, so one does (the cap only guards a text
    // measured as nothing).
    int below = from;
    int step = 1;
    int above = from + step;
    constexpr int kCap = 1 << 20;
    while (!reaches(above)) {
        below = above;
        if (above >= kCap)
            return above;
        step *= 2;
        above = std::min(kCap, from + step);
    }
    // `below` is known to fail and `above` to reach, and halving keeps that until they are
    // neighbours. From 10 with the answer 17, the doubling tries 11, 12, 14 and 18, then the
    // halving tries 16 and 17.
    while (above - below > 1) {
        const int middle = below + (above - below) / 2;
        if (reaches(middle))
            above = middle;
        else
            below = middle;
    }
    return above;
}

QString TDFeReportFortes::AjustarTextoLargura(const QString& text, double widthMm,
                                              const ReportFont& font) {
    const int length = int(text.size());
    if (widthMm <= 0)
        return WidenText(text, length);
    // Starts one past the text's own length, so the step back below never goes under it, even when
    // the text is already too wide.
    const int reached = MenorComprimento(length + 1, [&](int n) {
        return TextMetrics::widthMm(font, WidenText(text, n)) >= widthMm;
    });
    return WidenText(text, reached - 1);
}

void TDFeReportFortes::AjustarLogoExpandido(LogoBox& logo, const TExpandeLogoMarcaConfig& config) {
    logo.scaled = config.Dimensionar;
    logo.stretched = config.Esticar;
    // One value above zero is enough to replace the whole place, zeros included; with none, the
    // layout's own place stays.
    if (config.Altura > 0 || config.Esquerda > 0 || config.Topo > 0 || config.Largura > 0)
        logo.rect = QRectF(config.Esquerda, config.Topo, config.Largura, config.Altura);
}

} // namespace qv::nfe
