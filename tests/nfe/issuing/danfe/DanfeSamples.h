#pragma once

// A DANFE printer in a data folder of its own, the writer samples' NF-e
// with its access key, and what the printouts showed or wrote.

#include "nfe/issuing/danfe/TQvNFeDANFeRL.h"
#include "nfe/model/AccessKey.h"
#include "platform/files/DataFolder.h"
#include "tests/nfe/model/NFeSamples.h"
#include "tests/support/RecordedReports.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace qv::nfe::samples {

// The sample NF-e with its key (and number `nNF`).
inline void FillDanfe(TNFe& n, int nNF = 4321) {
    FillNFe(n);
    n.ide.nNF = nNF;
    n.infNFe.Id = QStringLiteral("NFe") + BuildAccessKey(35, n.emit.CNPJ_CPF, n.ide.serie, 55,
                                                         n.ide.cNF, 1, nNF, n.ide.dhEmi);
}

inline QString RunTool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit) {
        ADD_FAILURE() << program.toStdString() << " did not run";
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The codes zbarimg reads on page `page` of a PDF ("CODE-128:..." lines).
inline QStringList BarcodesOf(const QString& pdf, int page = 1) {
    const QString png = pdf + QStringLiteral("-p");
    RunTool(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QStringLiteral("200"), QStringLiteral("-f"),
             QString::number(page), QStringLiteral("-l"), QString::number(page),
             QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf, png});
    return RunTool(QStringLiteral("zbarimg"), {QStringLiteral("-q"), png + QStringLiteral(".png")})
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

class DanfeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        SetDataFolder(dir.path());
        FillDanfe(nfe);
    }
    void TearDown() override { SetDataFolder(QString()); }

    // The pages of the note as the preview laid them out.
    const LayoutRecord& Preview(TqvTipoImpressao tipo = TqvTipoImpressao::tiRetrato) {
        printer.SetTipoDANFE(tipo);
        printer.MostraPreview = true;
        printer.ImprimirDANFE(&nfe);
        return shown.last().layout;
    }
    QString Pdf(TqvTipoImpressao tipo = TqvTipoImpressao::tiRetrato) {
        printer.SetTipoDANFE(tipo);
        printer.SetPathPDF(dir.path() + QStringLiteral("/pdf/"));
        printer.ImprimirDANFEPDF(&nfe);
        return printer.ArquivoPDF();
    }

    QTemporaryDir dir;
    test::RecordedReports shown;
    TQvNFeDANFeRL printer;
    TNFe nfe;
};

} // namespace qv::nfe::samples
