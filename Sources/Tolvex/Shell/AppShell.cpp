/*
 * Joins the app's windows, services and tray, and carries out what reaches it from menus, hotkeys,
 * saved settings, links and quit requests. startUp() has to run first: it makes the state, then
 * the windows, the services and the tray, each step using what the earlier ones made. Each call
 * posted to the main queue tests a QPointer to the shell before it touches a member. Work that
 * depends on the environment goes through launch_, and a run with a snapshot folder skips the
 * prompts and the update checks. Text actions read the selection in a task and return to the main
 * queue to show the panel.
 */
#include "Shell/AppShell.hpp"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QTimer>
#include <QWidget>

#include "App/DebugLog.hpp"
#include "Desktop/Hotkey.hpp"
#include "Dictation/DictationService.hpp"
#include "Hotkeys/HotkeyCenter.hpp"
#include "InlineAssist/InlineAssistService.hpp"
#include "InterpreterKit/InterpreterViews.hpp"
#include "InterpreterService/InterpreterService.hpp"
#include "InterpreterWindow/InterpreterWindowController.hpp"
#include "Localization/UILanguage.hpp"
#include "MainWindow/MainWindowController.hpp"
#include "ModelFiles/LocalCapacity.hpp"
#include "Onboarding/WelcomeWindowController.hpp"
#include "OtherApps/TextSystem.hpp"
#include "PageKit/TaskbarEntry.hpp"
#include "Platform/AccessibilityBus.hpp"
#include "Platform/Trust.hpp"
#include "Recognition/DictationText.hpp"
#include "SettingsWindow/SettingsWindowController.hpp"
#include "Shell/AppMenu.hpp"
#include "Shell/HistoryFirstRead.hpp"
#include "Shell/MemoryPressureWatch.hpp"
#include "Shell/TeleprompterWiring.hpp"
#include "State/AccountSession.hpp"
#include "State/AppState.hpp"
#include "State/BuildIdentity.hpp"
#include "State/ReleaseOutbox.hpp"
#include "State/SettingsDraft.hpp"
#include "State/SettingsSection.hpp"
#include "Teleprompter/TeleprompterController.hpp"
#include "Text/LossyUtf8.hpp"
#include "Text/Trim.hpp"
#include "Tray/QuickPanelController.hpp"
#include "Tray/TrayIconController.hpp"

namespace tolvex {

namespace {

// Whether the window is the active one and its focus is in a multi-line text editor that takes input.
bool editorFocused(QWidget* window) {
    if (!window || !window->isActiveWindow()) return false;
    QWidget* focused = window->focusWidget();
    // qobject_cast gives null for a null pointer as well as for another type, so a window without
    // a focused widget ends at false.
    if (const auto* text = qobject_cast<QTextEdit*>(focused)) return !text->isReadOnly();
    if (const auto* plain = qobject_cast<QPlainTextEdit*>(focused)) return !plain->isReadOnly();
    return false;
}

// The flag decides how quickTranslate() shows the text: showClipboard() when it is set,
// showTranslation() otherwise.
struct TextToTranslate {
    std::string text;
    bool fromClipboard = false;
};

// The text to translate: the accessibility selection, copied instead where accessibility may cut web text short;
// without one, the selection captured once the hotkey's keys are up, else the clipboard's text.
TextToTranslate selectionToTranslate(const AppLaunch::TextCapture& text, std::stop_token stop) {
    std::string selected = text.selectedTextViaAccessibility();
    if (!selected.empty() && text.selectionIsWebText()) {
        // A copy that fails or comes back empty leaves the accessibility text in place, so a
        // possibly shortened text is still better than none.
        if (auto copied = text.copySelection(stop); copied && !copied->empty()) selected = std::move(*copied);
    }
    // Trimming only decides whether there is something to translate; the text is returned with its
    // own white space. A selection of blanks alone moves on to the next source.
    if (!text::trimmed(selected).empty()) return {selected};
    std::string captured = text.captureSelectedText(true, stop);
    if (!text::trimmed(captured).empty()) return {captured};
    auto clipboard = text.clipboardText();
    if (!clipboard || text::trimmed(*clipboard).empty())
        debugLog("read",
                 [] { return std::string("nothing to translate: no selection, and no text on the clipboard"); });
    // With no clipboard text either, the result is an empty string still marked as coming from the
    // clipboard, so the panel opens in its clipboard form.
    return {clipboard.value_or(""), true};
}

// The name under which an answered accessibility alert is kept.
std::string_view gapName(AppShell::AccessGap gap) {
    // These names are written to the settings and compared at later starts. Changing one would
    // make an alert the user has already answered appear again.
    switch (gap) {
        case AppShell::AccessGap::noAccessibilityBus:
            return "noAccessibilityBus";
        case AppShell::AccessGap::accessibilityOff:
            return "accessibilityOff";
        case AppShell::AccessGap::noXTest:
            return "noXTest";
        case AppShell::AccessGap::none:
            break;
    }
    return "none";
}

// A call of `member` on the shell while it lives; nothing once it is gone.
template <typename Member>
auto weakly(const QPointer<AppShell>& self, Member member) {
    // The wrapper returns nothing, so it suits only callbacks whose result is not needed; those
    // that answer a question are written out as lambdas with their own value for a missing shell.
    return [self, member](auto&&... arguments) {
        if (self) ((*self).*member)(std::forward<decltype(arguments)>(arguments)...);
    };
}

}  // namespace

// Nothing is created yet: state_ stays null until startUp(), and open(), reopen() and the quit
// path test for that.
AppShell::AppShell(AppLaunch launch) : launch_(std::move(launch)) {}

// The main window and the tray go first: their views listen to the services below them (the dictation's phase)
// and give their listening back to those services as they go.
AppShell::~AppShell() {
    mainWindow_.reset();
    trayIcon_.reset();
}

void AppShell::startUp() {
    launch_.reapServers();
    state_ = launch_.makeState();
    AppState& state = *state_;
    // The locale comes before the menu, whose titles are translated when it is installed.
    state.ui().reloadLocale();
    resolveDictationLanguages();
    // Installed before the windows exist, so a bar that the main window attaches is filled at
    // once. The actions look up the windows only when they are triggered.
    installMenu();
    makeWindows();
    state.ui().applyTheme();
    state.models().watchCapacity(LocalCapacity::shared());
    memoryPressure_ =
        memoryPressureSource([](bool critical) { LocalCapacity::shared().recordMemoryPressure(critical); });

    // After the windows: the main window and the settings window are what the services' callbacks
    // lead to. The tray follows, since makeTray() also sets callbacks on the quick panel and the
    // main window.
    makeServices();
    makeTray();

    const QPointer self(this);
    startDueChecks();
    // Needs the services, because it dereferences inlineAssist_ and binds hotkeys that act on
    // dictation and the interpreter.
    applySettings();
    TaskbarEntry::load(state.settings().store());
    TaskbarEntry::updateTaskbar(nullptr);
    if (!launchLinks_.empty()) {
        // Links that arrived before the state existed are handled from the main queue. The
        // exchange empties the list as it hands them over, so none is opened twice.
        MainQueue::shared()->post([self, links = std::exchange(launchLinks_, {})] {
            if (!self) return;
            for (const auto& link : links) self->openLink(link);
        });
    }
    // A snapshot run ends its start here: no outbox, account check, welcome window or launch task
    // follows.
    if (const auto folder = launch_.snapshotDir()) {
        launch_.debugMode(*this, *folder);
        return;
    }
    // Logouts that an earlier run could not deliver go now, and the account is checked once per start.
    state.account().releaseOutbox().send();
    state.account().session().refreshFromAccount(false);
    launchTaskStarted_ = true;
    // The first start's window is on screen at once; the warm-up and the prompts wait for the launch pause.
    if (welcomeWindow_->isDue()) welcomeWindow_->show(std::nullopt, WelcomeWindowController::Step::mode, false);
    // With the shell as context object, Qt drops the timer's call if the shell is destroyed during
    // the pause.
    QTimer::singleShot(launch_.launchPause, this, &AppShell::runLaunchTask);
}

// The windows and the panels over them, each told how to reach the others through the shell.
void AppShell::makeWindows() {
    const QPointer self(this);
    AppState& state = *state_;
    mainWindow_ = launch_.makeMainWindow(state);
    mainWindow_->attachMenu = [](QMenuBar* bar) { AppMenu::attach(bar); };
    mainWindow_->requestTrust = [self] {
        if (self) self->launch_.requestTrust();
    };
    quickPanel_ = launch_.makeQuickPanel(state);
    quickPanel_->onOpenMain = weakly(self, &AppShell::showMainWindow);
    settingsWindow_ = launch_.makeSettingsWindow(state);
    settingsWindow_->onSaved = weakly(self, &AppShell::settingsSaved);
    settingsWindow_->requestTrust = [self] {
        if (self) self->launch_.requestTrust();
    };
    // A save through the settings state and one from the settings window end in the same handler,
    // so both are applied in the same way.
    state.settings().onSaved = weakly(self, &AppShell::settingsSaved);
    state.links().mainWindowOpener = weakly(self, &AppShell::showMainWindow);
    // The composed credits are not used here: the About item opens the about section of the
    // settings in the main window. The section is chosen before the window is opened, so the
    // window comes up on it.
    AboutPanel::shared().present = [self](const QTextDocument&) {
        if (!self) return;
        self->launch_.activate();
        self->state_->workspace().openSettings(SettingsSection::about, std::nullopt);
        self->state_->links().mainWindowOpener();
    };
    settingsWindow_->openInMain = [self](std::optional<SettingsTab> tab, std::optional<std::string> panel) {
        if (!self) return;
        // Without a tab, the section of the settings that was last open is shown again.
        const auto section = tab ? SettingsSections::of(*tab) : self->state_->workspace().lastSettings();
        self->state_->workspace().openSettings(section, panel);
        self->showMainWindow();
    };
    welcomeWindow_ = launch_.makeWelcomeWindow(state);
    welcomeWindow_->onClosed = [self](const std::set<std::string>& keys) {
        if (!self) return;
        // An empty set means there is nothing to apply, which spares the rebuilding of menu, tray
        // and hotkeys.
        if (!keys.empty()) self->settingsSaved(keys);
        // runLaunchTask() leaves this question out while the welcome is due, so it is asked here,
        // after the welcome's settings have been applied.
        if (!self->launch_.snapshotDir() && !TextSystem::system.isTrusted())
            self->launch_.askForAccessibility(*self->state_);
    };
}

// Dictation, the interpreter with its views and the inline assistant, as the windows reach them.
void AppShell::makeServices() {
    const QPointer self(this);
    AppState& state = *state_;
    dictation_ = launch_.makeDictation(state);
    // The links are how views find a service without knowing the shell, so each service is entered
    // as soon as it is made.
    state.links().dictation.assign(dictation_.get());
    dictationOverlay_ = std::make_unique<DictationOverlay>(state.ui(), state.settings(), *dictation_);
    dictation_->mainWindowFocused = [self] {
        if (!self) return false;
        QWidget* window = self->mainWindow_->window();
        return window && window->isActiveWindow();
    };
    dictation_->insertIntoMainWindow = [self](const std::string& text) {
        // The raised id makes every insertion a new value: the same word dictated twice gives, for
        // example, id 4 and then id 5, and the second is not mistaken for the first.
        if (self) self->state_->records().dictated.set({self->state_->records().dictated().id + 1, text});
    };
    // The switch is on the dictation tab; a missing model is downloaded among the on-device models.
    dictation_->openVoiceSettings = [self](DictationService::Missing missing) {
        if (!self) return;
        if (missing == DictationService::Missing::switchedOff)
            self->settingsWindow_->show(SettingsTab::voice, false, std::nullopt);
        else
            self->settingsWindow_->show(SettingsTab::provider, true, std::nullopt);
    };
    interpreter_ = launch_.makeInterpreter(state);
    state.links().interpreter.assign(interpreter_.get());
    // A self-check run leaves the user's sessions folder as it found it.
    if (!launch_.snapshotDir()) launch_.removeOrphanRecordings(state.records().sessions());
    // Takes the interpreter by reference, so interpreter_ must be made before its window.
    interpreterWindow_ = launch_.makeInterpreterWindow(state, *interpreter_);
    state.links().interpreterWindow.set(interpreterWindow_.get());
    // Showing the interpreter means the view the user chose: the main window's page or the teleprompter.
    interpreterWindow_->openInMainWindow = [self] {
        if (self)
            InterpreterViews::show(InterpreterViews::current(self->state_->settings()), self->state_->settings(),
                                   self->state_->links(), self->state_->workspace());
    };
    teleprompter_ =
        std::make_unique<TeleprompterController>(state, *interpreter_, *interpreter_, interpreter_->speech());
    TeleprompterWiring::joinOwnWindow(*teleprompter_, state);
    state.links().teleprompter = teleprompter_.get();
    interpreterWindow_->openSettings = [self](SettingsTab tab) {
        if (self) self->settingsWindow_->show(tab, false, std::nullopt);
    };
    interpreterWindow_->openModels = [self] {
        if (self) self->settingsWindow_->show(SettingsTab::provider, true, std::nullopt);
    };
    inlineAssist_ = std::make_unique<InlineAssistService>(state.ui(), state.settings(), state.models());
    state.links().inlineAssist.assign(inlineAssist_.get());
    // Asked anew at each call. window() may be null, which editorFocused() answers with false.
    inlineAssist_->ownEditorFocused = [self] { return self && editorFocused(self->mainWindow_->window()); };
    inlineAssist_->onPermissionNeeded = weakly(self, &AppShell::permissionNeeded);
}

// The tray icon and its menu, the way to everything while no window shows.
void AppShell::makeTray() {
    const QPointer self(this);
    AppState& state = *state_;
    trayIcon_ = launch_.makeTrayIcon(state);
    // tellHeldHotkeys() asks through this link, so it has to be set before the launch task runs.
    // Once the shell is gone, no key counts as held.
    state.links().hotkeyHeld = [self](std::string_view key) {
        return self && self->launch_.hotkeys().held(std::string(key));
    };
    const auto showSettings = [self] {
        if (self) self->settingsWindow_->show(std::nullopt, false, std::nullopt);
    };
    trayIcon_->onSettings = showSettings;
    quickPanel_->onSettings = showSettings;
    mainWindow_->onSettings = [self](SettingsTab tab) {
        if (self) self->settingsWindow_->show(tab, false, std::nullopt);
    };
    trayIcon_->onOpenMain = weakly(self, &AppShell::showMainWindow);
    trayIcon_->onQuit = weakly(self, &AppShell::quit);
    trayIcon_->onQuickTranslate = weakly(self, &AppShell::quickTranslate);
    trayIcon_->onGrammar = weakly(self, &AppShell::grammar);
    trayIcon_->onInterpreter = [self] {
        if (self) self->interpreterWindow_->toggle();
    };
    trayIcon_->onDictation = [self] {
        if (self) self->dictation_->toggle(std::nullopt);
    };
}

void AppShell::installMenu() {
    // Runs at start and again after every save, because the installed titles are fixed texts and
    // follow a change of language only through a new install.
    const QPointer self(this);
    const auto settings = [self] {
        if (self) self->openSettings();
    };
    const auto checkForUpdates = [self] {
        if (self) self->checkForUpdates();
    };
    const auto welcome = [self] {
        if (self) self->welcomeWindow_->show(std::nullopt, WelcomeWindowController::Step::mode, false);
    };
    launch_.installMenu(state_->ui().t(),
                        {.settings = settings, .checkForUpdates = checkForUpdates, .welcome = welcome, .quit = [self] {
                             if (self) self->quit();
                         }});
}

void AppShell::runLaunchTask() {
    // The alerts below come one after another, since showAlert() returns with the answer: first
    // the settings file, then the history, and the question about accessibility last.
    launch_.warmUpDictation(*dictation_);
    tellHeldHotkeys();
    if (const auto aside = state_->settings().store().setAsideAtLoad())
        launch_.showAlert(settingsSetAsideAlert(state_->ui().t(), state_->settings().store().url(), *aside));
    // Set only after the settings alert. A history read that ends while that alert is open finds
    // the flag unset and leaves its news in historyUnreadToTell_, which the next step picks up; a
    // later one shows its own alert.
    launchTaskRan_ = true;
    // The exchange clears the flag with the test, so the unread history is told once.
    if (std::exchange(historyUnreadToTell_, false))
        launch_.showAlert(HistoryFirstRead::unreadAlert(state_->ui().t(), state_->records().history()));
    // While the welcome is due, its close asks for accessibility.
    if (!welcomeWindow_->isDue() && !TextSystem::system.isTrusted()) launch_.askForAccessibility(*state_);
}

void AppShell::tellHeldHotkeys() {
    // All held hotkeys are gathered into a single announcement instead of one each.
    std::vector<std::string> held;
    for (const auto& hotkey : hotkeyLabels) {
        const std::string key(hotkey.key);
        if (!state_->links().hotkeyHeld(key)) continue;
        // Builds the label from the stored combination: keycaps Ctrl and D become "Ctrl+D", and
        // two such labels are later joined as "Ctrl+D, Ctrl+G".
        held.push_back(
            text::joined(Hotkey::keycaps(state_->settings().store().text(hotkey.setting), state_->ui().t()), "+"));
        debugLog("hotkeys", [&key] { return "held by another program: " + key; });
    }
    if (held.empty()) return;
    trayIcon_->announce(state_->ui().t()("hk.heldAtStart", {{"keys", text::joined(held, ", ")}}));
}

void AppShell::startDueChecks() {
    // The timer runs in every kind of start, but runDueChecks_ stays empty in a snapshot run, so
    // its ticks do nothing there.
    launch_.every(dueCheckSeconds, [self = QPointer(this)] {
        if (self && self->runDueChecks_) self->runDueChecks_();
    });
    if (launch_.snapshotDir()) {
        // A snapshot run still needs the history for its views, but passes no number of days to
        // prune by.
        readHistory(std::nullopt);
        return;
    }
    // The first call also starts the first read of the history, because historyRead_ is still
    // null.
    pruneHistory();
    dailyCheck_ = DueCheck(updateEverySeconds);
    runDueChecks_ = [this] {
        pruneHistory();
        // While `last` is empty, the first check has not been taken yet. The tick then leaves it
        // to the separate timer below, so the regular ticks cannot bring it forward.
        if (dailyCheck_.last && dailyCheck_.take(launch_.now())) startBackgroundUpdate();
    };
    launch_.after(firstUpdateSeconds, [self = QPointer(this)] {
        if (self && self->dailyCheck_.take(self->launch_.now())) self->startBackgroundUpdate();
    });
}

void AppShell::pruneHistory() {
    if (!state_) return;
    // Until the history is in memory, a prune would read it here: on a worker instead.
    if (!historyRead_) {
        readHistory(state_->settings().historyDays());
        return;
    }
    // The version goes up only when the prune reports a change, so an idle check does not make the
    // views load the history again.
    if (state_->records().history().prune(state_->settings().historyDays()))
        state_->records().historyVersion.set(state_->records().historyVersion() + 1);
}

void AppShell::readHistory(std::optional<int> pruneDays) {
    // Storing the reader also marks the first read as handed over: from then on pruneHistory()
    // works on the history directly.
    historyRead_ = std::make_unique<HistoryFirstRead>(state_->records().history(), pruneDays, [this](bool unread) {
        // The views showed no history while it was read.
        state_->records().historyVersion.set(state_->records().historyVersion() + 1);
        if (!unread) return;
        // Told after the launch pause, as the settings are, and never in the middle of the launch task's alerts.
        if (launchTaskRan_) {
            launch_.showAlert(HistoryFirstRead::unreadAlert(state_->ui().t(), state_->records().history()));
        } else {
            // Kept for runLaunchTask(), which shows the alert in its turn.
            historyUnreadToTell_ = true;
        }
    });
}

void AppShell::showMainWindow() { mainWindow_->show(); }

void AppShell::open(const std::vector<QUrl>& links) {
    if (!state_) {
        // Before startUp() has made the state there is nobody to handle a link. The links wait in
        // the order they arrived, also over several calls, until startUp() posts them.
        launchLinks_.insert(launchLinks_.end(), links.begin(), links.end());
        return;
    }
    for (const auto& link : links) openLink(link);
}

void AppShell::shutDown() {
    // The app can end before startUp() has made the services, hence the tests. The services stop
    // before the helpers are terminated.
    if (interpreter_) interpreter_->stop();
    if (inlineAssist_) inlineAssist_->stop();
    launch_.terminateHelpers();
}

// --- Members of later work ---

void AppShell::resolveDictationLanguages() {
    SettingsStore& settings = state_->settings().store();
    // Asks whether the setting is stored, not just what it reads as: an "auto" the user saved is a
    // choice and stays, while an "auto" that is only the default is replaced by a guess.
    if (settings.isStored("dictationLanguage") || launch_.snapshotDir()) return;
    if (settings.text(SettingsKeys::dictationLanguage) != "auto") return;
    // The guess from the system's languages is given the codes the interface offers as the
    // supported ones.
    std::vector<std::string> supported;
    for (const auto& language : state_->ui().languages()) supported.push_back(language.code);
    const auto [main, extra] = Dictation::languagesFromSystem(UILanguages::systemPreferred(), supported);
    SettingsMap values{{"dictationLanguage", main}, {"dictationExtraLanguages", extra}};
    for (const auto& setting : {SettingsKeys::targetLanguage, SettingsKeys::interpreterTargetLang}) {
        // A translation target that is already stored is kept; only a missing one is derived from
        // the guessed languages.
        if (settings.isStored(setting.key)) continue;
        values[std::string(setting.key)] = Dictation::translationTarget(main, extra, settings.text(setting));
    }
    // The state and the views are still being built: nobody is told, and a failed write only costs a new guess.
    try {
        settings.save(values);
    } catch (const std::exception&) {
    }
}

void AppShell::applySettings() {
    HotkeyCenter& hotkeys = launch_.hotkeys();
    // Everything is released first, so that a hotkey that was changed or removed in the settings
    // does not keep its old keys.
    hotkeys.unbindAll();
    // This method runs after each save, so the watcher is started only when the service is not
    // already running.
    if (!inlineAssist_->isRunning()) launch_.startWatcher(*inlineAssist_);
    inlineAssist_->syncAutomatic();

    const QPointer self(this);
    // The helper captures by reference and is used only within this method. The handler it hands
    // over lives longer, so that one owns its action and holds the shell weakly.
    const auto bind = [&](const char* name, std::function<void(AppShell&)> action) {
        hotkeys.bind(name, state_->settings().store().text(hotkeySetting(name)), [self, action = std::move(action)] {
            if (self) action(*self);
        });
    };
    // Bound also while dictation cannot start, so that a press says what is missing.
    bind("dictationHotkey", [](AppShell& d) { d.dictation_->toggle(std::nullopt); });
    bind("hotkey", [](AppShell& d) { d.quickTranslate(); });
    bind("grammarHotkey", [](AppShell& d) { d.grammar(); });
    bind("inlineCheckHotkey", [](AppShell& d) { d.inlineAssist_->requestOnDemand("proofread"); });
    bind("inlineCompleteHotkey", [](AppShell& d) { d.inlineAssist_->requestOnDemand("complete"); });
    bind("interpreterHotkey", [](AppShell& d) { d.interpreterWindow_->toggle(); });
    // One key for both directions: the new state is the opposite of the one read at the press.
    bind("interpreterMuteHotkey", [](AppShell& d) { d.interpreter_->setInputMuted(!d.interpreter_->inputMuted()); });
    // Tells a hotkey that does nothing apart from one the desktop never delivered.
    debugLog("hotkeys", [&hotkeys] {
        // Seven references and one problem with "hotkey" give "7 bound, hotkey " followed by the
        // text of the problem.
        std::string line = std::to_string(hotkeys.refs().size()) + " bound";
        for (const auto& [name, problem] : hotkeys.problems()) line += ", " + name + " " + problem;
        return line;
    });
}

// `keys` names the saved settings. It gates only the follow-up work tied to one setting, such as
// the history prune; the other steps run after every save, whatever changed.
void AppShell::settingsSaved(const std::set<std::string>& keys) {
    AppState& state = *state_;
    if (keys.contains("historyDays")) pruneHistory();
    // Comes before the menu and the tray are rebuilt, so that both are made with the texts of the
    // newly chosen language.
    state.ui().reloadLocale();
    state.settings().setVersion(state.settings().version() + 1);
    installMenu();
    trayIcon_->rebuild();
    applySettings();
    state.models().whisperPool().settingsChanged();
    // Read now and carried as a value, so the posted call applies the minutes of this save.
    const auto minutes = state.settings().store().integer(SettingsKeys::supertonicIdleMinutes);
    const QPointer self(this);
    MainQueue::shared()->post([self, minutes] {
        if (self) self->state_->models().supertonic().setIdleMinutes(static_cast<int>(minutes));
    });
    interpreter_->syncSettings();
    if (keys.contains("dictationEnabled")) launch_.warmUpDictation(*dictation_);
    state.models().ensureSpeechDetector();
    if (keys.contains("localLlmIdleMinutes")) {
        // The running server's idle countdown starts again, now with the new minutes; a stopped one stays stopped.
        MainQueue::shared()->post([self] {
            // Tested when the posted call runs, since the server may have stopped in the meantime.
            if (!self || !self->launch_.localServerRunning(*self->state_)) return;
            self->launch_.touchLocalServer(*self->state_);
        });
    }
}

void AppShell::openSettings() { settingsWindow_->show(std::nullopt, false, std::nullopt); }

void AppShell::permissionNeeded() {
    // While the welcome is due, its close leads to the accessibility question, so nothing is asked
    // on top of it.
    if (welcomeWindow_->isDue()) return;
    // One permission at a time: without trust only that is requested, and listening waits for a
    // later call.
    if (!TextSystem::system.isTrusted()) {
        launch_.requestTrust();
        return;
    }
    if (askedInputMonitoring_ || launch_.listenAccessGranted() || launch_.snapshotDir()) return;
    // Set before the request, so that the question is put at most once per run, even if this
    // method is called again while it is open.
    askedInputMonitoring_ = true;
    launch_.requestListenAccess();
    settingsWindow_->show(SettingsTab::permissions, false, std::nullopt);
}

void AppShell::quickTranslate() {
    // Works in two stages: the outer function reads the text inside the task, and the function it
    // returns, holding that text, shows it on the panel from the main queue.
    startTextAction([](const AppLaunch::TextCapture& text, std::stop_token stop) {
        return [selected = selectionToTranslate(text, stop)](QuickPanelController& hud) {
            if (selected.fromClipboard)
                hud.showClipboard(selected.text);
            else
                hud.showTranslation(selected.text, std::nullopt);
        };
    });
}

void AppShell::grammar() {
    startTextAction([](const AppLaunch::TextCapture& text, std::stop_token stop) {
        const auto field = text.readActiveInputContext(stop);
        // The field's text is passed on only when it was read whole. Otherwise the source is built
        // from the selection alone, so a part of a field is not taken for all of it.
        const auto source =
            GrammarSource::of(field.whole ? std::optional<std::string_view>(field.text) : std::nullopt, field.selected);
        return [source](QuickPanelController& hud) { hud.showGrammar(source); };
    });
}

void AppShell::startTextAction(TextAction action) {
    // Finished tasks are cleared out at the next start. Those still running are kept, so a second
    // action does not cancel the first.
    std::erase_if(textActions_, [](const Task<void>& task) { return task.done(); });
    textActions_.push_back(Task<void>::spawn([this, self = QPointer(this), action](std::stop_token stop) {
        auto show = action(launch_.text, stop);
        // A stop requested during the capture drops the result, and no panel appears for it.
        if (stop.stop_requested()) return;
        // Widgets may be touched only on the main thread, so the panel is shown from the main
        // queue, where the shell is tested again.
        MainQueue::shared()->post([self, show = std::move(show)] {
            if (self) show(*self->quickPanel_);
        });
    }));
}

void AppShell::checkForUpdates() {
    // Posted, so the menu callback that asked for the check can return before it starts.
    MainQueue::shared()->post([self = QPointer(this)] {
        if (self) self->checkForUpdatesNow();
    });
}

void AppShell::checkForUpdatesNow() {
    // A request made while a check is running is ignored; the running check goes on to its own
    // result.
    if (state_->updates().updateCheck() == UpdatesState::Check::checking) return;
    state_->updates().checkForUpdates(true, [self = QPointer(this)] {
        if (!self) return;
        AppState& state = *self->state_;
        self->trayIcon_->rebuild();
        const bool failed = state.updates().updateCheck() == UpdatesState::Check::failed;
        // After a failed check, a release found earlier is left out. updateAlert() looks at the
        // release before the failure, so the alert would otherwise offer the old one and hide the
        // failure.
        const auto release = failed ? std::nullopt : state.updates().update();
        const auto alert = updateAlert(state.ui().t(), release, failed, BuildIdentity::version(), false);
        // The first button means download only when there is a release; in the other two alerts it
        // is the OK button, hence the second test.
        if (self->launch_.showAlert(alert) == Alert::firstButton && release) state.updates().openUpdate();
    });
}

void AppShell::startBackgroundUpdate() {
    // The release known before the check is kept for comparison, so the tray is rebuilt only when
    // the check changed it.
    state_->updates().checkForUpdates(false, [self = QPointer(this), before = state_->updates().update()] {
        if (!self) return;
        if (self->state_->updates().update() != before) self->trayIcon_->rebuild();
        // Tried even when the release is unchanged: an offer held back earlier, for example by a
        // running dictation, gets another chance this way.
        self->offerFoundUpdate();
    });
}

void AppShell::offerFoundUpdate() {
    AppState& state = *state_;
    // Leaves quietly when there is nothing to offer or the welcome is not finished, and nothing is
    // recorded, so the offer stays open for a later check.
    if (!state.updates().update()) return;
    if (!state.settings().store().flag(SettingsKeys::welcomeDone)) return;
    // An offer never interrupts a dictation or an interpretation, nor one that ended in an error.
    if ((interpreter_ && !interpreter_->isIdle()) || (dictation_ && !dictation_->isIdle())) return;
    const auto release = *state.updates().update();
    const double now = std::chrono::duration<double>(launch_.now().time_since_epoch()).count();
    // The first offer of each launch skips the waiting time. After that, the same version has to
    // wait: offered at 1000 and looked at again at 1500, it is held back if offerAgainSeconds is
    // more than 500. A different version is offered at once.
    if (offeredThisLaunch_) {
        const std::string offered = state.settings().store().text(SettingsKeys::updateOffered);
        const double offeredAt = state.settings().store().number(SettingsKeys::updateOfferedAt);
        if (offered == release.version && now - offeredAt < offerAgainSeconds) return;
    }
    offeredThisLaunch_ = true;
    // Recorded before the alert opens, so the waiting time counts from when the offer was made,
    // whatever the answer.
    state.settings().save({{"updateOffered", release.version}, {"updateOfferedAt", now}});
    const auto alert = updateAlert(state.ui().t(), release, false, BuildIdentity::version(), true);
    if (launch_.showAlert(alert) == Alert::firstButton) state.updates().openUpdate();
}

Alert AppShell::updateAlert(const Localizer& t, const std::optional<UpdateFeed>& update, bool failed,
                            const std::string& version, bool offered) {
    // A release takes precedence over a failure, and with neither the alert says there is nothing
    // new. The callers rely on download being the first button here.
    if (update) {
        std::string text = update->security.value_or(false) ? t("upd.security") : "";
        const auto notes = update->notesFor(rawValue(t.locale())).value_or("");
        // The blank line appears only between two texts: a security note S and release notes N
        // give S, an empty line and N, while either one alone stands without it.
        if (!text.empty() && !notes.empty()) text += "\n\n";
        text += notes;
        return {.message = t("upd.available", {{"version", update->version}}),
                .informative = text,
                .buttons = {{.title = t("upd.download")}, {.title = t(offered ? "upd.later" : "common.cancel")}}};
    }
    if (failed) return {.message = t("upd.failed"), .informative = "", .buttons = {{.title = "OK"}}, .warning = true};
    return {.message = t("upd.none"),
            .informative = t("settings.version", {{"version", version}}),
            .buttons = {{.title = "OK"}}};
}

void AppShell::openLink(const QUrl& link) {
    // Only the cloud sign-in comes back to the app; the system hands over no scheme but ours.
    if (link.host() == "account") state_->finishAccountSignIn(link.toString().toStdString());
}

void AppShell::reopen() {
    if (!state_) return;
    launch_.showHiddenApp();
    std::vector<QWidget*> windows;
    // A window that has not been made yet is null and left out. The others are passed on in this
    // order, with the welcome first; if there are none, the main window is shown instead.
    for (QWidget* window :
         {welcomeWindow_->window(), mainWindow_->window(), interpreterWindow_->window(), settingsWindow_->window()}) {
        if (window) windows.push_back(window);
    }
    if (windows.empty())
        mainWindow_->show();
    else
        launch_.bringBack(windows);
}

bool AppShell::settingsUnsaved() {
    // The settings window is null before startUp(), which counts as nothing unsaved. A draft
    // counts only while its window exists and it holds changes.
    const SettingsDraft* draft = settingsWindow_ ? settingsWindow_->draft() : nullptr;
    return draft && settingsWindow_->window() && !draft->changes().empty();
}

// Expects an existing settings window, which both callers make sure of through settingsUnsaved().
// `then` receives whether the app may quit.
void AppShell::askToCloseSettings(std::function<void(bool quit)> then) {
    launch_.activate();
    launch_.raiseAndFocus(settingsWindow_->window());
    launch_.askToCloseSettings(*settingsWindow_, std::move(then));
}

bool AppShell::unsavedSettingsMayGo(bool mayAsk) {
    // Saving an empty set of changes tries the failed write again. If it succeeds now, or nothing
    // was left unwritten, there is nothing to ask.
    if (!state_ || !state_->settings().lastSave().unsaved || state_->settings().save({})) return true;
    // When no question may be put, the values that could not be written do not hold up the quit.
    if (!mayAsk) return true;
    launch_.activate();
    const int answer = launch_.showAlert(unsavedSettingsAlert(state_->ui().t()));
    // No answer: the app was made to quit while it asked.
    return answer != Alert::firstButton;
}

Alert AppShell::unsavedSettingsAlert(const Localizer& t) {
    // unsavedSettingsMayGo() takes the first button as a refusal to quit, so the order of these
    // two buttons matters.
    return {.message = t("settings.quitUnsaved"),
            .informative = t("settings.quitUnsavedInfo"),
            .buttons = {{.title = t("settings.keepOpen")}, {.title = t("settings.quitAnyway"), .destructive = true}},
            .warning = true};
}

AppShell::QuitReply AppShell::askToQuit() {
    // Neither a snapshot run nor a quit asked for by another program may stop at a question.
    const bool mayAsk = !launch_.snapshotDir() && !launch_.quitAskedByAnotherProgram();
    if (!unsavedSettingsMayGo(mayAsk)) {
        // The refusal is sent here already; `later` then keeps quit() from answering with a yes of
        // its own.
        launch_.replyToQuit(false);
        return QuitReply::later;
    }
    if (!settingsUnsaved() || !mayAsk) return QuitReply::now;
    // The reply function itself is the callback, so the user's answer goes straight to whoever
    // waits for it, after this method has returned.
    askToCloseSettings(launch_.replyToQuit);
    return QuitReply::later;
}

bool AppShell::sessionMayEnd(bool mayAsk) {
    if (!unsavedSettingsMayGo(mayAsk && !launch_.snapshotDir())) return false;
    if (mayAsk && settingsUnsaved() && !launch_.snapshotDir()) {
        // The session manager waits for this answer; a quit signal meanwhile ends the wait and the app.
        auto answer = std::make_shared<std::optional<bool>>();
        // Shared with the callback, which may still run after the wait was ended from elsewhere
        // and this method has returned.
        auto loop = std::make_shared<QEventLoop>();
        askToCloseSettings([answer, loop](bool quit) {
            *answer = quit;
            loop->quit();
        });
        // The answer may already be there when the call returns. A quit() before exec() has no
        // effect on a QEventLoop, so entering the loop then would wait for an answer that has
        // already come.
        if (!answer->has_value()) loop->exec();
        // Only an explicit no holds up the end of the session; a wait that ended without an answer
        // goes on to the yes below.
        if (answer->has_value() && !**answer) return false;
    }
    launch_.replyToQuit(true);
    return true;
}

void AppShell::quit() {
    // With `later` there is nothing to do: either the refusal has been sent, or the settings
    // question will reply.
    if (askToQuit() == QuitReply::now) launch_.replyToQuit(true);
}

AppShell::AccessGap AppShell::accessGap() {
    // The tests run in this order and the first gap found is the one reported, so a missing bus
    // hides the later ones.
    if (!platform::AccessibilityBus::reachable()) return AccessGap::noAccessibilityBus;
    // A state that cannot be read counts as switched off.
    if (!platform::AccessibilityBus::enabled().value_or(false)) return AccessGap::accessibilityOff;
    if (!platform::Trust::xtestPresent()) return AccessGap::noXTest;
    return AccessGap::none;
}

Alert AppShell::accessibilityAlert(const Localizer& t, AccessGap gap) {
    const std::string why = t("dialog.permMessage");
    std::string informative = why;
    switch (gap) {
        case AccessGap::noAccessibilityBus:
            informative = why + "\n\n" + t("dialog.permNoBus");
            break;
        case AccessGap::accessibilityOff:
            informative = why + "\n\n" + t("dialog.permOff");
            break;
        case AccessGap::noXTest:
            // Replaces the general explanation, where the two cases above add a paragraph to it.
            informative = t("dialog.permNoXTest");
            break;
        case AccessGap::none:
            break;
    }
    return {.message = t("dialog.permTitle"),
            .informative = informative,
            .buttons = {{.title = t("dialog.ok")}, {.title = t("dialog.reopen")}},
            .warning = true};
}

void AppShell::showAccessibilityAlert(AppState& state, const AccessibilityPrompt& prompt) {
    // The request goes out first, so the gap is looked up after it.
    prompt.request();
    const AccessGap gap = prompt.gap();
    if (gap == AccessGap::none) return;
    const std::string name(gapName(gap));
    // The gap whose alert the user answered (SettingsKeys::accessibilityAnswered) is not asked about again.
    if (state.settings().store().text(SettingsKeys::accessibilityAnswered) == name) return;
    AppLaunch::liveActivate();
    const int answer = prompt.run(accessibilityAlert(state.ui().t(), gap));
    // Ended by the app's quit: not answered, so the next start asks again.
    if (answer == Alert::noAnswer) return;
    // Only one name is kept. If "accessibilityOff" was answered and "noXTest" later takes its
    // place, a return of the first gap is asked about again.
    state.settings().save({{std::string(SettingsKeys::accessibilityAnswered.key), name}});
    // The desktop has no settings page for this: asking again is all the second button can do.
    if (answer == Alert::firstButton + 1) prompt.request();
}

void AppShell::showAccessibilityAlert(AppState& state) { showAccessibilityAlert(state, AccessibilityPrompt{}); }

Alert AppShell::settingsSetAsideAlert(const Localizer& t, const std::filesystem::path& file,
                                      const std::filesystem::path& aside) {
    return {.message = t("settings.setAsideTitle"),
            .informative =
                t("settings.setAside", {{"file", lossyUtf8(file.string())}, {"aside", lossyUtf8(aside.string())}}),
            .buttons = {{.title = t("dialog.ok")}},
            .warning = true};
}

std::unique_ptr<QObject> AppShell::memoryPressureSource(std::function<void(bool critical)> record) {
    // The returned object stands for the running watch; startUp() keeps it in memoryPressure_.
    return MemoryPressureWatch::start(std::move(record));
}

}  // namespace tolvex
