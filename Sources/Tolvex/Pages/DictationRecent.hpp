#pragma once

#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "PageKit/ConfirmPrompt.hpp"
#include "Storage/HistoryStore.hpp"

class QVBoxLayout;

namespace tolvex {

class KitContext;
class RecordsState;
class SettingsState;
class WorkspaceRoute;

// The recent dictations of the dictation page: the header line with the kept days and the clearing, the rows (the
// focused one with its actions) and the two prompts for deleting. Main thread.
class DictationRecent : public QWidget {
    Q_OBJECT

public:
    static constexpr int recentLimit = 30;

    // What the rows hand back to the page.
    struct Actions {
        std::function<void(const std::string& text)> copy;
        std::function<void(const std::string& text)> translate;
        // After a deletion or the clearing: whether the history file changed.
        std::function<void(bool changed)> written;
    };

    DictationRecent(const KitContext& kit, const SettingsState& settings, RecordsState& records,
                    WorkspaceRoute& workspace, Actions actions, QWidget* parent);

    const std::optional<std::string>& selectedId() const { return selectedId_; }
    const std::optional<std::string>& copiedId() const { return copiedId_; }
    // The dictations the list shows now, newest first.
    const std::vector<HistoryEntry>& shown() const { return shown_; }

    void refresh();
    // A new dictation: the newest takes the focus again.
    void dictated();

private:
    QWidget* recentHeader();
    QWidget* row(const HistoryEntry& entry, bool focused, bool dim);
    void remove(const HistoryEntry& entry);
    void clearHistory();

    const KitContext& kit_;
    const SettingsState& settings_;
    RecordsState& records_;
    WorkspaceRoute& workspace_;
    Actions actions_;
    std::optional<std::string> selectedId_;
    std::optional<std::string> copiedId_;
    std::vector<HistoryEntry> shown_;
    ConfirmItem<HistoryEntry> confirmDelete_;
    ConfirmFlag confirmClear_;
    QWidget* recentHeader_ = nullptr;
    QVBoxLayout* recentHeaderSlot_;
    QVBoxLayout* rows_;
};

}  // namespace tolvex
