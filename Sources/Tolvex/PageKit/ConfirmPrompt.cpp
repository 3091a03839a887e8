/*
 * Puts a yes-or-no question before an action. The alert is filled at once but shown from a zero
 * timer, and ConfirmFlag raises it only when its value goes from false to true.
 */
#include "PageKit/ConfirmPrompt.hpp"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include "Kit/A/AAlert.hpp"

namespace tolvex {

namespace ConfirmPrompt {

void ask(const ConfirmTexts& texts, std::function<void(bool yes)> answer) {
    auto alert = std::make_shared<AAlert>();
    alert->messageText = texts.title;
    alert->informativeText = texts.text;
    alert->cancelTitle = texts.cancel;
    alert->buttons = {{texts.action, texts.destructive, true}, {texts.cancel, false, true}};
    QTimer::singleShot(0, qApp, [alert, answer = std::move(answer)] {
        // Looked up when the prompt appears, as the active window may have changed since ask() was
        // called.
        QWidget* window = QApplication::activeWindow();
        const bool sheet = window && window->isVisible() && window->windowType() != Qt::Tool;
        if (sheet) {
            alert->beginSheetModal(window, [answer](int response) { answer(response == AAlert::firstButtonReturn); });
            return;
        }
        answer(alert->runModal() == AAlert::firstButtonReturn);
    });
}

}  // namespace ConfirmPrompt

ConfirmFlag::ConfirmFlag(ConfirmTexts texts, std::function<void()> perform)
    : texts_(std::move(texts)), perform_(std::move(perform)) {}

void ConfirmFlag::set(bool value) {
    const bool rose = !*value_ && value;
    *value_ = value;
    if (!rose) return;
    // The flag may be gone before the answer comes: the weak pointer then skips the reset, while
    // the copied action still runs on a yes.
    ConfirmPrompt::ask(texts_, [slot = std::weak_ptr(value_), perform = perform_](bool yes) {
        if (const auto value = slot.lock()) *value = false;
        if (yes) perform();
    });
}

}  // namespace tolvex
