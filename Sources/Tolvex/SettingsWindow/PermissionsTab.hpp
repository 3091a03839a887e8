#pragma once

#include <QWidget>

#include <functional>
#include <optional>
#include <string>

#include "Kit/Style/DynColor.hpp"

class QVBoxLayout;

namespace tolvex {

class KitContext;
class PermissionsStatus;
class RecordsState;
class ServiceLinks;
class WatcherCard;

// The permissions tab: a header that sums the permissions up, a row for each of the four with its badge, and the
// card that restarts the field watcher. Only accessibility has something to grant here: its button asks the
// desktop, then reads the states again; the computer sound has its check, which plays a short tone. The rows
// follow the permission record. Main thread only.
class PermissionsTab : public QWidget {
    Q_OBJECT

public:
    // What the header says and in which colour.
    struct Summary {
        std::string title;  // text keys
        std::string description;
        std::string symbol;
        DynColor colour;
    };
    static Summary summary(const PermissionsStatus& permissions);

    // `requestTrust` asks the desktop to switch accessibility on.
    PermissionsTab(const KitContext& ui, ServiceLinks& links, const RecordsState& records,
                   PermissionsStatus& permissions, std::function<void()> requestTrust, QWidget* parent = nullptr);

    WatcherCard* watcherCard() const { return watcher_; }

private:
    void rebuild();
    QWidget* header() const;
    // One permission: its title and badge with the controls at the end of the line, the explanation, the note.
    QWidget* row(const std::string& title, const std::string& explanation, std::optional<bool> state, QWidget* control,
                 std::optional<std::string> note) const;
    QWidget* trustButton() const;
    QWidget* checkButton() const;

    const KitContext& ui_;
    PermissionsStatus& permissions_;
    std::function<void()> requestTrust_;
    QVBoxLayout* body_;
    WatcherCard* watcher_;
    bool rebuildDue_ = false;
};

}  // namespace tolvex
