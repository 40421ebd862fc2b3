// Every run command configures the build folder before it builds. A
// configure with nothing changed writes none of the build's generated
// sources anew: a file written again, even with the same text, is newer
// than what was compiled from it, and the build compiles it again (the
// owners of the precompiled headers took half a minute at every start).
#include "BuildSettings.h"

#include <QDateTime>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>

namespace {

// The checkout configured into `folder` as the build command configures it.
void configure(const QString& folder) {
    QProcess cmake;
    cmake.setProcessChannelMode(QProcess::MergedChannels);
    cmake.start(QStringLiteral("cmake"),
                {QStringLiteral("-S"), QString::fromLatin1(qv::build::kSourceDir),
                 QStringLiteral("-B"), folder, QStringLiteral("-G"), QStringLiteral("Ninja")});
    ASSERT_TRUE(cmake.waitForFinished(300000));
    ASSERT_EQ(cmake.exitCode(), 0) << cmake.readAll().toStdString();
}

// The sources and headers in the build folder, with the time each was
// last written.
std::map<QString, QDateTime> generatedSources(const QString& folder) {
    std::map<QString, QDateTime> found;
    QDirIterator it(folder,
                    {QStringLiteral("*.cpp"), QStringLiteral("*.cxx"), QStringLiteral("*.c"),
                     QStringLiteral("*.h"), QStringLiteral("*.hxx")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        found[file] = QFileInfo(file).lastModified();
    }
    return found;
}

TEST(Reconfigure, AConfigureWithNothingChangedWritesNoGeneratedSourceAgain) {
    QTemporaryDir build;
    ASSERT_TRUE(build.isValid());
    configure(build.path());
    const std::map<QString, QDateTime> before = generatedSources(build.path());
    ASSERT_TRUE(before.count(build.filePath(QStringLiteral("generated/pch_owner.cpp"))));
    configure(build.path());
    const std::map<QString, QDateTime> after = generatedSources(build.path());
    for (const auto& [file, written] : before) {
        SCOPED_TRACE(file.toStdString());
        ASSERT_TRUE(after.count(file));
        EXPECT_EQ(after.at(file), written) << "written again";
    }
}

} // namespace
