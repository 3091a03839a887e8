#pragma once

#include <iosfwd>

#include "LanguageModels/LocalLlmClient.hpp"

namespace tolvex {

// A readable form of the local model's answer, for test failures (apart from LocalLlmClient.hpp, which is at its
// length).
std::ostream& operator<<(std::ostream& out, const LocalLlmClient::Answer& answer);

}  // namespace tolvex
