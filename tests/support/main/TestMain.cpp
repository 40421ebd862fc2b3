// Entry of the test programs that define no main of their own: an
// application object (offscreen for widgets), a scratch data folder in
// place of the shop's, and the GoogleTest run.
#include "platform/files/DataFolder.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                    : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    // Whatever a test writes to the data folder without choosing one goes
    // here, never among the shop's files.
    QTemporaryDir dataFolder;
    qv::SetDefaultDataFolder(dataFolder.path());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
