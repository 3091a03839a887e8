// The main of the desktop test programs that read the app as a screen reader does: a 1366×768 desktop with openbox
// and the accessibility bridge on, as with a screen reader running.
#include <QByteArray>
#include <gtest/gtest.h>

#include "support/qt/OpenboxDesktop.hpp"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    testing::AddGlobalTestEnvironment(new tolvex::test::OpenboxDesktop({1366, 768}));
    return RUN_ALL_TESTS();
}
