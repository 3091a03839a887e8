// Stand-in.
#include "InlineAssist/InlineAssistService.hpp"

namespace tolvex {

void InlineAssistService::onDemandContext(const WatcherContext&) {}
void InlineAssistService::proofreadOnDemand(const WatcherContext&) {}
void InlineAssistService::completeOnDemand(const WatcherContext&) {}
void InlineAssistService::copySelectionFor(const WatcherContext&, const CaretRect&) {}
void InlineAssistService::showModelError(const CaretRect&, bool) {}
void InlineAssistService::copiedCheckAnswered() {}
CaretRect InlineAssistService::atPointer() { return {}; }

}  // namespace tolvex
