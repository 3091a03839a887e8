#pragma once

#include <filesystem>
#include <string>

#include "State/AppEnvironment.hpp"

namespace tolvex::bench {

// An app state's surroundings on temporary files under `dir`: no keyring, no background work, nothing opened.
inline AppEnvironment appEnvironment(const std::filesystem::path& dir) {
    AppEnvironment environment;
    environment.support = dir / "support";
    environment.models = dir / "models";
    environment.deviceSpeeds = dir / "device-speed.json";
    environment.sessions = dir / "sessions";
    environment.keychain = false;
    environment.shared = SharedData(SharedData::resourceFile());
    environment.backgroundWork = false;
    environment.services.open = [](const std::string&) { return false; };
    return environment;
}

}  // namespace tolvex::bench
