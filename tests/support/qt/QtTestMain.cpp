// The main of the app's test executables: one QApplication on the offscreen platform at scale 1 for the whole run,
// so that tests of widgets and of work queued on the event loop run without a display.
#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_SCALE_FACTOR", "1");
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
