#pragma once

#include <QWidget>

#include <optional>
#include <string>

class QVBoxLayout;

namespace tolvex {

class AStrip;
class SettingsState;

// The warning of a page while the app's last settings write went wrong: the settings' words for it (settings not
// saved and tried again, or API keys kept in the keyring), whichever window or page made the write. It takes no room
// while there is nothing to say, and follows them in place.
class SaveProblemStrip : public QWidget {
    Q_OBJECT

public:
    explicit SaveProblemStrip(SettingsState& settings, QWidget* parent = nullptr);

    // The text on show; none while hidden.
    const std::optional<std::string>& shown() const { return shown_; }

Q_SIGNALS:
    // Shown, hidden or given other words.
    void changed();

private:
    void follow();

    SettingsState& settings_;
    QVBoxLayout* column_;
    AStrip* strip_ = nullptr;
    std::optional<std::string> shown_;
};

}  // namespace tolvex
