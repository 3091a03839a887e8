#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "support/ChildProcess.hpp"
#include "support/DesktopFixture.hpp"

class QApplication;

namespace tolvex::test {

// A test run's private desktop with a window manager: a DesktopFixture with a screen of the given size, openbox on
// it and one QApplication on xcb, whose main queue is Qt's. Made when the tests start, not when they are listed.
class OpenboxDesktop : public testing::Environment {
public:
    explicit OpenboxDesktop(ScreenSize screen = {});
    ~OpenboxDesktop() override;

    void SetUp() override;
    void TearDown() override;

    // The desktop, between SetUp and TearDown.
    DesktopFixture& desktop() const { return *desktop_; }

private:
    ScreenSize screen_;
    int argc_ = 1;
    char name_[16] = "tolvex-tests";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<DesktopFixture> desktop_;
    std::unique_ptr<ChildProcess> windowManager_;
    std::unique_ptr<QApplication> application_;
};

}  // namespace tolvex::test
