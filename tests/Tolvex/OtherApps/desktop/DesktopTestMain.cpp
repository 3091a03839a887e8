// The main of the text system's desktop tests: one private desktop with a window manager (openbox), as a user's
// desktop has, for the whole run and one QApplication on it, on xcb, so that the clipboard is the desktop's
// CLIPBOARD and the app's main queue is Qt's. Both are made when the tests start, not when they are listed.
#include <gtest/gtest.h>

#include <memory>

#include "Concurrency/MainQueue.hpp"
#include "Platform/AccessibilityBus.hpp"
#include "State/QtMainQueue.hpp"
#include "Tolvex/OtherApps/desktop/DesktopTests.hpp"
#include "support/qt/OpenboxDesktop.hpp"

namespace tolvex::test {

namespace {

OpenboxDesktop* openbox = nullptr;  // made in main

// The session's accessibility is on, as the app asks the user to have it. After the desktop, before any test.
class AccessibilityOn : public testing::Environment {
public:
    void SetUp() override { platform::AccessibilityBus::setEnabled(true); }
};

// The dictation's fixtures install a main queue of their own and take it away again: every test starts with Qt's.
class QtQueueEachTest : public testing::EmptyTestEventListener {
public:
    void OnTestStart(const testing::TestInfo&) override { MainQueue::install(std::make_shared<QtMainQueue>()); }
};

}  // namespace

DesktopFixture& desktop() { return openbox->desktop(); }

}  // namespace tolvex::test

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    tolvex::test::openbox = new tolvex::test::OpenboxDesktop;
    testing::AddGlobalTestEnvironment(tolvex::test::openbox);
    testing::AddGlobalTestEnvironment(new tolvex::test::AccessibilityOn);
    testing::UnitTest::GetInstance()->listeners().Append(new tolvex::test::QtQueueEachTest);
    return RUN_ALL_TESTS();
}
