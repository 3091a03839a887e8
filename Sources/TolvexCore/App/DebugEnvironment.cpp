#include "App/DebugEnvironment.hpp"

#include <algorithm>
#include <cstdlib>
#include <mutex>

#include "Platform/ProcessInfo.hpp"
#include "Text/Graphemes.hpp"

namespace tolvex::DebugEnvironment {

namespace {

constexpr std::string_view prefix = "TOLVEX_";
constexpr std::size_t loggedCharacters = 80;

std::mutex lock;
std::optional<Values> current;  // guarded by lock

// Caller holds lock.
Values& snapshot() {
    if (!current) current = platform::ProcessInfo::environment();
    return *current;
}

bool kept(std::string_view name) {
    return std::find(keptForCustomers.begin(), keptForCustomers.end(), name) != keptForCustomers.end();
}

}  // namespace

Values values() {
    std::lock_guard guard(lock);
    return snapshot();
}

std::optional<std::string> value(std::string_view name) {
    std::lock_guard guard(lock);
    const Values& all = snapshot();
    auto found = all.find(std::string(name));
    if (found == all.end()) return std::nullopt;
    return found->second;
}

std::vector<std::string> removed(const Values& from, bool customerBuild) {
    std::vector<std::string> names;
    if (!customerBuild) return names;
    // The map is ordered by name, byte by byte, so the list comes out sorted.
    for (const auto& [name, ignored] : from) {
        if (name.starts_with(prefix) && !kept(name)) names.push_back(name);
    }
    return names;
}

void clearForCustomers(bool customerBuild) {
    const auto names = removed(platform::ProcessInfo::environment(), customerBuild);
    for (const auto& name : names) unsetenv(name.c_str());
    if (names.empty()) return;
    std::lock_guard guard(lock);
    Values& all = snapshot();
    for (const auto& name : names) all.erase(name);
}

std::string logged(std::string_view text, bool customerBuild) {
    if (customerBuild) return std::to_string(text::graphemeCount(text)) + " characters";
    return text::graphemePrefix(text, loggedCharacters);
}

bool logsActivity(bool customerBuild) { return !customerBuild; }

void resetSnapshotForTesting() {
    std::lock_guard guard(lock);
    current.reset();
}

}  // namespace tolvex::DebugEnvironment
