#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/ChildProcess.hpp"
#include "support/DesktopFixture.hpp"

namespace tolvex::test {

// The Qt test application (support/textapp) on a DesktopFixture's display: another application with text fields,
// an Edit menu, the clipboard or a terminal's manners, as its arguments say. Throws std::runtime_error when it
// does not come up.
class TextApp {
public:
    struct Field {
        long cursor = 0;
        long selectionStart = 0;
        long selectionLength = 0;
        std::string text;
    };

    // `accessibilityAlwaysOn`: Qt publishes its tree whatever the session's accessibility switch says.
    TextApp(const DesktopFixture& desktop, const std::vector<std::string>& arguments,
            bool accessibilityAlwaysOn = true);

    static std::filesystem::path program();

    pid_t pid() const { return process_->pid(); }
    unsigned long window() const { return window_; }
    ChildProcess& process() { return *process_; }

    // The field's last reported state.
    std::optional<Field> field(const std::string& name) const;

    // Waits until the field holds `text`.
    bool waitForText(const std::string& name, const std::string& text,
                     std::chrono::milliseconds limit = std::chrono::seconds(10)) const;

    // The moments of the lines "<what> <nanoseconds>" in order, by the steady clock: with --stamps, "changed line"
    // gives the changes of the line edit's text and "pressed ctrl+v" the arrivals of Ctrl+V.
    std::vector<std::chrono::steady_clock::time_point> stamps(const std::string& what) const;

    // Whether the application printed this line, and waiting for it.
    bool said(const std::string& line) const;
    bool waitForLine(const std::string& line, std::chrono::milliseconds limit = std::chrono::seconds(10)) const;

    std::string log() const;

private:
    std::optional<std::string> findLine(const std::string& prefix) const;

    std::filesystem::path output_;
    std::unique_ptr<ChildProcess> process_;
    unsigned long window_ = 0;
};

}  // namespace tolvex::test
