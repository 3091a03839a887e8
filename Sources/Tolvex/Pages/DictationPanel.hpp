#pragma once

#include <QObject>

#include <string>

class QVBoxLayout;
class QWidget;

namespace tolvex {

class KitContext;
class SettingsState;
class WorkspaceRoute;

// The dictation page's panel of quick settings at its right edge: languages, clean-up, live preview, the user's words
// and the hotkey. It stands in its slot while the route shows the page's panel. Main thread.
class DictationPanel : public QObject {
    Q_OBJECT

public:
    // `page` holds the panel; the page places `slot()` where the panel goes.
    DictationPanel(const KitContext& kit, SettingsState& settings, WorkspaceRoute& workspace, QWidget* page);

    // The label of the recognition languages: any language, a count, or the main language's name.
    static std::string languagesLabel(const KitContext& kit, const SettingsState& settings);
    // The main recognition language chosen in the panel: saved with the extra languages, which lose it.
    static void chooseLanguage(SettingsState& settings, const std::string& code);

    QVBoxLayout* slot() const { return slot_; }
    // Shows or hides the panel as the route says; `anew` builds it again for changed settings.
    void refresh(bool anew = false);

private:
    QWidget* build();

    const KitContext& kit_;
    SettingsState& settings_;
    WorkspaceRoute& workspace_;
    QWidget* page_;
    QWidget* panel_ = nullptr;
    QVBoxLayout* slot_;
};

}  // namespace tolvex
