#pragma once

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tolvex::test {

// A program a test starts, in a process group of its own. Destroying it kills the whole group and
// reaps the child, so a failing test leaves nothing running behind it.
class ChildProcess {
public:
    struct Options {
        std::map<std::string, std::string> environment{};  // set on top of the test's own environment
        std::filesystem::path output{};                    // receives stdout and stderr; /dev/null when empty
    };

    // A program without a slash is looked up on PATH. Throws std::system_error when it cannot start.
    ChildProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                 const Options& options);
    ChildProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }

    // False once the child has exited.
    bool running();

    // Waits for the child to exit, then clears out its group. Returns the exit status, or
    // 128 + the number of the signal that ended it.
    int wait();

    // Kills the whole group and reaps the child; does nothing more once it was reaped.
    void stop();

private:
    void reap();

    pid_t pid_ = -1;
    std::optional<int> status_;
};

}  // namespace tolvex::test
