// The folders of notes, events and voidings, built from the separation
// settings and created on the way.
#include "nfe/services/config/TConfiguracoesNFe.h"
#include "platform/files/DataFolder.h"
#include "platform/locale/Clock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qv::nfe;

namespace {

// Given with its punctuation on purpose: folder names keep the digits alone, 11222333000181.
const QString kCnpj = QStringLiteral("11.222.333/0001-81");

class Folders : public ::testing::Test {
protected:
    // Both settings lie outside the fixture and have to be in place before a test asks for a
    // folder. The data folder decides the default paths, and the fixed clock makes a missing date
    // predictable: it becomes January 2024, folder 202401.
    void SetUp() override {
        qv::SetDataFolder(dir.path());
        qv::Clock::setFixed(QDateTime(QDate(2024, 1, 15), QTime(10, 0)));
    }
    void TearDown() override {
        qv::SetDataFolder(QString());
        qv::Clock::reset();
    }
    // Builds the path without creating anything, so a folder that exists afterwards was made by
    // the code under test.
    QString Under(const QString& relative) const { return dir.filePath(relative); }

    QTemporaryDir dir;
};

} // namespace

TEST_F(Folders, DefaultsLieInTheDataFolderAndTheSchemasBesideTheProgram) {
    const TConfiguracoesNFe s;
    EXPECT_EQ(s.Arquivos().PathSalvar(), Under(QStringLiteral("Docs/")));
    EXPECT_EQ(s.Arquivos().PathSchemas(),
              QCoreApplication::applicationDirPath() + QStringLiteral("/Schemas/"));
    EXPECT_EQ(s.Arquivos().IniServicos(), Under(QStringLiteral("QvNFeServicos.ini")));

    // With no separation at all a note goes to PathSalvar itself.
    TConfiguracoesNFe plain;
    // A null date and an empty IE do no harm here, since no part of the path is built from them.
    EXPECT_EQ(plain.Arquivos().DocumentFolder(kCnpj, QString(), QDateTime(), 55),
              Under(QStringLiteral("Docs/")));
}

TEST_F(Folders, NotesGoWhereTheSeparationFlagsSay) {
    const QDateTime march2019(QDate(2019, 3, 5), QTime(9, 0));
    const QDateTime march2020(QDate(2020, 3, 14), QTime(9, 0));
    struct Case {
        const char* name;
        bool cnpj, ie, model, year, month, day, literal;
        // Left empty, the notes fall back to PathSalvar, the Docs folder.
        QString pathNFe;
        QDateTime date;
        int modelCode;
        QString expected;
    };
    const QString notas = Under(QStringLiteral("Notas"));
    // The month by itself gives one part, 201903, while year, month and day together give three
    // nested ones, 2019/03/05. The literal comes last and follows the model code: 65 gives NFCe.
    // Code 59 matches neither model, so its part is empty and the path ends at the base with its
    // slash.
    const Case cases[] = {
        {"month only", false, false, false, false, true, false, false, QString(), march2019, 55,
         Under(QStringLiteral("Docs/201903"))},
        {"cnpj, month, literal", true, false, false, false, true, false, true, notas, march2020, 65,
         notas + QStringLiteral("/11222333000181/202003/NFCe")},
        {"year, month, day", false, false, false, true, true, true, false, notas, march2019, 55,
         notas + QStringLiteral("/2019/03/05")},
        {"ie and model", false, true, true, false, false, false, false, notas, march2019, 55,
         notas + QStringLiteral("/110042490114/NFe")},
        {"a model code of no model", false, false, true, false, false, false, true, notas,
         march2019, 59, notas + QStringLiteral("/")},
        {"no date means now", false, false, false, false, true, false, false, notas, QDateTime(),
         55, notas + QStringLiteral("/202401")},
    };
    for (const Case& c : cases) {
        // New settings for each case, because the first folder asked for fixes the order of the
        // parts and would carry over to the next row.
        TConfiguracoesNFe s;
        TArquivosConfNFe& a = s.Arquivos();
        a.SepararPorCNPJ = c.cnpj;
        a.SepararPorIE = c.ie;
        a.SepararPorModelo = c.model;
        // Year, month, day is the order to keep: switching the month off also switches the day
        // off, and switching the day on brings the month with it. A row with a day but no month
        // could not be represented.
        a.SetSepararPorAno(c.year);
        a.SetSepararPorMes(c.month);
        a.SetSepararPorDia(c.day);
        a.AdicionarLiteral = c.literal;
        a.PathNFe = c.pathNFe;
        const QString folder =
            a.DocumentFolder(kCnpj, QStringLiteral("110.042.490.114"), c.date, c.modelCode);
        EXPECT_EQ(folder, c.expected) << c.name;
        // Asking for the path is enough to create the folder, nested parts included.
        EXPECT_TRUE(QFileInfo(folder).isDir()) << c.name;
    }
}

TEST_F(Folders, TheFirstFolderFixesTheOrderOfItsParts) {
    TConfiguracoesNFe s;
    TArquivosConfNFe& a = s.Arquivos();
    a.SetSepararPorMes(true);
    const QDateTime date(QDate(2019, 3, 5), QTime(9, 0));
    const QString first = a.DocumentFolder(kCnpj, QString(), date, 55);
    // Switched on after the first folder was built, the CNPJ gets no part of its own: the recorded
    // order still holds just the date, so the path stays Docs/201903.
    a.SepararPorCNPJ = true;
    EXPECT_EQ(a.DocumentFolder(kCnpj, QString(), date, 55), first);
    EXPECT_EQ(a.OrdenacaoPath.Count(), 1);
    EXPECT_EQ(TOrdenacaoPath::DisplayName(a.OrdenacaoPath.Item(0)), QStringLiteral("Data"));
}

TEST_F(Folders, EventsAndVoidingsHaveTheirOwnBases) {
    TConfiguracoesNFe s;
    TArquivosConfNFe& a = s.Arquivos();
    a.PathEvento = Under(QStringLiteral("Eventos"));
    a.PathInu = Under(QStringLiteral("Inutilizacoes"));
    a.SepararPorCNPJ = true;
    a.AdicionarLiteral = true;
    // The parts run from base to CNPJ, then the literal Evento, then the kind of event. The null
    // date adds nothing, as no date separation is on.
    EXPECT_EQ(a.EventFolder(TqvTpEvento::teCancelamento, kCnpj, QString(), QDateTime()),
              Under(QStringLiteral("Eventos/11222333000181/Evento/Cancelamento")));
    EXPECT_EQ(a.VoidingFolder(kCnpj, QString()),
              Under(QStringLiteral("Inutilizacoes/11222333000181/Inu")));
    EXPECT_TRUE(
        QFileInfo(Under(QStringLiteral("Eventos/11222333000181/Evento/Cancelamento"))).isDir());
}

TEST_F(Folders, DownloadsGoUnderTheirOwnBase) {
    TConfiguracoesNFe s;
    TArquivosConfNFe& a = s.Arquivos();
    a.SepararPorCNPJ = true;
    a.AdicionarLiteral = true;
    a.DownloadDFe.SepararPorNome = true;
    // No download folder yet: the documents folder, kept from then on.
    EXPECT_EQ(a.DownloadFolder(QStringLiteral("Ótica & Cia."), kCnpj, QString(), QDateTime()),
              Under(QStringLiteral("Docs/ÓticaCia/11222333000181/Down")));
    EXPECT_EQ(a.DownloadDFe.PathDownload, Under(QStringLiteral("Docs/")));
    // Separation by name is still on, but an empty name adds no part, so the CNPJ follows the base
    // directly.
    EXPECT_EQ(a.DownloadEventFolder(TqvTpEvento::teCCe, QString(), kCnpj, QString(), QDateTime()),
              Under(QStringLiteral("Docs/11222333000181/Evento/CCe")));
}
