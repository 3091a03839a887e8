#pragma once

#include <QObject>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "App/DueCheck.hpp"
#include "Cloud/Updates.hpp"
#include "Concurrency/Task.hpp"
#include "Dictation/DictationOverlay.hpp"
#include "Shell/Alert.hpp"
#include "Shell/AppLaunch.hpp"

namespace tolvex {

class MainWindowController;
class QuickPanelController;
class WelcomeWindowController;
class InterpreterWindowController;

// The app's composition root: when launching finishes it builds the one app state, creates every window controller
// and service, wires them to each other, starts the periodic checks and applies the settings. It lives as long as
// the process and owns everything it creates. Main thread only; every callback it installs elsewhere holds it
// weakly. Its calls outside itself go through the launch record.
class AppShell : public QObject {
    Q_OBJECT

public:
    static constexpr double dueCheckSeconds = 600;
    static constexpr double updateEverySeconds = 14'400;
    static constexpr double firstUpdateSeconds = 20;
    // The same release is offered again in one run only after this long.
    static constexpr double offerAgainSeconds = 86'400;

    explicit AppShell(AppLaunch launch);
    ~AppShell() override;

    // The start-up sequence; runs once.
    void startUp();
    // Links the app was asked to open: kept until the state exists, then each goes to openLink().
    void open(const std::vector<QUrl>& links);
    enum class QuitReply { now, later };
    // A quit request: now, or later through the launch record's replyToQuit once unsaved settings edits are
    // saved or discarded. Settings the store could not write are tried once more first; when they still cannot be
    // written, the user chooses between staying and quitting without them; staying answers later, with false.
    QuitReply askToQuit();
    // A quit from the app's own menus: ends the app unless the request waits for an answer.
    void quit();
    // The session manager's quit at log-out: asks about unsaved settings edits only when the session allows it
    // (`mayAsk`), and answers false to cancel the log-out; otherwise the app quits.
    bool sessionMayEnd(bool mayAsk);
    // The end of the process: the interpreter and the inline assistant stop, every helper is ended.
    void shutDown();

    const AppLaunch& launch() const { return launch_; }
    AppState* state() const { return state_.get(); }
    TrayIconController* trayIcon() const { return trayIcon_.get(); }
    MainWindowController* mainWindow() const { return mainWindow_.get(); }
    QuickPanelController* quickPanel() const { return quickPanel_.get(); }
    SettingsWindowController* settingsWindow() const { return settingsWindow_.get(); }
    WelcomeWindowController* welcomeWindow() const { return welcomeWindow_.get(); }
    DictationService* dictation() const { return dictation_.get(); }
    DictationOverlay* dictationOverlay() const { return dictationOverlay_.get(); }
    InterpreterService* interpreter() const { return interpreter_.get(); }
    InterpreterWindowController* interpreterWindow() const { return interpreterWindow_.get(); }
    InlineAssistService* inlineAssist() const { return inlineAssist_.get(); }
    const std::vector<QUrl>& launchLinks() const { return launchLinks_; }
    const DueCheck& dailyCheck() const { return dailyCheck_; }
    bool launchTaskStarted() const { return launchTaskStarted_; }

    // --- Settings, hotkeys, links and updates; virtual so that a test can record the calls in their order ---
    virtual void resolveDictationLanguages();
    virtual void applySettings();
    virtual void settingsSaved(const std::set<std::string>& keys);
    virtual void openSettings();
    virtual void permissionNeeded();
    virtual void quickTranslate();
    virtual void grammar();
    // The menu's update action: the manual check runs next on the main thread.
    virtual void checkForUpdates();
    // The manual check, then its dialog; nothing while one is running.
    void checkForUpdatesNow();
    // Offers the found release in a dialog, unless the user is busy or it was offered in this run less than a day ago.
    void offerFoundUpdate();
    // One link that reached the app after start.
    virtual void openLink(const QUrl& link);
    // The app was started again without a link.
    virtual void reopen();
    // The background update check with its offer.
    virtual void startBackgroundUpdate();
    // The update dialog: a found release (`update`), else the failed check, else nothing newer than `version`.
    // `offered`: shown unasked, so its second button puts it off.
    static Alert updateAlert(const Localizer& t, const std::optional<UpdateFeed>& update, bool failed,
                             const std::string& version, bool offered);
    // What still keeps other applications' text out of reach once accessibility was asked for.
    enum class AccessGap { none, noAccessibilityBus, accessibilityOff, noXTest };
    // The gap on this desktop now.
    static AccessGap accessGap();
    // The alert that says what is missing and what the user can do.
    static Alert accessibilityAlert(const Localizer& t, AccessGap gap);
    // The steps of the accessibility prompt, each replaceable.
    struct AccessibilityPrompt {
        std::function<void()> request = AppLaunch::liveRequestTrust;
        std::function<AccessGap()> gap = accessGap;
        std::function<int(const Alert&)> run = Alert::runModal;
    };
    // Switches the desktop's accessibility on; when something is still missing, says what, unless the user
    // answered the alert for that before. Its second button asks again.
    static void showAccessibilityAlert(AppState& state, const AccessibilityPrompt& prompt);
    static void showAccessibilityAlert(AppState& state);
    // Says once, at the start that found it, that the settings file could not be read and where it was kept.
    static Alert settingsSetAsideAlert(const Localizer& t, const std::filesystem::path& file,
                                       const std::filesystem::path& aside);
    // Asks whether to quit though the latest settings changes could not be written: staying is the first button.
    static Alert unsavedSettingsAlert(const Localizer& t);
    // The source of the system's memory-pressure reports, kept alive by the shell; `record` runs on its thread.
    static std::unique_ptr<QObject> memoryPressureSource(std::function<void(bool critical)> record);

protected:
    // Prunes the history to "historyDays"; a removal bumps the history version.
    virtual void pruneHistory();

private:
    // Reads text on a worker and gives what the quick panel shows of it.
    using TextAction = std::function<std::function<void(QuickPanelController& hud)>(const AppLaunch::TextCapture& text,
                                                                                    std::stop_token stop)>;

    // Runs the action on a worker of its own and shows its result on the main thread; a later press does not stop
    // an earlier one.
    void startTextAction(TextAction action);
    void installMenu();
    void makeWindows();
    void makeServices();
    void makeTray();
    bool settingsUnsaved();
    // Settings that the store could not write are written once more; when that fails too, the user is asked when
    // `mayAsk`. Answers whether the quit may go on.
    bool unsavedSettingsMayGo(bool mayAsk);
    // Brings the settings window forward and asks it to close; `then` gets whether the quit may go on.
    void askToCloseSettings(std::function<void(bool quit)> then);
    void startDueChecks();
    void runLaunchTask();
    // Says once which of the hotkeys other programs hold, and where they are changed.
    void tellHeldHotkeys();
    // Reads the history on a worker, pruning it when given the days; the views reload once it is read.
    void readHistory(std::optional<int> pruneDays);
    void showMainWindow();

    const AppLaunch launch_;
    std::unique_ptr<AppState> state_;
    std::unique_ptr<TrayIconController> trayIcon_;
    std::unique_ptr<MainWindowController> mainWindow_;
    std::unique_ptr<QuickPanelController> quickPanel_;
    std::unique_ptr<SettingsWindowController> settingsWindow_;
    std::unique_ptr<WelcomeWindowController> welcomeWindow_;
    std::unique_ptr<DictationService> dictation_;
    std::unique_ptr<DictationOverlay> dictationOverlay_;  // goes before the service
    std::unique_ptr<InterpreterService> interpreter_;
    std::unique_ptr<InterpreterWindowController> interpreterWindow_;
    std::unique_ptr<class TeleprompterController> teleprompter_;
    std::unique_ptr<InlineAssistService> inlineAssist_;
    std::vector<QUrl> launchLinks_;
    DueCheck dailyCheck_{updateEverySeconds};
    std::function<void()> runDueChecks_;
    bool launchTaskStarted_ = false;
    bool offeredThisLaunch_ = false;
    // The input-monitoring prompt and the jump to the permissions tab happen once per run.
    bool askedInputMonitoring_ = false;
    std::unique_ptr<QObject> memoryPressure_;
    std::unique_ptr<class HistoryFirstRead> historyRead_;  // before the state goes, its worker is waited for
    bool launchTaskRan_ = false;
    bool historyUnreadToTell_ = false;
    // Last, so that the captures still running are stopped and waited for before anything else goes.
    std::vector<Task<void>> textActions_;
};

}  // namespace tolvex
