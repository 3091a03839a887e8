#pragma once

#include <QWidget>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Storage/Sessions.hpp"

class QVBoxLayout;

namespace tolvex {

class AppState;
class SessionListLoad;
class SessionRow;

// The list of every saved session, in date groups by their last change, with a filter for the recorded ones, a
// rename button per row, the palette's search button and a link to the interpreter settings. Opening a row shows
// its session page through the route.
class SessionsListPage : public QWidget {
    Q_OBJECT

public:
    struct Group {
        std::string name;
        std::vector<InterpreterSessionSummary> items;
        bool operator==(const Group&) const = default;
    };

    explicit SessionsListPage(AppState& state, QWidget* parent = nullptr);

    // Neighbours of one caption (by their last change, "—" when it does not read) form a group; two groups apart may
    // share a caption.
    static std::vector<Group> groups(const std::vector<InterpreterSessionSummary>& items, AppState& state);

    // None until the first load landed.
    const std::optional<std::vector<InterpreterSessionSummary>>& sessions() const { return sessions_; }
    const SessionListLoad& load() const { return *load_; }
    bool onlyRecorded() const { return onlyRecorded_; }
    void setOnlyRecorded(bool only);

private:
    SessionRow* row(const InterpreterSessionSummary& summary);
    void rebuildHeader();
    void rebuild();
    void rename(const InterpreterSessionSummary& summary);

    AppState& state_;
    std::optional<std::vector<InterpreterSessionSummary>> sessions_;
    std::set<std::string> withAudio_;
    bool onlyRecorded_ = false;
    bool renaming_ = false;
    QWidget* header_ = nullptr;
    QVBoxLayout* list_;
    SessionListLoad* load_;
};

}  // namespace tolvex
