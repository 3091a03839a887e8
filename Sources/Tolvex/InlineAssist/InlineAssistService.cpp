#include "InlineAssist/InlineAssistService.hpp"

namespace tolvex {

InlineAssistService::InlineAssistService(AppState& state) : state_(state) {}

bool InlineAssistService::isRunning() const { return false; }

bool InlineAssistService::requestOnDemand(const std::string&) { return false; }

void InlineAssistService::start() {}

void InlineAssistService::stop() {}

void InlineAssistService::syncAutomatic() {}

}  // namespace tolvex
