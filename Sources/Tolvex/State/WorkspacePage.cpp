/*
 * Maps pages to their ids and icons and back, using the enum's value as the index into both
 * tables, so their order must follow the enum's.
 */
#include "State/WorkspacePage.hpp"

namespace tolvex::WorkspacePages {

namespace {

constexpr std::array<std::string_view, 6> ids{"translate",   "correct",  "dictation",
                                              "interpreter", "sessions", "history"};
// Two pages share "interp", so an icon does not identify its page.
constexpr std::array<std::string_view, 6> icons{"translate", "correct", "mic", "interp", "interp", "search"};

}  // namespace

// A value outside the enum makes at() throw std::out_of_range.
std::string_view rawValue(WorkspacePage page) { return ids.at(static_cast<std::size_t>(page)); }

std::optional<WorkspacePage> named(std::string_view name) {
    for (const WorkspacePage page : allCases)
        if (rawValue(page) == name) return page;
    return std::nullopt;
}

WorkspacePage stored(std::optional<std::string_view> name) {
    if (!name) return WorkspacePage::translate;
    if (*name == "grammar") return WorkspacePage::correct;
    return named(*name).value_or(WorkspacePage::translate);
}

std::string_view icon(WorkspacePage page) { return icons.at(static_cast<std::size_t>(page)); }

}  // namespace tolvex::WorkspacePages
