#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "Text/RawValue.hpp"

namespace tolvex {

// The main window's pages. A page's id is its name; its title key is "ws.page." and the id.
enum class WorkspacePage { translate, correct, dictation, interpreter, sessions, history };

namespace WorkspacePages {

inline constexpr std::array<WorkspacePage, 6> allCases{WorkspacePage::translate, WorkspacePage::correct,
                                                       WorkspacePage::dictation, WorkspacePage::interpreter,
                                                       WorkspacePage::sessions,  WorkspacePage::history};
// The pages the sidebar lists as items.
inline constexpr std::array<WorkspacePage, 4> tasks{WorkspacePage::translate, WorkspacePage::correct,
                                                    WorkspacePage::dictation, WorkspacePage::interpreter};

std::string_view rawValue(WorkspacePage page);
// Exact, case-sensitive ids; anything else is none.
std::optional<WorkspacePage> named(std::string_view name);
// The page a stored "mainWindowView" stands for: the old name "grammar" is the correct page, a page's id that
// page, anything else (none too) the translate page.
WorkspacePage stored(std::optional<std::string_view> name);
// The kit icon of a page.
std::string_view icon(WorkspacePage page);

}  // namespace WorkspacePages

// Here too, where a page printed to a stream finds its raw text (Text/RawValue.hpp).
using WorkspacePages::rawValue;

}  // namespace tolvex
