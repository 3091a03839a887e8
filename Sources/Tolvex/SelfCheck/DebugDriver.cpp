#include "SelfCheck/DebugDriver.hpp"

#include "SelfCheck/AudioChecks.hpp"
#include "SelfCheck/CopyCheck.hpp"
#include "SelfCheck/DebugFacts.hpp"
#include "SelfCheck/DebugSwitches.hpp"
#include "SelfCheck/DebugSystem.hpp"
#include "SelfCheck/ExceptionCheck.hpp"
#include "SelfCheck/NetworkChecks.hpp"

namespace tolvex {

namespace {

bool contains(const std::string& text, const char* word) { return text.find(word) != std::string::npos; }

}  // namespace

void runDebugMode(const std::string& folder, const DebugSystem& system, const DebugFacts& facts) {
    const auto values = system.environment();
    system.print(facts.archLine());
    system.print(facts.layoutLine());
    if (const auto theme = values.find("TOLVEX_SNAPSHOT_THEME"); theme != values.end())
        system.setAppearance(theme->second == "light" ? Appearance::light : Appearance::dark);
    const auto check = DebugSwitches::chosen(values);
    if (!check) {
        system.snapshotSet(folder);
        return;
    }
    const std::string& value = values.at(std::string(DebugSwitches::name(*check)));
    switch (*check) {
        case DebugCheck::outsoundPermission:
            AudioChecks::probePermission(system);
            return;
        case DebugCheck::tap:
            AudioChecks::tap(value, system);
            return;
        case DebugCheck::exception:
            ExceptionCheck::run(value, system);
            return;
        case DebugCheck::measureDevices:
            system.deviceCheck(value);
            return;
        case DebugCheck::copy:
            CopyCheck::run(system);
            return;
        case DebugCheck::url:
            NetworkChecks::url(value, system);
            return;
        case DebugCheck::download:
            system.downloadCheck(value);
            return;
        case DebugCheck::stall:
            system.stallCheck(folder);
            return;
        case DebugCheck::cpu:
            system.cpuCheck(value, folder);
            return;
        case DebugCheck::interpretFile:
            runInterpreterCheck(values, system);
            return;
        case DebugCheck::dictation:
            if (contains(value, "main")) system.showMainWindow({});
            if (contains(value, "settings")) system.showSettings();
            runDictationCheck(values, system);
            return;
        case DebugCheck::dictateFile:
            system.setInitialText("");
            system.showMainWindow({});
            runDictationCheck(values, system);
            return;
        case DebugCheck::welcome:
            system.welcomeSnapshots(folder, value);
            return;
        case DebugCheck::settings:
            system.settingsSnapshots(folder);
            return;
        case DebugCheck::demoScene:
            system.demoScene(values, value);
            return;
        case DebugCheck::assist:
            system.assistCheck(folder);
            return;
    }
}

}  // namespace tolvex
