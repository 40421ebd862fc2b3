/*
 * Checks where the program keeps its data files and how files left in an old folder are carried to
 * the new one. The first tests compare the shop's folder with the source and build folders, then
 * swap the current data folder and put it back. The later ones fill a pair of temporary folders,
 * run MoveDataFiles over a list of names and compare its lists of moved, kept and failed files
 * with what is really on disk. Each of those tests ends by running the move again on the same
 * folders, since a repeated run must be harmless.
 */
#include "platform/files/DataFolder.h"

#include "BuildSettings.h"
#include "platform/files/DataFilesMove.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qv;

namespace {

// Compares cleaned absolute paths as text, without resolving symbolic links. The slash added to
// both ends keeps a sibling with a longer name out: /a/bc is not inside /a/b, because "/a/bc/"
// does not start with "/a/b/". A folder counts as inside itself.
bool Inside(const QString& path, const QString& folder) {
    const QString p = QDir::cleanPath(QDir(path).absolutePath()) + QLatin1Char('/');
    return p.startsWith(QDir::cleanPath(QDir(folder).absolutePath()) + QLatin1Char('/'));
}

} // namespace

TEST(DataFolder, TheShopsFolderLiesBesideTheDatabaseOutsideEveryBuildFolder) {
    // The checkout's var/data, where the set-up keeps the database too
    // (var/mysql): deleting the build folder, or building afresh, leaves it.
    const QString shop = ShopDataFolder();
    EXPECT_EQ(shop, QString::fromLatin1(build::kSourceDir) + QStringLiteral("/var/data"));
    // The ".." is folded away by cleanPath in Inside, so this tests against the parent of the
    // folder the test program runs from.
    EXPECT_FALSE(Inside(shop, QCoreApplication::applicationDirPath() + QStringLiteral("/..")));
    EXPECT_FALSE(Inside(shop, QFileInfo(QString::fromUtf8(build::kProgramFolder)).path()));
    // Shows that Inside can also answer yes for this path, so the two refusals above mean
    // something.
    EXPECT_TRUE(Inside(shop, QString::fromLatin1(build::kSourceDir)));
}

TEST(DataFolder, ATestProgramWritesToAScratchFolderWhateverItSets) {
    // The test programs' main puts a scratch folder in place of the shop's.
    const QString scratch = DataFolder();
    EXPECT_NE(scratch, ShopDataFolder());
    EXPECT_FALSE(Inside(scratch, QString::fromLatin1(build::kSourceDir)));

    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("dados"));
    SetDataFolder(folder);
    EXPECT_EQ(DataFolder(), folder);
    // Setting the folder only records it; nothing is made on disk yet.
    EXPECT_FALSE(QFileInfo::exists(folder));
    // Asking for a file's path is what creates the folder, as the check after it shows.
    EXPECT_EQ(DataFilePath(QStringLiteral("a.xlsx")),
              QDir(folder).filePath(QStringLiteral("a.xlsx")));
    EXPECT_TRUE(QFileInfo(folder).isDir());

    // A null name drops the folder set above and brings the scratch folder back. Without it, later
    // tests in this process would be pointed at a temporary folder that is deleted when this test
    // ends.
    SetDataFolder(QString());
    EXPECT_EQ(DataFolder(), scratch);
}

namespace {

// Gives each test its own old and new folder, removed with the fixture. The new place is "dados"
// inside the second temporary folder, and it does not exist until something is written there.
class DataFilesMoveTest : public ::testing::Test {
protected:
    // Without a name this is the folder itself, the form MoveDataFiles and message() take; with
    // one, the path of a file or folder in it.
    QString from(const QString& name = QString()) const {
        return name.isEmpty() ? oldDir.path() : oldDir.filePath(name);
    }
    QString to(const QString& name = QString()) const {
        return name.isEmpty() ? newDir.filePath(QStringLiteral("dados"))
                              : newDir.filePath(QStringLiteral("dados/") + name);
    }
    // Makes the parent folders first, so a test can name a nested file directly. A failed ASSERT
    // returns from this helper alone, not from the test that called it.
    static void write(const QString& path, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        f.write(bytes);
    }
    // The marker text tells a file that is not there from an empty one, and shows up plainly in a
    // failed comparison.
    static QByteArray read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
    }

    QTemporaryDir oldDir;
    QTemporaryDir newDir;
};

} // namespace

TEST_F(DataFilesMoveTest, FilesAndFoldersMoveWholeAndANewerFileIsNeverReplaced) {
    // Each setting is a case of its own: Logs is moved, Schemas stays behind, and Logs2 and
    // Eventos do not exist yet. Logs2 also begins with the name of a moved folder, so a careless
    // match on "Logs" would show.
    write(from(QStringLiteral("loja.ini")),
          "[Geral]\nPathSalvar=" + from(QStringLiteral("Logs")).toUtf8() +
              "\nPathSchemas=" + from(QStringLiteral("Schemas/ve400")).toUtf8() +
              "\nOutro=" + from(QStringLiteral("Logs2")).toUtf8() +
              "\nEventos=" + from(QStringLiteral("Eventos")).toUtf8() + "\n");
    write(from(QStringLiteral("loja.key")), "0123456789abcdef\n");
    // Narrowed to the owner so that the check further down can tell whether the move opened the
    // key to others.
    QFile::setPermissions(from(QStringLiteral("loja.key")), QFile::ReadOwner | QFile::WriteOwner);
    write(from(QStringLiteral("logo.png")), "velho");
    write(from(QStringLiteral("Docs/202401/1-nfe.xml")), "<nfeProc/>");
    // Docs exists on both sides, so it has to be merged file by file: 202401 can go over, while
    // this file meets a newer one of the same name.
    write(from(QStringLiteral("Docs/202402/2-nfe.xml")), "<nfeProc>velha</nfeProc>");
    write(from(QStringLiteral("Logs/a.xml")), "log");
    write(from(QStringLiteral("Schemas/x.xsd")), "carried"); // not named: stays
    // What the new version wrote already stays as it is.
    write(to(QStringLiteral("logo.png")), "novo");
    write(to(QStringLiteral("Docs/202402/2-nfe.xml")), "<nfeProc>nova</nfeProc>");

    const QStringList names{QStringLiteral("loja.ini"), QStringLiteral("loja.key"),
                            QStringLiteral("logo.png"), QStringLiteral("Docs"),
                            QStringLiteral("Logs")};
    const DataFilesMove moved = MoveDataFiles(from(), to(), names);
    // A folder is reported through its files, with paths relative to the old folder and in the
    // order of the names given.
    EXPECT_EQ(moved.moved,
              (QStringList{QStringLiteral("loja.ini"), QStringLiteral("loja.key"),
                           QStringLiteral("Docs/202401/1-nfe.xml"), QStringLiteral("Logs/a.xml")}));
    EXPECT_EQ(moved.kept,
              (QStringList{QStringLiteral("logo.png"), QStringLiteral("Docs/202402/2-nfe.xml")}));
    EXPECT_TRUE(moved.failed.isEmpty()) << moved.failed.join(QLatin1Char('\n')).toStdString();

    EXPECT_EQ(read(to(QStringLiteral("loja.key"))), "0123456789abcdef\n");
    // Masking with every group and other bit leaves the owner's bits out of the comparison; any
    // bit left over would be access the old file did not give.
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                      QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    EXPECT_EQ(QFile::permissions(to(QStringLiteral("loja.key"))) & others, QFile::Permissions());
    EXPECT_EQ(read(to(QStringLiteral("Docs/202401/1-nfe.xml"))), "<nfeProc/>");
    EXPECT_EQ(read(to(QStringLiteral("logo.png"))), "novo");
    EXPECT_EQ(read(to(QStringLiteral("Docs/202402/2-nfe.xml"))), "<nfeProc>nova</nfeProc>");
    // The older copies of those stay where they were, nothing else does.
    EXPECT_EQ(read(from(QStringLiteral("logo.png"))), "velho");
    EXPECT_EQ(read(from(QStringLiteral("Docs/202402/2-nfe.xml"))), "<nfeProc>velha</nfeProc>");
    // Folders emptied by the move are removed too. Docs itself is not in the list because it still
    // holds the older 202402 file.
    for (const char* gone : {"loja.ini", "loja.key", "Docs/202401", "Logs"})
        EXPECT_FALSE(QFileInfo::exists(from(QLatin1String(gone)))) << gone;
    EXPECT_EQ(read(from(QStringLiteral("Schemas/x.xsd"))), "carried");

    // The settings name the moved folder, and one not made yet, in the new
    // place; the schemas, which stay with the program, as they were.
    const QString ini = QString::fromUtf8(read(to(QStringLiteral("loja.ini"))));
    // The line end is part of the search, so a path that merely begins with the new Logs folder
    // would not pass.
    EXPECT_TRUE(ini.contains(QStringLiteral("PathSalvar=") + to(QStringLiteral("Logs")) +
                             QLatin1Char('\n')))
        << ini.toStdString();
    EXPECT_TRUE(
        ini.contains(QStringLiteral("PathSchemas=") + from(QStringLiteral("Schemas/ve400"))))
        << ini.toStdString();
    EXPECT_TRUE(ini.contains(QStringLiteral("Outro=") + to(QStringLiteral("Logs2"))))
        << ini.toStdString();
    EXPECT_TRUE(ini.contains(QStringLiteral("Eventos=") + to(QStringLiteral("Eventos"))))
        << ini.toStdString();

    const QString message = moved.message(from(), to());
    EXPECT_TRUE(message.contains(QStringLiteral("saíram da pasta do programa")))
        << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("já tem um arquivo com o mesmo nome")))
        << message.toStdString();

    // Once is enough: a second start moves nothing and only repeats what stays.
    const DataFilesMove again = MoveDataFiles(from(), to(), names);
    // The moved files are gone from the old folder, so the second run meets just the two that
    // clash, and reports them again.
    EXPECT_TRUE(again.moved.isEmpty());
    EXPECT_EQ(again.kept, moved.kept);
}

TEST_F(DataFilesMoveTest, AMoveCutShortLosesNothingAndTheNextOneFinishesIt) {
    // One file is named before the blocked folder and one after it, to show that a failure in the
    // middle does not stop the rest.
    write(from(QStringLiteral("a.xml")), "a");
    write(from(QStringLiteral("Docs/b-nfe.xml")), "b");
    write(from(QStringLiteral("z.xml")), "z");
    // A file where the documents' folder should go: that part cannot move.
    write(to(QStringLiteral("Docs")), "not a folder");
    const QStringList names{QStringLiteral("a.xml"), QStringLiteral("Docs"),
                            QStringLiteral("z.xml")};
    const DataFilesMove cut = MoveDataFiles(from(), to(), names);
    EXPECT_EQ(cut.moved, (QStringList{QStringLiteral("a.xml"), QStringLiteral("z.xml")}));
    // Must hold before first() is called, which needs a list that is not empty.
    ASSERT_EQ(cut.failed.size(), 1);
    EXPECT_TRUE(cut.failed.first().startsWith(QStringLiteral("Docs")))
        << cut.failed.first().toStdString();
    EXPECT_EQ(read(from(QStringLiteral("Docs/b-nfe.xml"))), "b");
    EXPECT_TRUE(cut.message(from(), to()).contains(QStringLiteral("nada se perdeu")));

    // With the obstacle gone the same call picks up what was left: a.xml and z.xml are already
    // over, so Docs/b-nfe.xml is the one file to move.
    QFile::remove(to(QStringLiteral("Docs")));
    const DataFilesMove rest = MoveDataFiles(from(), to(), names);
    EXPECT_EQ(rest.moved, QStringList{QStringLiteral("Docs/b-nfe.xml")});
    EXPECT_EQ(read(to(QStringLiteral("Docs/b-nfe.xml"))), "b");
    EXPECT_EQ(read(to(QStringLiteral("a.xml"))), "a");
    // A third run finds nothing to move, keep or report, and then the message is empty.
    EXPECT_EQ(MoveDataFiles(from(), to(), names).message(from(), to()), QString());
}
