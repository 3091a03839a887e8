#include "SelfCheck/DebugSystem.hpp"

#include <QCoreApplication>

#include "Dictation/DictationChecks.hpp"

namespace tolvex {

DebugSystem DebugSystem::live(DictationChecks& checks, std::function<void()> activate) {
    return {
        .spacesCheck = [&checks] { checks.spacesCheck(); },
        .startCheck = [&checks](int cycles) { checks.startCheck(cycles); },
        .dictateFile = [&checks](const std::filesystem::path& file) { checks.dictate(file); },
        .activate = std::move(activate),
        .pause = DictationChecks::livePause,
        .terminate = [] { QCoreApplication::quit(); },
    };
}

bool runDictationCheck(const DebugEnvironment::Values& values, const DebugSystem& system) {
    if (const auto check = values.find("TOLVEX_CHECK_DICTATION"); check != values.end()) {
        const std::string& text = check->second;
        if (text.find("front") != std::string::npos) system.activate();
        system.pause(text == "1" ? 1 : 3);
        if (text.find("spaces") != std::string::npos)
            system.spacesCheck();
        else
            system.startCheck(text.find("twice") != std::string::npos ? 3 : 1);
        system.terminate();
        return true;
    }
    if (const auto file = values.find("TOLVEX_DICTATE_FILE"); file != values.end()) {
        system.dictateFile(std::filesystem::absolute(file->second));
        system.pause(1);
        system.terminate();
        return true;
    }
    return false;
}

}  // namespace tolvex
