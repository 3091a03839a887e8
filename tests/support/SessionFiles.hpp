#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "Storage/Sessions.hpp"
#include "Text/InternetDate.hpp"

namespace tolvex::test {

// `count` small session files written straight into `folder`: "s0" at `newest`, each next one `step` further back,
// titled "Session N", English into Russian.
inline void writeSessionFiles(const std::filesystem::path& folder, int count,
                              std::chrono::system_clock::time_point newest, std::chrono::seconds step) {
    std::filesystem::create_directories(folder);
    for (int i = 0; i < count; ++i) {
        InterpreterSession session;
        session.id = "s" + std::to_string(i);
        session.title = "Session " + std::to_string(i);
        session.createdAt = session.updatedAt = InternetDate::format(newest - i * step, true);
        session.sourceLang = "en";
        session.targetLang = "ru";
        std::ofstream(folder / (session.id + ".json")) << toJson(session).dump();
    }
}

}  // namespace tolvex::test
