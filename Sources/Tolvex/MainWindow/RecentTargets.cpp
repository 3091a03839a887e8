#include "MainWindow/RecentTargets.hpp"

#include <algorithm>

namespace tolvex {

std::vector<std::string> RecentTargets::remembered(const nlohmann::json* stored, const std::string& code) {
    std::vector<std::string> codes;
    const bool texts =
        stored && stored->is_array() &&
        std::all_of(stored->begin(), stored->end(), [](const nlohmann::json& item) { return item.is_string(); });
    if (texts) codes = stored->get<std::vector<std::string>>();
    std::erase(codes, code);
    codes.insert(codes.begin(), code);
    if (codes.size() > limit) codes.resize(limit);
    return codes;
}

}  // namespace tolvex
