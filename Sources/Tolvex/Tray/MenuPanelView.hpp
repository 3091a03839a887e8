#pragma once

#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Kit/Popups/AMenuEntry.hpp"
#include "Kit/Popups/MenuAnchor.hpp"
#include "Kit/Style/DynColor.hpp"
#include "Processes/ProcessUsageMonitor.hpp"

namespace tolvex {

class DictationWatch;
class InterfaceState;
class InterpreterService;
class InterpreterSpeech;
class ModelsState;
class ServiceLinks;
class SettingsState;
class UpdatesState;
class WorkspaceRoute;

// The tray's menu panel content, a card of rows. While the interpreter listens: its languages, its source, voice and
// view, a row that shows it in the main window and a stop row. At all other times: the app's actions with their
// hotkeys (dictation turns into a live pill while it records), the load of the last sample, an update row while one
// is known, and the rows that open the main window, the settings and quit. It follows the texts, the services, the
// dictation's phase and the interpreter's status, source and languages while it is open. A screen reader reads its
// rows as the items of a menu; as in a menu, the keyboard is on the first row when it shows and Up and Down go from
// row to row. Main thread only.
class MenuPanelView : public QWidget {
    Q_OBJECT

public:
    // The panel's actions; each closes the panel, then acts. The load row's rectangle is in screen coordinates.
    struct Actions {
        std::function<void()> quick, grammar, dictation, interpreter, update, open, settings, quit;
        std::function<void(const QRect& loadRow, const std::vector<std::string>& lines)> toggleLoadDetails;
    };

    static constexpr int panelWidth = 329;

    // `dictation` tells of the dictation's phase; none: the view reads it only when built. The links hold the
    // services, the workspace shows the interpreter in the main window.
    MenuPanelView(const InterfaceState& ui, SettingsState& settings, const ModelsState& models, ServiceLinks& links,
                  WorkspaceRoute& workspace, const UpdatesState& updates, std::optional<UsageSample> latest,
                  Actions actions, DictationWatch* dictation = nullptr, QWidget* parent = nullptr);

    // The speaking queue that a picked voice is synchronised with: the service's own.
    std::function<InterpreterSpeech&(InterpreterService&)> speechOf;

    // The id of the row under the pointer; empty for none.
    const std::string& hover() const { return hover_; }
    void setHover(std::string id);
    // Whether the listening block is shown.
    bool showsListening() const { return listening_; }
    // The value rows of the listening block, in order: what to translate, the voice, the view.
    std::vector<std::vector<AMenuEntry>> valueEntries() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Builds the block that the state calls for, at once or at the next turn (a row may be running the click that
    // changed the state).
    void rebuild();
    void rebuildSoon();
    // The rows that take the keyboard, in their order.
    std::vector<QWidget*> stops() const;
    // The keyboard to the row of that name, else to the first row.
    void focusRow(const QString& name);
    void watchInterpreter();
    QWidget* usual();
    QWidget* listening(InterpreterService& service);
    QWidget* listeningHeader(const InterpreterService& service);
    QWidget* row(const std::string& id, const std::string& title, std::optional<std::string_view> keys, DynColor colour,
                 std::function<void()> action, bool highlighted = false, QWidget* label = nullptr);
    QWidget* valueRow(const std::string& title, const std::string& value,
                      std::function<std::vector<AMenuEntry>()> entries);
    QWidget* loadRow();
    QWidget* showWindowRow();
    std::vector<AMenuEntry> sourceEntries(InterpreterService& service) const;
    std::vector<AMenuEntry> voiceEntries(InterpreterService& service);
    std::vector<AMenuEntry> viewEntries() const;
    void openLoadDetails();

    const InterfaceState& ui_;
    SettingsState& settings_;
    const ModelsState& models_;
    ServiceLinks& links_;
    WorkspaceRoute& workspace_;
    const UpdatesState& updates_;
    std::optional<UsageSample> latest_;
    Actions actions_;
    QPointer<InterpreterService> watched_;
    std::vector<QMetaObject::Connection> interpreterWatch_;
    std::string hover_;
    MenuAnchor loadAnchor_;
    QWidget* block_ = nullptr;
    std::vector<std::function<std::vector<AMenuEntry>()>> valueRows_;
    bool listening_ = false;
    bool rebuildPending_ = false;
};

}  // namespace tolvex
