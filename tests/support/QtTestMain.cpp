// Entry point of the GUI test programs: a real QApplication, offscreen unless
// the caller chose a platform (screenshots use xcb under Xvfb). The runtime comes
// up on it as in the program's main, so closing windows and quitting behave alike.
#include <QApplication>
#include <gtest/gtest.h>

#include "platform/gui/Runtime.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    RuntimeInit();
    return RUN_ALL_TESTS();
}
