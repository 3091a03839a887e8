#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>

class QWidget;

namespace tolvex {

class AppState;

// The welcome window of the first start. Stand-in: no window; whether it is due is real.
class WelcomeWindowController {
public:
    enum class Mode { local, online, hybrid };
    enum class Step { mode, languages, models, finish };

    explicit WelcomeWindowController(AppState& state);
    virtual ~WelcomeWindowController() = default;

    virtual QWidget* window() const;
    // Set by the shell: told the setting keys the welcome flow changed.
    std::function<void(const std::set<std::string>& keys)> onClosed = [](const std::set<std::string>&) {};

    // True unless the setting "welcomeDone" is the boolean true.
    bool isDue() const;
    virtual void show(std::optional<Mode> mode, Step step, bool firstStepToo);

protected:
    AppState& state_;
};

}  // namespace tolvex
