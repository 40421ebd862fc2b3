// Entry of the test programs built apart with Qt Core alone (the sanitizer
// builds): the application object the SQL drivers need, and the
// GoogleTest run.
#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
