/*
 * Erases every copy of the code before inserting it in front, so a repeat pushes no other out.
 */
#include "MainWindow/RecentTargets.hpp"

#include <algorithm>

namespace tolvex {

std::vector<std::string> RecentTargets::remembered(std::vector<std::string> stored, const std::string& code) {
    std::erase(stored, code);
    stored.insert(stored.begin(), code);
    if (stored.size() > limit) stored.resize(limit);
    return stored;
}

}  // namespace tolvex
