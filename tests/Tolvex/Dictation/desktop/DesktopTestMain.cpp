// The main of the text system's desktop tests: one private desktop (DesktopFixture) for the whole run and one
// QApplication on it, on xcb, so that the clipboard is the desktop's CLIPBOARD and the app's main queue is Qt's.
// Both are made when the tests start, not when they are listed.
#include <QApplication>

#include <gtest/gtest.h>

#include <memory>

#include "Concurrency/MainQueue.hpp"
#include "Platform/AccessibilityBus.hpp"
#include "Shell/QtMainQueue.hpp"
#include "desktop/DesktopTests.hpp"

namespace tolvex::test {

namespace {

std::unique_ptr<DesktopFixture> fixture;

class DesktopEnvironment : public testing::Environment {
public:
    void SetUp() override {
        fixture = std::make_unique<DesktopFixture>();
        // The session's accessibility is on, as the app asks the user to have it.
        platform::AccessibilityBus::setEnabled(true);
        qputenv("QT_QPA_PLATFORM", "xcb");
        application_ = std::make_unique<QApplication>(argc_, argv_);
        MainQueue::install(std::make_shared<QtMainQueue>());
    }

    void TearDown() override {
        MainQueue::install(nullptr);
        application_.reset();
        fixture.reset();
    }

private:
    int argc_ = 1;
    char name_[16] = "tolvex-tests";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> application_;
};

// The dictation's fixtures install a main queue of their own and take it away again: every test starts with Qt's.
class QtQueueEachTest : public testing::EmptyTestEventListener {
public:
    void OnTestStart(const testing::TestInfo&) override { MainQueue::install(std::make_shared<QtMainQueue>()); }
};

}  // namespace

DesktopFixture& desktop() { return *fixture; }

}  // namespace tolvex::test

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    testing::AddGlobalTestEnvironment(new tolvex::test::DesktopEnvironment);
    testing::UnitTest::GetInstance()->listeners().Append(new tolvex::test::QtQueueEachTest);
    return RUN_ALL_TESTS();
}
