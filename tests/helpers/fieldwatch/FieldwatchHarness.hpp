#pragma once

// What fieldwatch's integration tests share: the program with its pipes and the test application.

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Process.hpp"
#include "Platform/ProcessInfo.hpp"
#include "Text/Base64.hpp"
#include "Text/Utf16.hpp"
#include "support/ChildProcess.hpp"
#include "support/DesktopFixture.hpp"
#include "support/DesktopUser.hpp"
#include "support/ProcessWatch.hpp"
#include "support/TestPaths.hpp"
#include "support/TextApp.hpp"

namespace tolvex::test {

using namespace std::chrono_literals;
using nlohmann::json;

// fieldwatch, started with pipes on its standard input and output, in the test's environment.
class FieldwatchProcess {
public:
    explicit FieldwatchProcess(std::vector<std::string> arguments = {"--include-parent"},
                               const std::map<std::string, std::string>& extraEnvironment = {},
                               const std::filesystem::path& program = helperDir() / "fieldwatch") {
        auto environment = platform::ProcessInfo::environment();
        for (const auto& [name, value] : extraEnvironment) environment[name] = value;
        process_ = platform::Process::launch({.executable = program,
                                              .arguments = std::move(arguments),
                                              .environment = environment,
                                              .input = platform::Process::Stream::pipe,
                                              .output = platform::Process::Stream::pipe,
                                              .error = platform::Process::Stream::null},
                                             &pipes_);
    }

    ~FieldwatchProcess() {
        if (process_->isRunning()) {
            process_->signal(SIGKILL);
            process_->waitUntilExit();
        }
    }

    FieldwatchProcess(const FieldwatchProcess&) = delete;
    FieldwatchProcess& operator=(const FieldwatchProcess&) = delete;

    pid_t pid() const { return process_->pid(); }

    void send(const std::string& line) { sendUnfinished(line + "\n"); }

    // Writes part of a line: fieldwatch has it only once the rest follows.
    void sendUnfinished(const std::string& text) {
        std::size_t written = 0;
        while (written < text.size()) {
            pollfd fd{pipes_.input.get(), POLLOUT, 0};
            poll(&fd, 1, 1000);
            const ssize_t count = write(pipes_.input.get(), text.data() + written, text.size() - written);
            if (count > 0)
                written += static_cast<std::size_t>(count);
            else if (count < 0 && errno != EAGAIN && errno != EINTR)
                return;
        }
    }

    void closeInput() { pipes_.input.reset(); }

    // The next line of output, when one comes within `limit`.
    std::optional<std::string> nextLine(std::chrono::milliseconds limit = 10s) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            if (const auto end = buffer_.find('\n'); end != std::string::npos) {
                std::string line = buffer_.substr(0, end);
                buffer_.erase(0, end + 1);
                lines_.push_back(line);
                return line;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 || !pipes_.output) return std::nullopt;
            pollfd fd{pipes_.output.get(), POLLIN, 0};
            if (poll(&fd, 1, static_cast<int>(left.count())) <= 0) continue;
            char chunk[65536];
            const ssize_t count = read(pipes_.output.get(), chunk, sizeof chunk);
            if (count > 0) buffer_.append(chunk, static_cast<std::size_t>(count));
            if (count == 0) pipes_.output.reset();
        }
    }

    // The next line that is an object matching `wanted`, skipping others.
    std::optional<json> next(const std::function<bool(const json&)>& wanted, std::chrono::milliseconds limit = 10s) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return std::nullopt;
            const auto line = nextLine(left);
            if (!line) return std::nullopt;
            const json object = json::parse(*line, nullptr, false);
            if (!object.is_discarded() && wanted(object)) return object;
        }
    }

    std::optional<json> nextOfType(const std::string& type, std::chrono::milliseconds limit = 10s) {
        return next([&](const json& object) { return object.value("type", "") == type; }, limit);
    }

    // The context that answers INSPECT with this id.
    std::optional<json> inspect(const std::string& id, std::chrono::milliseconds limit = 10s) {
        send("INSPECT:" + id);
        return next(
            [&](const json& object) {
                return object.value("type", "") == "context" && object.value("request", "") == id;
            },
            limit);
    }

    // Sends a command and waits until fieldwatch has read it: an INSPECT sent after it is answered.
    void command(const std::string& line) {
        send(line);
        const std::string id = "after-" + std::to_string(++commands_);
        EXPECT_TRUE(inspect(id)) << "no answer after " << line;
    }

    // Inspects until the answer satisfies `good` (applications publish their trees a moment after they
    // show their windows); the last answer otherwise.
    std::optional<json> inspectUntil(const std::function<bool(const json&)>& good,
                                     std::chrono::milliseconds limit = 10s) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        std::optional<json> answer;
        for (int attempt = 0; std::chrono::steady_clock::now() < deadline; ++attempt) {
            answer = inspect("until-" + std::to_string(attempt), limit);
            if (!answer || good(*answer)) return answer;
        }
        return answer;
    }

    // Everything read so far, for failure messages.
    std::string transcript() const {
        std::string text;
        for (const auto& line : lines_) text += line + "\n";
        return text;
    }

    // The exit status, once it has ended within `limit`.
    std::optional<int> exitStatus(std::chrono::milliseconds limit = 10s) {
        if (!waitFor([&] { return !process_->isRunning(); }, limit)) return std::nullopt;
        const auto end = process_->waitUntilExit();
        return end.reason == platform::Process::Reason::exit ? end.status : 128 + end.status;
    }

    bool running() const { return process_->isRunning(); }

private:
    std::shared_ptr<platform::Process> process_;
    platform::Process::Pipes pipes_;
    std::string buffer_;
    std::vector<std::string> lines_;
    int commands_ = 0;
};

// 250 distinct characters that no key of the US layout makes: 151 ideographs (from the `first`th of the CJK
// block on), 50 emoji of the emoticons block (from the `first`th on, cyclically) and the Greek letters of both cases.
inline std::string charactersOutsideTheLayout(int first = 0) {
    std::u16string characters;
    for (int i = 0; i < 151; ++i) characters += static_cast<char16_t>(0x4E00 + (first + i) % 20000);
    for (int i = 0; i < 50; ++i) characters += {char16_t{0xD83D}, static_cast<char16_t>(0xDE00 + (first + i) % 80)};
    for (char16_t c = u'α'; c <= u'ω'; ++c) characters += c;  // with the final ς
    for (char16_t c = u'Α'; c <= u'Ω'; ++c) {
        if (c != 0x03A2) characters += c;  // unassigned
    }
    return text::fromUtf16(characters);
}

}  // namespace tolvex::test
