/*
 * Starts the test application with its output going to a log of its own, then learns everything
 * about it from that log. The constructor waits for the "ready " line and takes the window number
 * from it. The readers go through the whole log again on each call, so they show what has been
 * written so far, and the waiting methods repeat them through waitFor until they hold or the limit
 * passes.
 */
#include "support/TextApp.hpp"

#include <map>
#include <sstream>
#include <stdexcept>

#include "Platform/ProcessInfo.hpp"
#include "Text/Base64.hpp"
#include "support/ProcessWatch.hpp"
#include "support/TestPaths.hpp"

namespace tolvex::test {

namespace {

// Counts up within this process, so that two applications on one desktop folder write to different
// logs.
int nextNumber() {
    static int count = 0;
    return ++count;
}

}  // namespace

std::filesystem::path TextApp::program() {
    return platform::ProcessInfo::executableFolder().value_or(".") / "tolvex_test_textapp";
}

TextApp::TextApp(const DesktopFixture& desktop, const std::vector<std::string>& arguments, bool accessibilityAlwaysOn)
    : output_(desktop.folder() / ("textapp-" + std::to_string(nextNumber()) + ".log")) {
    std::map<std::string, std::string> environment{{"QT_QPA_PLATFORM", "xcb"}};
    if (accessibilityAlwaysOn) environment["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1";
    process_ = std::make_unique<ChildProcess>(program(), arguments,
                                              ChildProcess::Options{.environment = environment, .output = output_});
    // The end of the process also ends the wait, so a crash at the start is reported without
    // sitting out the ten seconds; the line is therefore looked for again below.
    const bool ready =
        waitFor([&] { return findLine("ready ").has_value() || !process_->running(); }, std::chrono::seconds(10));
    if (!ready || !findLine("ready ")) throw std::runtime_error("the test application did not start\n" + log());
    // Skips the six characters of "ready ": "ready 4194311" gives 4194311.
    window_ = std::stoul(findLine("ready ")->substr(6));
}

std::optional<TextApp::Field> TextApp::field(const std::string& name) const {
    std::optional<Field> result;
    std::istringstream lines(log());
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string kind, field, encoded;
        Field state;
        if (!(words >> kind >> field >> state.cursor >> state.selectionStart >> state.selectionLength) ||
            kind != "state" || field != name) {
            continue;
        }
        // Read apart from the numbers, so that a state line without a fifth word still counts.
        words >> encoded;
        state.text = text::decodeBase64(encoded).value_or(std::string());
        // No early return: a later line for the same field replaces this one.
        result = state;
    }
    return result;
}

bool TextApp::waitForText(const std::string& name, const std::string& text, std::chrono::milliseconds limit) const {
    return waitFor(
        [&] {
            const auto state = field(name);
            return state && state->text == text;
        },
        limit);
}

std::vector<std::chrono::steady_clock::time_point> TextApp::stamps(const std::string& what) const {
    std::vector<std::chrono::steady_clock::time_point> moments;
    std::istringstream lines(log());
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind(what + ' ', 0) != 0) continue;
        std::istringstream number(line.substr(what.size() + 1));
        long long nanoseconds = 0;
        if (number >> nanoseconds) moments.emplace_back(std::chrono::nanoseconds(nanoseconds));
    }
    return moments;
}

bool TextApp::said(const std::string& line) const {
    std::istringstream lines(log());
    std::string each;
    while (std::getline(lines, each)) {
        if (each == line) return true;
    }
    return false;
}

bool TextApp::waitForLine(const std::string& line, std::chrono::milliseconds limit) const {
    return waitFor([&] { return said(line); }, limit);
}

std::string TextApp::log() const { return readFile(output_); }

std::optional<std::string> TextApp::findLine(const std::string& prefix) const {
    std::istringstream lines(log());
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind(prefix, 0) == 0) return line;
    }
    return std::nullopt;
}

}  // namespace tolvex::test
