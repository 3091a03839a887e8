#include "support/ChildProcess.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "Platform/SpawnSetup.hpp"

extern char** environ;

namespace tolvex::test {
namespace {

// The test's environment with `overrides` replacing or adding variables, as "NAME=value" strings.
std::vector<std::string> childEnvironment(const std::map<std::string, std::string>& overrides) {
    std::vector<std::string> result;
    for (char** entry = environ; *entry; ++entry) {
        const std::string variable = *entry;
        if (!overrides.contains(variable.substr(0, variable.find('=')))) result.push_back(variable);
    }
    for (const auto& [name, value] : overrides) result.push_back(name + "=" + value);
    return result;
}

int decodeStatus(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status); }

}  // namespace

ChildProcess::ChildProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments)
    : ChildProcess(program, arguments, Options{}) {}

ChildProcess::ChildProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                           const Options& options) {
    platform::SpawnSetup setup;
    const std::string output = options.output.empty() ? "/dev/null" : options.output.string();
    posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&setup.actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&setup.actions, STDOUT_FILENO, STDERR_FILENO);
    // A group of its own, so stop() reaches anything the program starts in turn.
    posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&setup.attributes, 0);

    std::vector<std::string> argv{program.string()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<std::string> envp = childEnvironment(options.environment);
    auto argvPointers = platform::spawnPointers(argv);
    auto envpPointers = platform::spawnPointers(envp);

    const int error = posix_spawnp(&pid_, argv.front().c_str(), &setup.actions, &setup.attributes, argvPointers.data(),
                                   envpPointers.data());
    if (error != 0) {
        pid_ = -1;
        throw std::system_error(error, std::generic_category(), "cannot start " + program.string());
    }
}

ChildProcess::~ChildProcess() { stop(); }

bool ChildProcess::running() {
    if (status_) return false;
    // WNOWAIT leaves the child unreaped, so its process group id cannot be reused before stop().
    siginfo_t info{};
    while (waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
        if (errno != EINTR) return false;
    }
    return info.si_pid == 0;
}

int ChildProcess::wait() {
    if (!status_) {
        siginfo_t info{};
        while (waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
        }
        stop();
    }
    return *status_;
}

void ChildProcess::stop() {
    if (pid_ <= 0 || status_) return;
    kill(-pid_, SIGKILL);
    reap();
}

void ChildProcess::reap() {
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0) {
        if (errno != EINTR) {
            status_ = -1;  // not our child any more: nothing left to reap
            return;
        }
    }
    status_ = decodeStatus(status);
}

}  // namespace tolvex::test
