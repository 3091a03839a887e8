#pragma once

#include <filesystem>
#include <vector>

namespace tolvex {

struct AppServices;

namespace FileManagerReveal {

// Shows `items` selected in the desktop's file manager, asked over the session bus without waiting, so that a file
// manager slow to answer never holds up the window; without a bus or a file manager, opens the folder `fallback`
// through the services instead.
void show(const AppServices& services, const std::vector<std::filesystem::path>& items,
          const std::filesystem::path& fallback);

}  // namespace FileManagerReveal
}  // namespace tolvex
