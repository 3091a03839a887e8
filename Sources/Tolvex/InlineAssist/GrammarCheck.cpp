// Stand-in.
#include "InlineAssist/InlineAssistService.hpp"

namespace tolvex {

void InlineAssistService::scheduleGrammar(const WatcherContext&) {}
void InlineAssistService::runGrammar(const WatcherContext&, const TextFragment&) {}
void InlineAssistService::showCard(const std::string&, const std::string&, const CaretRect&) {}
void InlineAssistService::hideCard() {}
void InlineAssistService::hideIndicator() {}
bool InlineAssistService::fixStillFits(const GrammarIssue&, const WatcherContext&) const { return false; }
void InlineAssistService::onFixContext(const WatcherContext&) {}
void InlineAssistService::typeFix(const GrammarIssue&) {}
void InlineAssistService::pasteFix(const GrammarIssue&) {}
void InlineAssistService::applyFix(std::optional<int>) {}

}  // namespace tolvex
