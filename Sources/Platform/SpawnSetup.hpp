#pragma once

#include <spawn.h>

#include <string>
#include <vector>

namespace tolvex::platform {

// The posix_spawn attribute objects, destroyed on every path out of a start.
struct SpawnSetup {
    posix_spawn_file_actions_t actions{};
    posix_spawnattr_t attributes{};
    SpawnSetup() {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
};

// The texts of `strings` followed by a null pointer, as posix_spawn takes its argv and envp; valid while
// `strings` is unchanged.
inline std::vector<char*> spawnPointers(std::vector<std::string>& strings) {
    std::vector<char*> result;
    for (auto& text : strings) result.push_back(text.data());
    result.push_back(nullptr);
    return result;
}

}  // namespace tolvex::platform
