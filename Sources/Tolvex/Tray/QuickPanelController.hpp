#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TextEngine/GrammarSource.hpp"

namespace tolvex {

class AccountState;
class InterfaceState;
class ModelsState;
class QuickPanelModel;
class QuickPanelWindow;
class QuickPanelView;
class RecordsState;
class ServiceLinks;
class SettingsState;
class SettingsStore;
class WorkspaceRoute;
enum class QuickPanelMode;

// The quick panel that translates or corrects a text of another application beside the pointer. The panel, its
// model and its view are made at the first show and kept; each show moves the panel to the pointer, reads the
// target and styles from the settings again, replaces the text and starts the job. Main thread only.
class QuickPanelController : public QObject {
    Q_OBJECT

public:
    // The roles its model and its view use.
    QuickPanelController(const InterfaceState& ui, SettingsState& settings, ModelsState& models, RecordsState& records,
                         WorkspaceRoute& workspace, ServiceLinks& links, AccountState& account);
    ~QuickPanelController() override;

    // Run after the panel hides, when the user asks for the main window or the settings.
    std::function<void()> onOpenMain = [] {};
    std::function<void()> onSettings = [] {};

    virtual void showTranslation(const std::string& text, const std::optional<std::string>& target);
    virtual void showGrammar(const GrammarSource& source);
    // Nothing was selected: shows the clipboard's text, to translate only when asked, or that nothing is selected.
    virtual void showClipboard(const std::string& text);
    // Hides the panel and stops a job in flight; a finished result stays until the next show.
    void hide();

    QuickPanelWindow* panel() const { return panel_.get(); }
    QuickPanelModel* model() const { return model_.get(); }
    QuickPanelView* view() const { return view_; }

    static constexpr QSize leastSize{380, 220};
    static constexpr std::chrono::milliseconds sizeSaveDelay{250};

    // The size the panel is made at: "quickWidth" and "quickHeight" within their bounds, else 520 × 290.
    static QSize panelSize(const SettingsStore& settings);

    // One screen: its whole frame and the part windows may use, in y-down screen coordinates.
    struct Screen {
        QRect frame;
        QRect visible;
    };
    // The panel's top-left corner for the pointer: 20 right of and below it, flipped left or above where it would
    // not fit, then kept 10 inside the visible frame of the screen under the pointer (else of `primary`); for a panel
    // larger than that the right and top bounds win. None without a screen.
    static std::optional<QPoint> position(QPoint pointer, QSize size, const std::vector<Screen>& screens,
                                          std::optional<std::size_t> primary);

private:
    void show(QuickPanelMode mode, QuickWindowSource source, const std::optional<std::string>& target);
    void makePanel();
    void place();
    void resized();
    void saveSize();

    const InterfaceState& ui_;
    SettingsState& settings_;
    ModelsState& models_;
    RecordsState& records_;
    WorkspaceRoute& workspace_;
    ServiceLinks& links_;
    AccountState& account_;
    std::unique_ptr<QuickPanelWindow> panel_;
    std::unique_ptr<QuickPanelModel> model_;
    QuickPanelView* view_ = nullptr;
    QTimer sizeSave_;
    QSize keptSize_;  // made at, or saved last
};

}  // namespace tolvex
