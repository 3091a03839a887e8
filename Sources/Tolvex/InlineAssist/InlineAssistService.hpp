#pragma once

#include <functional>
#include <string>

namespace tolvex {

class AppState;

// The inline assistant that watches the focused field through fieldwatch. Stand-in: it never runs.
class InlineAssistService {
public:
    explicit InlineAssistService(AppState& state);
    virtual ~InlineAssistService() = default;

    // Set by the shell: the assistant stays quiet while the first answers true; the second is told when the helper
    // lacks a permission.
    std::function<bool()> ownEditorFocused = [] { return false; };
    std::function<void()> onPermissionNeeded = [] {};

    virtual bool isRunning() const;
    // "proofread" or "complete"; whether the request went out.
    virtual bool requestOnDemand(const std::string& kind);
    virtual void start();
    virtual void stop();
    virtual void syncAutomatic();

protected:
    AppState& state_;
};

}  // namespace tolvex
