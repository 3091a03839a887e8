#pragma once

#include <functional>
#include <optional>
#include <string>

#include "TextEngine/GrammarSource.hpp"

namespace tolvex {

class AppState;

// The quick panel that translates or corrects a text. Stand-in: no panel.
class QuickHUDController {
public:
    explicit QuickHUDController(AppState& state);
    virtual ~QuickHUDController() = default;

    std::function<void()> onOpenMain = [] {};
    std::function<void()> onSettings = [] {};

    virtual void showTranslation(const std::string& text, const std::optional<std::string>& target);
    virtual void showGrammar(const GrammarSource& source);

protected:
    AppState& state_;
};

}  // namespace tolvex
