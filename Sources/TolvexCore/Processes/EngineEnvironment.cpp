#include "Processes/EngineEnvironment.hpp"

#include <algorithm>

namespace tolvex::EngineEnvironment {
namespace {

bool isKept(std::string_view name) {
    return name.starts_with("LC_") || std::find(kept.begin(), kept.end(), name) != kept.end();
}

}  // namespace

std::vector<std::string_view> helperOwn(std::string_view helper) {
    if (helper == "fieldwatch")
        return {"TOLVEX_DEBUG",      "DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "DBUS_SESSION_BUS_ADDRESS",
                "AT_SPI_BUS_ADDRESS"};
    if (helper == "outsound") return {"PULSE_SERVER"};
    return {};
}

Environment of(const Environment& environment) {
    Environment result;
    for (const auto& [name, value] : environment) {
        if (isKept(name)) result.emplace(name, value);
    }
    return result;
}

Environment forHelper(std::string_view helper, const Environment& environment, bool customerBuild) {
    auto further = helperOwn(helper);
    further.push_back(bundleIdentifier);
    Environment result;
    for (const auto& [name, value] : environment) {
        if (isKept(name) || std::find(further.begin(), further.end(), name) != further.end())
            result.emplace(name, value);
    }
    if (helper == "fieldwatch" && customerBuild) {
        if (auto debug = result.find("TOLVEX_DEBUG"); debug != result.end()) debug->second = watcherErrorsOnly;
    }
    return result;
}

}  // namespace tolvex::EngineEnvironment
