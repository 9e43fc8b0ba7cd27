/*
 * Runs the Google Test suites inside a QApplication, forcing the offscreen platform unless one is
 * set, after InstallFoundationWindows.
 */
#include <gtest/gtest.h>

#include <QApplication>

#include "foundation/widgets/install.h"

int main(int argc, char** argv)
{
    // Widget tests run without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InstallFoundationWindows();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
