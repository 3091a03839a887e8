#include "Processes/ServerReaper.hpp"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <set>
#include <sstream>
#include <string_view>
#include <utility>

#include "Platform/Pidfd.hpp"
#include "Platform/ProcessTable.hpp"
#include "Platform/UniqueFd.hpp"
#include "Processes/EngineEnvironment.hpp"
#include "Processes/ServerEnd.hpp"
#include "Text/LossyUtf8.hpp"

namespace tolvex::ServerReaper {

namespace {

namespace ProcessTable = platform::ProcessTable;

constexpr std::size_t maxRead = 1 << 20;
constexpr std::chrono::seconds killDelay{5};

struct Leftover {
    pid_t pid = 0;
    platform::UniqueFd pidfd;
};

// Process 1 and every ancestor of this process that runs another program than this one.
std::set<pid_t> adoptingParents() {
    const std::string self = ProcessTable::executablePath(getpid());
    std::set<pid_t> parents{1};
    for (pid_t pid = getppid(); pid > 1;) {
        if (self.empty() || ProcessTable::executablePath(pid) != self) parents.insert(pid);
        const auto stat = ProcessTable::stat(pid);
        if (!stat || stat->parent == pid) break;
        pid = stat->parent;
    }
    return parents;
}

// The real user id from /proc/<pid>/status.
std::optional<uid_t> realUid(pid_t pid) {
    const auto status = ProcessTable::read("/proc/" + std::to_string(pid) + "/status", 16384);
    if (!status) return std::nullopt;
    std::istringstream lines(*status);
    for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with("Uid:")) continue;
        std::istringstream fields(line.substr(4));
        long uid = -1;
        if (fields >> uid) return static_cast<uid_t>(uid);
    }
    return std::nullopt;
}

std::string environmentOf(pid_t pid) {
    return ProcessTable::read("/proc/" + std::to_string(pid) + "/environ", maxRead).value_or("");
}

bool carriesMarker(std::string_view environment) {
    const std::string_view name = EngineEnvironment::serverMarker;
    while (!environment.empty()) {
        const auto end = std::min(environment.find('\0'), environment.size());
        const auto entry = environment.substr(0, end);
        if (entry.size() == name.size() + 2 && entry.starts_with(name) && entry.ends_with("=1")) return true;
        environment.remove_prefix(std::min(end + 1, environment.size()));
    }
    return false;
}

std::string spaced(std::string bytes) {
    std::replace(bytes.begin(), bytes.end(), '\0', ' ');
    return lossyUtf8(bytes);
}

bool namesServer(const std::string& text, const std::string& folderMarker) {
    const bool server =
        text.find("llama-server") != std::string::npos || text.find("whisper-server") != std::string::npos;
    return server && text.find(folderMarker) != std::string::npos;
}

std::vector<Leftover> leftovers(const std::filesystem::path& modelsDir) {
    const std::string folderMarker = modelsDir.string() + "/";
    const auto parents = adoptingParents();
    const uid_t uid = getuid();
    std::vector<Leftover> found;
    for (const pid_t pid : ProcessTable::allPids()) {
        if (pid <= 1 || pid == getpid()) continue;
        // The handle first: whatever is read below belongs to the process it signals.
        platform::UniqueFd pidfd(platform::Pidfd::open(pid));
        if (!pidfd) continue;
        const auto stat = ProcessTable::stat(pid);
        if (!stat || !parents.contains(stat->parent) || realUid(pid) != uid) continue;
        const std::string environment = environmentOf(pid);
        if (stat->parent != 1 && !carriesMarker(environment)) continue;
        const std::string text = spaced(ProcessTable::commandLine(pid, maxRead)) + " " + spaced(environment);
        if (namesServer(text, folderMarker)) found.push_back({pid, std::move(pidfd)});
    }
    return found;
}

}  // namespace

std::vector<pid_t> orphans(const std::filesystem::path& modelsDir) {
    std::vector<pid_t> pids;
    for (const auto& leftover : leftovers(modelsDir)) pids.push_back(leftover.pid);
    return pids;
}

int reap(const std::filesystem::path& modelsDir) {
    auto found = leftovers(modelsDir);
    for (const auto& leftover : found) {
        ServerEnd::killIfStillThere(leftover.pid, killDelay);
        platform::Pidfd::sendSignal(leftover.pidfd.get(), SIGTERM);
    }
    return static_cast<int>(found.size());
}

}  // namespace tolvex::ServerReaper
