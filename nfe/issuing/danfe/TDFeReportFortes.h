#pragma once

#include "nfe/issuing/danfe/TQvDFeReport.h"
#include "platform/report/ReportFont.h"
#include "platform/report/ReportOutput.h"

#include <QImage>
#include <QRectF>
#include <functional>

namespace qv {
class Report;
}

namespace qv::nfe {

// Report pixels (96 to the inch) of the invoice layouts in millimetres:
// the one conversion of every layout.
constexpr double Px(double pixels) {
    return pixels * 25.4 / 96.0;
}
inline QRectF PxRect(double left, double top, double width, double height) {
    return {Px(left), Px(top), Px(width), Px(height)};
}
// A font size given as the height of its characters in pixels.
constexpr double PxFont(double pixels) {
    return pixels * 72.0 / 96.0;
}

// A picture's place on a layout (pixels) and how it fills it.
struct LogoBox {
    QRectF rect;
    bool scaled = false;
    bool stretched = true;
    // Where the picture is drawn: the whole place when stretched, else the
    // picture's proportions centred in it.
    QRectF drawnRect(const QImage& image) const;
};

// Helpers every invoice layout calls: printer and copies, margins, the PDF
// file name, the logo, font shrinking and text widening.
class TDFeReportFortes {
public:
    // The printer, copies (above zero), one-sided printing, dialog (only
    // without preview) and progress of the printer's settings.
    static PrintSettings AjustarImpressora(const TQvDFeReport& printer);
    static void AjustarMargens(Report& report, const TQvDFeReport& printer);
    // The full name of a PDF file: the program's folder before a bare name,
    // the folder created when missing. Raises "Erro ao gerar PDF. Arquivo
    // não informado" for an empty name and "Erro ao gerar PDF. Diretório:
    // <folder> não pode ser criado" when the folder cannot be made.
    static QString AjustarFiltroPDF(const TQvDFeReport& printer, const QString& fileName);
    // Loads the logo from a file of that name, or from the text's own bytes;
    // false (and a null picture) when neither is a picture.
    static bool CarregarLogo(QImage& image, const QString& logo);
    // The size, from the font's own down to `smallest` (at least 1), at
    // which the whole text fits `widthMm` on one line.
    static double AjustarFonteMemo(const ReportFont& font, const QString& text, double widthMm,
                                   double smallest);
    // The text widened with blanks (spread over its "|" marks, else on the
    // right) to the last length that is still narrower than `widthMm`.
    static QString AjustarTextoLargura(const QString& text, double widthMm, const ReportFont& font);
    // The smallest length from `from` up at which `reaches` holds, for a
    // test that stays true once it holds (a text widened with blanks
    // reaching a width): found by doubling and halving, so a text is
    // measured a few times rather than once per character.
    static int MenorComprimento(int from, const std::function<bool(int)>& reaches);
    static void AjustarLogoExpandido(LogoBox& logo, const TExpandeLogoMarcaConfig& config);
};

// `text` widened to `length` characters: blanks spread evenly over its "|"
// marks, or added on the right when it has none.
QString WidenText(const QString& text, int length);

} // namespace qv::nfe
