#pragma once

#include <functional>
#include <string>

class QWidget;

namespace tolvex {

class Localizer;

// The delete controls of an installed local model, confirmed in place. Not confirming: one "voice.delete" button
// with the trash symbol (danger, small, anchor "model:delete") that calls `ask`. Confirming: `question` (12, muted,
// at its full width), "common.cancel" (ghost, anchor "model:keep") that calls `dismiss`, and "voice.delete"
// (destructive, anchor "model:remove") that calls `confirm`. The buttons keep their natural size.
struct ModelDeleteControls {
    bool confirming = false;
    std::string question;  // in the interface language
    std::function<void()> ask, dismiss, confirm;

    QWidget* make(const Localizer& t) const;
};

}  // namespace tolvex
