#pragma once

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Localization/Localizer.hpp"

namespace tolvex {

// The one error of model, server, download, recording and session work. It carries either a text
// key ("err." or "net.") with named parameters, put into words only when shown so that the words
// follow the interface language of that moment, or a ready text.
class ModelError : public std::exception {
public:
    // A ready text: no key, no parameters.
    explicit ModelError(std::string text, bool transient = false);

    // A text key with its parameters; the ready text is empty.
    static ModelError keyed(std::string key, TextParams params = {}, bool transient = false);

    const std::optional<std::string>& key() const { return key_; }
    const TextParams& params() const { return params_; }
    const std::string& text() const { return text_; }

    // Whether the failure may pass when the same work is tried again; the creator decides.
    bool transient() const { return transient_; }
    void setTransient(bool transient) { transient_ = transient; }

    // The text to show: the ready text, or the key's text through the installed localizer
    // (InstalledLocalizer), then the built-in English texts, then the key itself.
    std::string message() const;

    // message() as it read the first time what() was asked of this error or a copy of it.
    const char* what() const noexcept override;

private:
    struct WhatCache;

    ModelError(std::optional<std::string> key, TextParams params, std::string text, bool transient);

    std::optional<std::string> key_;
    TextParams params_;
    std::string text_;
    bool transient_ = false;
    std::shared_ptr<WhatCache> what_;
};

namespace ModelErrors {

// The built-in English texts of the "err." keys.
const UITextTable& english();

// The words for a key and its parameters: through `localizer` when it knows the key in its
// language or in English; otherwise the built-in English text; otherwise the key itself.
std::string text(std::string_view key, const TextParams& params, const std::optional<Localizer>& localizer);

}  // namespace ModelErrors

}  // namespace tolvex
