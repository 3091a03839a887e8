#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Dictation/MicrophoneCapture.hpp"

namespace tolvex {

class AppState;

// The dictation: a hotkey starts and stops listening, and the recognised text is pasted where the user types.
// Stand-in: it never dictates and is never available.
class DictationService {
public:
    DictationService(AppState& state, std::shared_ptr<MicrophoneCapture> recorder);
    virtual ~DictationService() = default;

    // Set by the shell: whether the main window has the focus, inserting into it, opening the voice settings.
    std::function<bool()> mainWindowFocused = [] { return false; };
    std::function<void(const std::string& text)> insertIntoMainWindow = [](const std::string&) {};
    std::function<void()> openVoiceSettings = [] {};

    virtual bool isAvailable() const;
    // Starts or stops a dictation; `intoMainWindow` none decides from the focus.
    virtual void toggle(std::optional<bool> intoMainWindow);
    virtual void warmUp();
    // Whether nothing is being dictated and no error of one is shown.
    virtual bool isIdle() const;

protected:
    AppState& state_;
    const std::shared_ptr<MicrophoneCapture> recorder_;
};

}  // namespace tolvex
