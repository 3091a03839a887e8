#pragma once

#include <optional>
#include <stop_token>
#include <string>

namespace tolvex {

class Translator;

namespace ConnectionCheck {

// Whether the provider's model client (the main provider's without one) answers at its configured address with its
// configured key. Blocking, for a worker; every failure is false.
bool ask(Translator& translator, const std::optional<std::string>& provider, std::stop_token stop = {});

}  // namespace ConnectionCheck
}  // namespace tolvex
