/*
 * Hands the provider and the stop token unchanged to the translator and returns its verdict.
 */
#include "Tray/ConnectionCheck.hpp"

#include "TextEngine/Translation/Translator.hpp"

namespace tolvex {

bool ConnectionCheck::ask(Translator& translator, const std::optional<std::string>& provider, std::stop_token stop) {
    return translator.checkConnection(provider, stop);
}

}  // namespace tolvex
