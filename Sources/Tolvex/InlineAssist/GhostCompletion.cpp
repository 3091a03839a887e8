// Stand-in.
#include "InlineAssist/InlineAssistService.hpp"

namespace tolvex {

void InlineAssistService::onContext(const WatcherContext&) {}
void InlineAssistService::runCompletion(const WatcherContext&) {}
bool InlineAssistService::isCurrent(const WatcherContext&) const { return false; }
void InlineAssistService::showSuggestion(const GhostSuggestion&, const WatcherContext&) {}
void InlineAssistService::acceptGhost() {}

}  // namespace tolvex
