#pragma once

#include "Kit/A/AButton.hpp"

namespace tolvex {

class InterfaceState;
class TranslationSession;

// The Stop of a page or panel whose job can hang on a slow provider: shown only while `session` runs, it ends the
// job at once. What was typed stays, and the session is ready for the next run.
class JobStopButton : public AButton {
    Q_OBJECT

public:
    JobStopButton(const InterfaceState& ui, TranslationSession& session, AButtonStyle::Size size,
                  QWidget* parent = nullptr);

private:
    void follow();

    TranslationSession& session_;
};

}  // namespace tolvex
