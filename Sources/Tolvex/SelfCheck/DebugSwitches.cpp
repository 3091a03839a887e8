/*
 * Maps the environment's variables to the one check a run performs. A single table serves both
 * directions: chosen scans it from the top and stops at the first usable entry, while name indexes
 * it by the enum's value.
 */
#include "SelfCheck/DebugSwitches.hpp"

#include <QUrl>

#include <array>
#include <string>
#include <utility>

namespace tolvex {

namespace {

// In order of precedence: the first one present decides.
constexpr std::array<std::pair<DebugCheck, std::string_view>, 16> switchOrder{{
    {DebugCheck::outsoundPermission, "TOLVEX_CHECK_OUTSOUND"},
    {DebugCheck::tap, "TOLVEX_CHECK_TAP"},
    {DebugCheck::exception, "TOLVEX_CHECK_EXCEPTION"},
    {DebugCheck::measureDevices, "TOLVEX_MEASURE_DEVICES"},
    {DebugCheck::copy, "TOLVEX_CHECK_COPY"},
    {DebugCheck::demoScene, "TOLVEX_DEMO_SCENE"},
    {DebugCheck::assist, "TOLVEX_ASSIST_CHECK"},
    {DebugCheck::url, "TOLVEX_CHECK_URL"},
    {DebugCheck::download, "TOLVEX_CHECK_DOWNLOAD"},
    {DebugCheck::stall, "TOLVEX_CHECK_SESSIONS"},
    {DebugCheck::cpu, "TOLVEX_CHECK_CPU"},
    {DebugCheck::interpretFile, "TOLVEX_INTERPRET_FILE"},
    {DebugCheck::dictation, "TOLVEX_CHECK_DICTATION"},
    {DebugCheck::dictateFile, "TOLVEX_DICTATE_FILE"},
    {DebugCheck::welcome, "TOLVEX_SNAPSHOT_WELCOME"},
    {DebugCheck::settings, "TOLVEX_SNAPSHOT_SETTINGS"},
}};

// The scheme test is what demands an absolute URL: "example.com/a" parses as a relative path
// without a scheme and is refused.
bool isUrl(const std::string& text) {
    const QUrl url(QString::fromStdString(text), QUrl::StrictMode);
    return url.isValid() && !url.scheme().isEmpty();
}

}  // namespace

// Indexing works only while switchOrder lists the checks in the order DebugCheck declares them, so
// both must change together.
std::string_view DebugSwitches::name(DebugCheck check) { return switchOrder[static_cast<std::size_t>(check)].second; }

std::optional<DebugCheck> DebugSwitches::chosen(const DebugEnvironment::Values& values) {
    for (const auto& [check, key] : switchOrder) {
        const auto found = values.find(std::string(key));
        if (found == values.end()) continue;
        // A refused URL does not end the search: a later switch such as TOLVEX_CHECK_DOWNLOAD can
        // still be chosen.
        if (check == DebugCheck::url && !isUrl(found->second)) continue;
        return check;
    }
    return std::nullopt;
}

}  // namespace tolvex
