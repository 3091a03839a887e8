/*
 * Takes the default pictures in two stages with one long wait between them. prepareSurfaces()
 * copies the switches into the app's state, opens the main window and the quick panel, and leaves
 * them to load and translate. After the wait a single callback prints the translation, saves both
 * windows, builds and saves the tray panel, and ends the app. The shell is held by reference
 * across the wait, so it must outlive it.
 */
#include "SelfCheck/SnapshotSet.hpp"

#include <QWidget>

#include <algorithm>
#include <optional>

#include "InterpreterService/InterpreterService.hpp"
#include "Kit/Style/Look.hpp"
#include "MainWindow/MainWindowController.hpp"
#include "SelfCheck/DebugSystem.hpp"
#include "SelfCheck/SnapshotSize.hpp"
#include "SelfCheck/WindowCapture.hpp"
#include "Shell/AppShell.hpp"
#include "State/AppState.hpp"
#include "Storage/InterpreterSessionStore.hpp"
#include "TextEngine/GrammarSource.hpp"
#include "Tray/MenuPanelView.hpp"
#include "Tray/QuickPanelController.hpp"
#include "Tray/QuickPanelWindow.hpp"
#include "Tray/TrayIconController.hpp"

namespace tolvex {

namespace {

using Values = DebugEnvironment::Values;

// Keeps an unset switch apart from one set to an empty text, which still counts as given.
std::optional<std::string> valueOf(const Values& values, const char* key) {
    const auto found = values.find(key);
    if (found == values.end()) return std::nullopt;
    return found->second;
}

// The interpreter session the switches open: the first saved one for "first".
void openSessions(AppState& state, const Values& values) {
    // For the live switch only its presence counts, not its value. It loads the newest-listed
    // entry, the front of the list, into the interpreter, while the session switch sets which
    // session the workspace has open; both may be set together.
    const auto live = valueOf(values, "TOLVEX_SNAPSHOT_LIVE");
    const auto session = valueOf(values, "TOLVEX_SNAPSHOT_SESSION");
    if (!live && !session) return;
    const auto saved = state.records().sessions().list();
    if (live && !saved.empty() && state.links().interpreter()) {
        state.links().interpreter()->resumeOffer.set(std::nullopt);
        state.links().interpreter()->loadSession(saved.front().id);
    }
    // An id other than "first" is passed on without being looked up in the saved list. "first"
    // with nothing saved leaves no session open.
    if (session && *session != "first")
        state.workspace().setOpenSessionId(*session);
    else if (session)
        state.workspace().setOpenSessionId(saved.empty() ? std::nullopt : std::optional(saved.front().id));
}

void prepareSurfaces(AppShell& shell, const Values& values) {
    AppState& state = *shell.state();
    MainWindowController& main = *shell.mainWindow();
    // The texts, the target, the palette and the sessions are set before show(), so the window
    // opens with them.
    main.initialText = valueOf(values, "TOLVEX_SNAPSHOT_TEXT").value_or(SnapshotSet::mainText);
    main.targetOverride = valueOf(values, "TOLVEX_SNAPSHOT_TARGET");
    main.initialGrammar = valueOf(values, "TOLVEX_SNAPSHOT_GRAMMAR").value_or("");
    if (values.contains("TOLVEX_SNAPSHOT_PALETTE")) state.workspace().setPaletteOpen(true);
    openSessions(state, values);
    main.show();
    SnapshotSize::resize(main.window(), values);
    const auto quickPanelText = valueOf(values, "TOLVEX_SNAPSHOT_HUD_TEXT");
    // An unset switch compares unequal to "grammar", so translation is the default, also for any
    // other value. TOLVEX_SNAPSHOT_HUD_TEXT replaces the sample in both cases.
    if (valueOf(values, "TOLVEX_SNAPSHOT_HUD") == "grammar")
        shell.quickPanel()->showGrammar(GrammarSource::of(quickPanelText.value_or(SnapshotSet::grammarSample), ""));
    else
        shell.quickPanel()->showTranslation(quickPanelText.value_or(SnapshotSet::translateSample),
                                            valueOf(values, "TOLVEX_SNAPSHOT_TARGET"));
}

// The tray's menu panel, built off screen in the dark look whatever the app's.
void captureTray(AppShell& shell, const std::string& folder) {
    const TrayIconController* tray = shell.trayIcon();
    AppState& state = *shell.state();
    MenuPanelView view(state.ui(), state.settings(), state.models(), state.links(), state.workspace(), state.updates(),
                       tray ? tray->latest() : std::nullopt, {});
    kit::forceAppearance(&view, Appearance::dark);
    // Must be set before show(): the panel then goes through its normal showing and layout without
    // appearing on the screen.
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.show();
    view.resize(view.sizeHint());
    WindowCapture::save(&view, folder, "tray.png");
}

}  // namespace

void SnapshotSet::run(AppShell& shell, const std::string& folder, const DebugSystem& system) {
    const Values values = system.environment();
    prepareSurfaces(shell, values);
    const auto wait = valueOf(values, "TOLVEX_SNAPSHOT_WAIT");
    // "2.5" waits 2.5 s; "2s" is not read whole as a number and falls back to 12 s.
    system.pause(wait ? SnapshotSize::number(*wait).value_or(settleSeconds) : settleSeconds, [&shell, folder, system] {
        // A copy, so putting the translation on one line leaves the draft's own line breaks alone.
        std::string translation = shell.state()->records().mainDraft.result;
        std::ranges::replace(translation, '\n', ' ');
        system.print("[snapshot] translation: " + translation);
        WindowCapture::save(shell.mainWindow()->window(), folder, "main.png");
        WindowCapture::save(shell.quickPanel()->panel(), folder, "hud.png");
        captureTray(shell, folder);
        system.terminate();
    });
}

}  // namespace tolvex
