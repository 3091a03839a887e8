#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace tolvex {

namespace RecentTargets {

// The most recent target languages kept in "recentTargets".
inline constexpr std::size_t limit = 4;

// `stored` ("recentTargets" as stored; anything but a list of texts counts as empty) with `code` moved to the
// front, at most `limit` long.
std::vector<std::string> remembered(const nlohmann::json* stored, const std::string& code);

}  // namespace RecentTargets

}  // namespace tolvex
