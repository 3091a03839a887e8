#pragma once

#include <QPointer>
#include <QWidget>

namespace tolvex {

class AccountState;
class EmbeddedHeader;
class InterfaceState;
class InterpreterObserved;
class InterpreterView;
class ModelsState;
class RecordsState;
class ServiceLinks;
class SettingsState;
class WorkspaceRoute;

// The main window's interpreter page: the interpreter's view in its embedded form, whose settings and models
// requests open the main window's own settings sections; a bare header until the interpreter service exists. Its
// body is the header over the start screen or, once live, the live screen, with the settings panel on the right
// while the route shows it. The body is built again when the live flag flips, the panel comes or goes, or the skin
// changes; the page also carries the dialog that renames the live session.
class InterpreterPage : public QWidget {
    Q_OBJECT

public:
    InterpreterPage(const InterfaceState& ui, SettingsState& settings, ModelsState& models, const RecordsState& records,
                    WorkspaceRoute& workspace, ServiceLinks& links, AccountState& account, QWidget* parent = nullptr);

    // Live while the service is not idle, has heard something or offers to resume a session.
    static bool live(const InterpreterObserved& observed);

    QWidget* shown() const { return shown_; }
    // --- What the tests look at (with a service) ---
    EmbeddedHeader* header() const { return header_; }
    QWidget* main() const { return main_; }
    QWidget* panel() const { return panel_; }

private:
    void build();
    void buildBody();
    void followBody();
    void rename();

    const InterfaceState& ui_;
    SettingsState& settings_;
    ModelsState& models_;
    const RecordsState& records_;
    WorkspaceRoute& workspace_;
    ServiceLinks& links_;
    AccountState& account_;
    QWidget* shown_ = nullptr;
    InterpreterView* view_ = nullptr;
    QPointer<QWidget> body_;
    EmbeddedHeader* header_ = nullptr;
    QWidget* main_ = nullptr;
    QWidget* panel_ = nullptr;
    bool builtLive_ = false;
    bool builtPanel_ = false;
};

}  // namespace tolvex
