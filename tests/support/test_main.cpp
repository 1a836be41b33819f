// The one main of every test executable: a QApplication on the offscreen
// platform, so dialogs and windows run headless, and every test sees a
// private data root and settings store.
#include "support/testenv.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    TestEnvironment env;
    return RUN_ALL_TESTS();
}
