#pragma once

#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "InterpreterKit/InterpreterView.hpp"

class QHBoxLayout;

namespace tolvex {

class AccountState;
class InterfaceState;
class InterpreterCommands;
class InterpreterObserved;
class ModelsState;
class ServiceLinks;
class SettingsState;
class WorkspaceRoute;

// The top row of the main window's interpreter page: back to the start screen, the page's or the live session's
// name with its rename button, the listening pill with the time listened (or the finishing pill), the source chip,
// the pin of the main window, the menu (copy the translation, new session, all sessions) and the panel toggle. It
// keeps nothing: its row is built again whenever what it shows changes, and the pill alone at each clock tick.
class EmbeddedHeader : public QWidget {
    Q_OBJECT

public:
    static constexpr int height = 52;
    static constexpr int menuWidth = 220;

    // `view` keeps the ticking clock and must outlive the header; `live` is the page's flag;
    // `rename` opens the rename dialog once the view's `newTitle` and `renaming` are set.
    EmbeddedHeader(const InterfaceState& ui, SettingsState& settings, const ModelsState& models,
                   WorkspaceRoute& workspace, ServiceLinks& links, AccountState& account,
                   const InterpreterObserved& observed, InterpreterCommands& commands, InterpreterView& view, bool live,
                   std::function<void()> rename, QWidget* parent = nullptr);

    // The time listened as minutes and seconds ("75:03"), from `since` (else from `clock`) to `clock`.
    static std::string elapsed(std::optional<std::chrono::system_clock::time_point> since,
                               std::chrono::system_clock::time_point clock);

    bool live() const { return live_; }

private:
    void rebuild();
    void followSource();
    void refreshPill();
    void togglePin();

    const InterfaceState& ui_;
    SettingsState& settings_;
    const ModelsState& models_;
    WorkspaceRoute& workspace_;
    ServiceLinks& links_;
    AccountState& account_;
    const InterpreterObserved& observed_;
    InterpreterCommands& commands_;
    InterpreterView& view_;
    const bool live_;
    std::function<void()> rename_;
    QHBoxLayout* row_;
    QPointer<QWidget> content_;
    QPointer<QWidget> pillSlot_;
    bool cloud_ = false;  // what the source chip shows
};

}  // namespace tolvex
