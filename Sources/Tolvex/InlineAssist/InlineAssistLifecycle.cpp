// Stand-in: the helper's launch, stop, restart and end.
#include "InlineAssist/InlineAssistService.hpp"
#include "InlineAssist/WatcherProcess.hpp"

namespace tolvex {

void InlineAssistService::start() {}
void InlineAssistService::stop() {}
void InlineAssistService::restart() {}
void InlineAssistService::exited(const WatcherProcess*) {}

}  // namespace tolvex
