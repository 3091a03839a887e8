#include "Shell/SelfCheckEntry.hpp"

namespace tolvex {

std::optional<std::string> SelfCheckEntry::folder() { return std::nullopt; }

void SelfCheckEntry::start(AppShell&, const std::string&) {}

}  // namespace tolvex
