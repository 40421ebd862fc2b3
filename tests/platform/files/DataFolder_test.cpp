#include "platform/files/DataFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qv;

TEST(DataFolder, BesideTheProgramWhenWritableElsewhereWhenSetAndCreatedOnUse) {
    // The test program's folder is writable, so files go beside it.
    EXPECT_EQ(DataFolder(), QCoreApplication::applicationDirPath());

    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("dados"));
    SetDataFolder(folder);
    EXPECT_EQ(DataFolder(), folder);
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_EQ(DataFilePath(QStringLiteral("a.xlsx")),
              QDir(folder).filePath(QStringLiteral("a.xlsx")));
    EXPECT_TRUE(QFileInfo(folder).isDir());

    SetDataFolder(QString());
    EXPECT_EQ(DataFolder(), QCoreApplication::applicationDirPath());
}
