#pragma once

#include <chrono>

#include "Concurrency/MainCalls.hpp"
#include "SettingsWindow/SettingsCard.hpp"

namespace tolvex {

class DSButton;
class DSLabel;
class KitContext;
class PermissionsStatus;
class RecordsState;
class ServiceLinks;

// The card that restarts the inline assistant's key and field watcher, so that one started before a permission was
// granted picks it up. A press restarts it (when the app runs one), reads the permissions again and says
// "restarted" for 2.5 s after the first press of a run of presses. Main thread only.
class WatcherCard : public SettingsCard {
    Q_OBJECT

public:
    static constexpr auto restartedFor = std::chrono::milliseconds(2500);

    WatcherCard(const KitContext& ui, ServiceLinks& links, const RecordsState& records, PermissionsStatus& permissions,
                QWidget* parent = nullptr);

    DSButton* restartButton() const { return restart_; }
    bool restarted() const { return restarted_; }

private:
    void restart();
    void setRestarted(bool restarted);

    ServiceLinks& links_;
    const RecordsState& records_;
    PermissionsStatus& permissions_;
    DSButton* restart_;
    DSLabel* done_;
    bool restarted_ = false;
    MainCalls calls_;  // last: let go of first
};

}  // namespace tolvex
