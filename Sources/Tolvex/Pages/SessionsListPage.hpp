#pragma once

#include <QWidget>

#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "Pages/SessionListLoad.hpp"
#include "Storage/Sessions.hpp"

namespace tolvex {

namespace kit {
class OnDemandColumn;
}

class AccountState;
class InterfaceState;
class KitContext;
class RecordsState;
class ServiceLinks;
class SessionRow;
class SettingsState;
class WorkspaceRoute;
struct AppServices;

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

    SessionsListPage(const InterfaceState& ui, const SettingsState& settings, RecordsState& records,
                     WorkspaceRoute& workspace, ServiceLinks& links, AccountState& account, const AppServices& services,
                     QWidget* parent = nullptr);

    // Neighbours of one caption (by their last change, "—" when it does not read) form a group; two groups apart may
    // share a caption.
    static std::vector<Group> groups(const std::vector<InterpreterSessionSummary>& items, const KitContext& kit,
                                     const RecordsState& records);

    // None until the first load landed.
    const std::optional<std::vector<InterpreterSessionSummary>>& sessions() const { return sessions_; }
    const SessionListLoad& load() const { return *load_; }
    bool onlyRecorded() const { return onlyRecorded_; }
    void setOnlyRecorded(bool only);

private:
    // One line of the list: the empty text, a group's caption or a session's row.
    struct Line {
        enum class Kind { empty, damaged, caption, row, recordedRow } kind;
        std::string caption;
        std::size_t session = 0;  // in shown_
    };

    SessionRow* row(const InterpreterSessionSummary& summary, QWidget* parent);
    QWidget* make(std::size_t line, QWidget* parent);
    QWidget* emptyLine(QWidget* parent);
    QWidget* damagedLine(QWidget* parent);
    void land(const SessionListLoad::Loaded& loaded);
    std::string subtitle() const;
    void rebuildHeader();
    void rebuild();
    void rename(const InterpreterSessionSummary& summary);

    const InterfaceState& ui_;
    RecordsState& records_;
    WorkspaceRoute& workspace_;
    ServiceLinks& links_;
    AccountState& account_;
    const AppServices& services_;
    std::optional<std::vector<InterpreterSessionSummary>> sessions_;
    std::set<std::string> withAudio_;
    std::error_code folderProblem_;
    std::size_t damaged_ = 0;
    std::vector<std::string> damagedNames_;
    bool damagedShown_ = false;
    bool onlyRecorded_ = false;
    bool renaming_ = false;
    QWidget* header_ = nullptr;
    QWidget* note_ = nullptr;
    std::vector<InterpreterSessionSummary> shown_;
    std::vector<Line> lines_;
    kit::OnDemandColumn* list_;
    SessionListLoad* load_;
};

}  // namespace tolvex
