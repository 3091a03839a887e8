#pragma once

#include <QWidget>

class QVBoxLayout;

namespace tolvex {

class ACap;
class DSLink;
class InterfaceState;
class RecordsState;
class SessionListLoad;
class SettingsState;
class WorkspaceRoute;
struct InterpreterSessionSummary;

// The newest saved sessions under a caption with a link to all of them, for the interpreter's start screen. A row
// opens its session page, its play button (recorded sessions only) opens it playing; the back button of that page
// then returns to the interpreter page. Every action only changes the route.
class RecentSessionsList : public QWidget {
    Q_OBJECT

public:
    RecentSessionsList(const InterfaceState& ui, const SettingsState& settings, const RecordsState& records,
                       WorkspaceRoute& workspace, int limit, QWidget* parent = nullptr);

    const SessionListLoad& load() const { return *load_; }

Q_SIGNALS:
    // After each load has landed and its rows are shown.
    void landed();

private:
    void rebuild();
    void writeTexts();
    QWidget* row(const InterpreterSessionSummary& summary, bool recorded);
    void open(const std::string& id, bool play);

    const InterfaceState& ui_;
    const RecordsState& records_;
    WorkspaceRoute& workspace_;
    int limit_;
    QVBoxLayout* rows_;
    ACap* caption_;
    DSLink* all_;
    SessionListLoad* load_;
};

}  // namespace tolvex
