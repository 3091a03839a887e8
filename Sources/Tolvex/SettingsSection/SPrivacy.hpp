#pragma once

#include <cstdint>

#include "PageKit/ConfirmPrompt.hpp"
#include "SettingsSection/SPage.hpp"

namespace tolvex {

class RecordsState;
class WorkspaceRoute;

// The privacy section: the way to the privacy policy, what the history keeps and for how long, the way to the
// interpreter's saved sessions, and clearing the whole history after a confirmation. The switches and the days go
// through the draft, which saves them at once; clearing acts on the history store itself, and when its file cannot
// be removed the history stays as it was and the page says so.
class SPrivacy : public SPage {
    Q_OBJECT

public:
    SPrivacy(InterfaceState& ui, RecordsState& records, WorkspaceRoute& workspace, SettingsDraft& draft,
             OpenSubpage open, QWidget* parent = nullptr);

    // The days the history keeps as the draft holds them: a number rounded and held to 1 ... 365, else 30.
    static std::int64_t days(const SettingsDraft& draft);
    // The choices of the days kept.
    static constexpr std::int64_t dayChoices[] = {7, 30, 90, 365};

    // Whether the page says that the last clearing could not change the history file.
    bool showsNotChanged() const { return notChanged_; }

protected:
    void build(QVBoxLayout* column) override;

private:
    QWidget* historyRows() const;
    QWidget* clearRow();
    // Empties the history and removes its file; when the file stays, the history does too and the page says so.
    void clearHistory();

    RecordsState& records_;
    WorkspaceRoute& workspace_;
    ConfirmFlag confirmClear_;
    bool notChanged_ = false;  // the last clearing could not remove the history file
};

}  // namespace tolvex
