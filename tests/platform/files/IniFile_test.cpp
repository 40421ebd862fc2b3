/*
 * Checks how IniFile parses, changes and saves settings. The first test works on text in memory:
 * lookups, defaults and the spelling that names keep. The others go through a real file, comparing
 * raw bytes as well as values read by a fresh IniFile, so that a mistake made alike in writing and
 * reading cannot hide. Changes stay in the object until UpdateFile saves them, and a save that
 * fails must cost neither the old file nor the pending values.
 */
#include "platform/files/IniFile.h"

#include "platform/core/AppError.h"
#include "tests/support/FileSizeLimit.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qv;

namespace {

// Reads the bytes undecoded, so the tests see the encoding on disk and not IniFile's reading of
// it.
QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
}

} // namespace

TEST(IniFile, NamesWithoutCaseValuesVerbatimBooleansAsDigits) {
    IniFile ini;
    // The address holds both "=" and ";": the key ends at the first "=", and a semicolon starts a
    // comment at the head of a line but not inside a value.
    ini.SetText(
        QStringLiteral("; comentário\r\n[NFe_SP_H]\r\nNfeStatusServico_4.00=https://h/ws?a=1;b\r\n"
                       "Usar = NFe_SVRS_H\r\nvazio=\r\n[Outra]\r\nchave= \"com aspas\" \\n\r\n"));

    EXPECT_TRUE(ini.SectionExists(QStringLiteral("nfe_sp_h")));
    EXPECT_EQ(ini.ReadString(QStringLiteral("NFE_SP_H"), QStringLiteral("nfestatusservico_4.00")),
              QStringLiteral("https://h/ws?a=1;b"));
    // The key is trimmed, the value is not: it is kept as written.
    EXPECT_EQ(ini.ReadString(QStringLiteral("NFe_SP_H"), QStringLiteral("usar")),
              QStringLiteral(" NFe_SVRS_H"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("outra"), QStringLiteral("CHAVE")),
              QStringLiteral(" \"com aspas\" \\n"));
    // A key with nothing after the "=" exists and reads as empty; the default is for a key that is
    // missing, like "falta" below.
    EXPECT_TRUE(ini.ValueExists(QStringLiteral("NFe_SP_H"), QStringLiteral("vazio")));
    EXPECT_EQ(
        ini.ReadString(QStringLiteral("NFe_SP_H"), QStringLiteral("vazio"), QStringLiteral("x")),
        QString());
    EXPECT_EQ(
        ini.ReadString(QStringLiteral("NFe_SP_H"), QStringLiteral("falta"), QStringLiteral("x")),
        QStringLiteral("x"));
    EXPECT_EQ(ini.ReadSection(QStringLiteral("nfe_sp_h")),
              (QStringList{QStringLiteral("NfeStatusServico_4.00"), QStringLiteral("Usar"),
                           QStringLiteral("vazio")}));

    ini.WriteBool(QStringLiteral("DFe"), QStringLiteral("Salvar"), true);
    ini.WriteBool(QStringLiteral("dfe"), QStringLiteral("Outro"), false);
    // Finds the key written as "Salvar" and replaces its value in place: the first spelling and
    // position stay, giving "Salvar=7" ahead of "Outro=0".
    ini.WriteString(QStringLiteral("DFE"), QStringLiteral("SALVAR"), QStringLiteral("7"));
    EXPECT_EQ(ini.ReadSectionValues(QStringLiteral("DFe")),
              (QStringList{QStringLiteral("Salvar=7"), QStringLiteral("Outro=0")}));
    // Any default passed here is the opposite of the stored value, so falling back to it would
    // fail. The 7 shows that true is not limited to 1.
    EXPECT_TRUE(ini.ReadBool(QStringLiteral("DFe"), QStringLiteral("Salvar"), false));
    EXPECT_FALSE(ini.ReadBool(QStringLiteral("DFe"), QStringLiteral("Outro"), true));
    // Not a number: the default.
    EXPECT_TRUE(ini.ReadBool(QStringLiteral("outra"), QStringLiteral("chave"), true));
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("outra"), QStringLiteral("chave"), 42), 42);
}

TEST(IniFile, FileIsUtf8WrittenWholeAndReadBackOlderLatin1FilesToo) {
    QTemporaryDir dir;
    // The folder "sub" does not exist yet, so saving has to create it.
    const QString path = dir.filePath(QStringLiteral("sub/config.ini"));
    IniFile ini(path);
    ini.WriteString(QStringLiteral("NFe"), QStringLiteral("Razao"), QStringLiteral("ÓTICA AÇÃO"));
    ini.WriteInteger(QStringLiteral("NFe"), QStringLiteral("Tentativas"), -3);
    ini.UpdateFile();
    const QByteArray bytes = ReadBytes(path);
    EXPECT_TRUE(bytes.contains("Razao=\xC3\x93TICA A\xC3\x87\xC3\x83O")) << bytes.toStdString();

    const IniFile reread(path);
    EXPECT_EQ(reread.ReadString(QStringLiteral("nfe"), QStringLiteral("razao")),
              QStringLiteral("ÓTICA AÇÃO"));
    EXPECT_EQ(reread.ReadInteger(QStringLiteral("nfe"), QStringLiteral("tentativas"), 0), -3);

    // In Latin-1 the byte D3 is "Ó". In UTF-8 it would open a two-byte sequence, which the "T"
    // after it cannot complete, so the file is not valid UTF-8 and is read the older way.
    WriteBytes(path, "[NFe]\nRazao=\xD3TICA\n");
    EXPECT_EQ(IniFile(path).ReadString(QStringLiteral("NFe"), QStringLiteral("Razao")),
              QStringLiteral("ÓTICA"));
}

TEST(IniFile, AWriteFailingMidwayLeavesTheOldFileWhole) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.ini"));
    WriteBytes(path, "[NFe]\nA=1\n");
    IniFile ini(path);
    ini.WriteString(QStringLiteral("NFe"), QStringLiteral("A"), QString(500, QLatin1Char('x')));
    {
        // The limit of 64 is far below the 500 characters to be saved, and lasts until the closing
        // brace so that the second save can succeed.
        const test::FileSizeLimit limit(64);
        EXPECT_THROW(ini.UpdateFile(), AppError);
    }
    EXPECT_EQ(ReadBytes(path), QByteArray("[NFe]\nA=1\n"));
    // The same object still holds the new value after the failure, so saving again is enough.
    ini.UpdateFile();
    EXPECT_EQ(IniFile(path).ReadString(QStringLiteral("NFe"), QStringLiteral("A")).size(), 500);
}
