#pragma once

#include <chrono>

#include "Concurrency/MainCalls.hpp"
#include "SettingsWindow/SettingsCard.hpp"

namespace tolvex {

class AppState;
class DSButton;
class DSLabel;
class PermissionsStatus;

// The card that restarts the inline assistant's key and field watcher, so that one started before a permission was
// granted picks it up. A press restarts it (when the app runs one), reads the permissions again and says
// "restarted" for 2.5 s after the first press of a run of presses. Main thread only.
class WatcherCard : public SettingsCard {
    Q_OBJECT

public:
    static constexpr auto restartedFor = std::chrono::milliseconds(2500);

    WatcherCard(AppState& state, PermissionsStatus& permissions, QWidget* parent = nullptr);

    DSButton* restartButton() const { return restart_; }
    bool restarted() const { return restarted_; }

private:
    void restart();
    void setRestarted(bool restarted);

    AppState& state_;
    PermissionsStatus& permissions_;
    DSButton* restart_;
    DSLabel* done_;
    bool restarted_ = false;
    MainCalls calls_;  // last: let go of first
};

}  // namespace tolvex
