#pragma once

#include <string>
#include <vector>

namespace tolvex {

namespace RecentTargets {

// The most recent target languages kept in "recentTargets".
inline constexpr std::size_t limit = 4;

// `stored` ("recentTargets" as read) with `code` moved to the front, at most `limit` long.
std::vector<std::string> remembered(std::vector<std::string> stored, const std::string& code);

}  // namespace RecentTargets

}  // namespace tolvex
