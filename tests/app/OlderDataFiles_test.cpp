// The shop's files an older version left beside the program in its build
// folder reach the data folder, and survive the build folder's deletion.
#include "app/OlderDataFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qv;

namespace {

// Lays out a build folder in a temporary checkout with both the build's products and the shop's
// files, has OlderDataFiles list and move the shop's, and then deletes the build folder to prove
// that nothing needed was left in it. write() makes missing parent folders, so nested paths need
// no preparation. Its ASSERT leaves only write() itself, and the test goes on after a failed
// write. The order matters: the listing is checked before the move empties the folder, and the
// moved files after the deletion.
void write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
}

// A file that cannot be opened reads as "(missing)", so a failed check on the settings prints that
// instead of an empty text.
QByteArray read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

} // namespace

TEST(OlderDataFiles, TheShopsFilesLeaveTheBuildFolderAndTheBuildsOwnStay) {
    QTemporaryDir checkout;
    const QString app = checkout.filePath(QStringLiteral("build/app"));
    // Outside build/, so it outlives the deletion below, and not created here: the move has to
    // cope with a data folder that does not exist yet.
    const QString data = checkout.filePath(QStringLiteral("var/data"));
    // What the build puts there: a program (this test's own), a library,
    // CMake's files and folders, the schema packages.
    QDir().mkpath(app);
    // A real executable, not a text with a program's name. It shares its base name with the .ini
    // and .key files, so the name without its extension cannot tell what stays from what moves.
    ASSERT_TRUE(QFile::copy(QCoreApplication::applicationFilePath(),
                            QDir(app).filePath(QStringLiteral("Veridadovedezuv"))));
    write(QDir(app).filePath(QStringLiteral("libqv_app.a")), "!<arch>\n");
    write(QDir(app).filePath(QStringLiteral("cmake_install.cmake")), "# cmake");
    write(QDir(app).filePath(QStringLiteral("CMakeFiles/x.dir/a.o")), "o");
    write(QDir(app).filePath(QStringLiteral("qv_app_ui_autogen/mocs.cpp")), "moc");
    write(QDir(app).filePath(QStringLiteral("Schemas/nfe_v4.00.xsd")), "<xs:schema/>");
    // What the shop kept there.
    write(QDir(app).filePath(QStringLiteral("Veridadovedezuv.ini")),
          "[Geral]\nPathSalvar=" + app.toUtf8() + "/Logs\nPathSchemas=" + app.toUtf8() +
              "/Schemas/ve400\n[DFe]\nArquivoPFX=" + app.toUtf8() + "/loja.pfx\n");
    write(QDir(app).filePath(QStringLiteral("Veridadovedezuv.key")), "0123456789abcdef\n");
    write(QDir(app).filePath(QStringLiteral("loja.pfx")), "pkcs12");
    write(QDir(app).filePath(QStringLiteral("logo.png")), "png");
    write(QDir(app).filePath(QStringLiteral("fornecedor.xml")), "<nfeProc/>");
    // Three levels deep, but the listing names only its top folder, 202401, which moves with all
    // it holds.
    write(QDir(app).filePath(QStringLiteral("202401/NFCe/1-nfe.pdf")), "pdf");
    write(QDir(app).filePath(QStringLiteral("Docs/1-nfe.xml")), "<nfeProc/>");
    write(QDir(app).filePath(QStringLiteral("Logs/envio.xml")), "<x/>");

    // The order is part of the check: digits, then capitals, then small letters, with "logo.png"
    // before "loja.pfx" because g precedes j.
    EXPECT_EQ(OlderDataFiles::shopEntries(app),
              (QStringList{QStringLiteral("202401"), QStringLiteral("Docs"), QStringLiteral("Logs"),
                           QStringLiteral("Veridadovedezuv.ini"),
                           QStringLiteral("Veridadovedezuv.key"), QStringLiteral("fornecedor.xml"),
                           QStringLiteral("logo.png"), QStringLiteral("loja.pfx")}));
    const DataFilesMove moved = OlderDataFiles::move(app, data);
    // The eight entries listed above, a folder counting as one whatever it holds.
    EXPECT_EQ(moved.moved.size(), 8);
    EXPECT_TRUE(moved.kept.isEmpty());
    EXPECT_TRUE(moved.failed.isEmpty());
    EXPECT_TRUE(moved.message(app, data).contains(data));

    // The build's own entries stay; nothing else does.
    EXPECT_EQ(QDir(app).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name),
              (QStringList{QStringLiteral("CMakeFiles"), QStringLiteral("Schemas"),
                           QStringLiteral("Veridadovedezuv"), QStringLiteral("cmake_install.cmake"),
                           QStringLiteral("libqv_app.a"), QStringLiteral("qv_app_ui_autogen")}));

    // The build folder deleted: the shop's files are all there, and the
    // settings name them where they are now.
    ASSERT_TRUE(QDir(checkout.filePath(QStringLiteral("build"))).removeRecursively());
    // The settings file is left out of this list because its content is read and checked next.
    for (const char* name : {"Veridadovedezuv.key", "loja.pfx", "logo.png", "fornecedor.xml",
                             "202401/NFCe/1-nfe.pdf", "Docs/1-nfe.xml", "Logs/envio.xml"})
        EXPECT_TRUE(QFileInfo::exists(QDir(data).filePath(QLatin1String(name)))) << name;
    const QString ini =
        QString::fromUtf8(read(QDir(data).filePath(QStringLiteral("Veridadovedezuv.ini"))));
    // The line break in the expected text pins the end of the value: the old build path must be
    // replaced by the data folder with "/Logs" kept after it and nothing more.
    EXPECT_TRUE(ini.contains(QStringLiteral("PathSalvar=") + data + QStringLiteral("/Logs\n")))
        << ini.toStdString();
    EXPECT_TRUE(ini.contains(QStringLiteral("ArquivoPFX=") + data + QStringLiteral("/loja.pfx\n")))
        << ini.toStdString();
}
