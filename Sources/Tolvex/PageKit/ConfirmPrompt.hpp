#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tolvex {

// The texts of a prompt before an action, already translated. A destructive action is drawn as one, and the prompt
// starts on its cancel button.
struct ConfirmTexts {
    std::string title;
    std::string text;
    std::string action;
    std::string cancel;
    bool destructive = true;
};

namespace ConfirmPrompt {

// Asks a turn later (never inside the change that raised it): over the active window when one is visible and is not
// a tool window, else application-modal. Yes is the action button; every other answer is no.
void ask(const ConfirmTexts& texts, std::function<void(bool yes)> answer);

}  // namespace ConfirmPrompt

// A page's flag that asks before its action: setting it to true raises the prompt (setting it while it is already
// true raises no second one); the answer clears it first, then a yes runs the action.
class ConfirmFlag {
public:
    ConfirmFlag(ConfirmTexts texts, std::function<void()> perform);

    bool value() const { return *value_; }
    void set(bool value);

private:
    ConfirmTexts texts_;
    std::function<void()> perform_;
    std::shared_ptr<bool> value_ = std::make_shared<bool>(false);
};

// The same for a value: holding one raises the prompt, and a yes runs the action with the value held when it rose.
template <class T>
class ConfirmItem {
public:
    ConfirmItem(ConfirmTexts texts, std::function<void(const T& value)> perform)
        : ConfirmItem([texts = std::move(texts)](const T&) { return texts; }, std::move(perform)) {}
    // The question's texts made for the value asked about, such as a name it gives.
    ConfirmItem(std::function<ConfirmTexts(const T& value)> texts, std::function<void(const T& value)> perform)
        : texts_(std::move(texts)), perform_(std::move(perform)) {}

    const std::optional<T>& value() const { return *value_; }
    void set(std::optional<T> value) {
        const bool rose = !*value_ && value;
        *value_ = std::move(value);
        if (!rose) return;
        ConfirmPrompt::ask(texts_(**value_),
                           [held = *value_, slot = std::weak_ptr(value_), perform = perform_](bool yes) {
                               if (const auto value = slot.lock()) value->reset();
                               if (yes) perform(*held);
                           });
    }

private:
    std::function<ConfirmTexts(const T& value)> texts_;
    std::function<void(const T& value)> perform_;
    std::shared_ptr<std::optional<T>> value_ = std::make_shared<std::optional<T>>();
};

}  // namespace tolvex
