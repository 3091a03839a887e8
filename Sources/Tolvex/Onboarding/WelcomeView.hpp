#pragma once

#include <QPointer>
#include <QWidget>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Concurrency/Task.hpp"
#include "Kit/A/AContainers.hpp"
#include "Kit/Popups/AMenuEntry.hpp"
#include "LanguageModels/LocalLlmCatalog.hpp"
#include "ModelFiles/DeviceSpeed.hpp"
#include "ModelFiles/FileDownload.hpp"
#include "Onboarding/WelcomeDownloads.hpp"
#include "Onboarding/WelcomeMode.hpp"
#include "State/SettingsSection.hpp"

class QAbstractButton;
class QScrollArea;
class QVBoxLayout;

namespace tolvex {

class AppState;

// The content of the welcome window: the steps bar, the current step and the footer, over the kit's background.
// It reads everything it shows from the app state, and shows it again whenever a setting, a model's status or a
// measurement changes. Main thread only.
class WelcomeView : public QWidget {
    Q_OBJECT

public:
    using Keys = std::set<std::string>;

    // The work the chosen mode still needs: the recogniser, the voice, and local language models in catalogue order.
    struct Pending {
        bool whisper = false;
        bool voice = false;
        std::vector<std::string> local;
        bool operator==(const Pending&) const = default;
        bool any() const { return whisper || voice || !local.empty(); }
    };

    // A download row's status of one engine.
    struct RowStatus {
        bool installed = false;
        bool downloading = false;
        std::int64_t received = 0;
        std::int64_t total = 0;
        std::optional<std::string> error;
        std::optional<DownloadPhase> phase{};
        std::optional<RetryReason> retryReason{};
        bool operator==(const RowStatus&) const = default;
    };

    // Where the model of one engine that the chosen mode needs stands: ready, on its way (downloading or queued),
    // or failed (not installed, not downloading, with an error).
    enum class Need { ready, coming, failed };

    // The speed of one engine's current model: measuring (with a fraction done), rated, failed (the measurement
    // failed and can be asked again), not measured (nothing will measure it: its download failed, or the
    // measurement ended without a figure), or waiting for the downloads or the measurement.
    struct SpeedStatus {
        enum class Form { measuring, rated, failed, unmeasured, waiting };
        Form form = Form::waiting;
        double fraction = 0;
        APill::Kind kind = APill::Kind::neu;
        std::string text;
        bool operator==(const SpeedStatus&) const = default;
    };

    static constexpr std::int64_t pollSeconds = 2;
    // The width of a step's content, and the side margins around it: full where the window has room, at least the
    // minimum on a small screen.
    static constexpr int contentWidth = 900;
    static constexpr int fullSide = 150;
    static constexpr int minimumSide = 24;

    // `finish` ends the flow with the changed keys; `saved` reports keys changed while it goes on.
    WelcomeView(AppState& state, std::optional<WelcomeMode> mode, WelcomeStep step,
                std::function<void(const Keys&)> finish, std::function<void(const Keys&)> saved,
                WelcomeDownloads& downloads, QWidget* parent = nullptr);

    std::optional<WelcomeMode> mode() const { return mode_; }
    WelcomeStep step() const { return step_; }
    bool wantWhisper() const { return wantWhisper_; }
    bool wantVoice() const { return wantVoice_; }
    const std::set<std::string>& wantLocal() const { return wantLocal_; }

    // The catalogue's first model fit for all four text tasks, else its last; none when it is empty.
    static std::optional<std::string> defaultLocalModel(const LocalLlmCatalog& catalog);

    // --- What the steps compute ---
    Pending pending() const;
    // Saves the chosen local model that stands last in catalogue order as "localLlmModel" (local and hybrid only).
    Keys markChosenModel();
    // Bytes a mode downloads.
    std::int64_t size(WelcomeMode mode) const;
    RowStatus rowStatus(ModelEngine engine) const;
    SpeedStatus speedStatus(ModelEngine engine) const;
    Need need(ModelEngine engine) const;
    // What the missing model of a needed engine means for the user: none while it is ready.
    std::optional<std::string> needNote(ModelEngine engine) const;
    // The notes of every engine the mode needs whose model is missing, in the download rows' order.
    std::vector<std::string> waitingNotes() const;
    // The slowest downloaded model against its limit, in words; none when every model is fast enough.
    std::optional<std::string> slowHint() const;
    // The engines of the download rows and of the speed rows, in their order.
    std::vector<ModelEngine> downloadEngines() const;
    std::vector<ModelEngine> speedEngines() const;

    // --- What the controls do ---
    // Picks a mode; the downloads of local models that it does not need stop and keep what they have.
    void choose(WelcomeMode mode);
    void addSpoken(const std::string& code);
    void removeSpoken(const std::string& code, const std::string& main, const std::vector<std::string>& extras);
    void setTarget(const std::string& code);
    // The add menu's entries: every language without a chip, each adding itself when picked.
    std::vector<AMenuEntry> addMenuEntries();
    // Starts the pending downloads and, for local and hybrid, the measurement after them.
    void download();
    // Starts the download of one engine's model again when it is pending, and the measurement after it.
    void retryDownload(ModelEngine engine);
    // Measures one engine's downloaded models again.
    void retryMeasurement(ModelEngine engine);
    // Writes the choice when the flow ends through its last step and starts the work that follows.
    Keys applyChoice();
    void goOn();
    void back();
    void skip();
    void openApp();
    void signIn();

    // Opens a settings section of the main window; the main window's route unless a test replaces it.
    std::function<void(SettingsSection section, const std::optional<std::string>& panel)> openSettings;

    // The spoken languages: the main one ("auto" for none) and the others.
    std::string mainLanguage() const;
    std::vector<std::string> extraLanguages() const;
    std::vector<std::string> spoken() const;
    std::string target() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void setStep(WelcomeStep step);
    void fitMargins();
    void stepShown();
    void rebuild();
    void refreshLive();
    void measureAfterDownloads();
    void startWhisper();
    void startVoice();
    void startLocal(std::vector<std::string> ids);
    void pauseLocalDownloads();
    QWidget* retryButton(const std::function<void()>& retry);
    bool snapshot() const;

    QWidget* stepsBar();
    QWidget* heading(const std::string& title, const std::string& subtitle);
    QWidget* modeStep();
    QWidget* modeCard(WelcomeMode mode);
    QWidget* languagesStep();
    QWidget* downloadRow(ModelEngine engine);
    // What a downloading row says: connecting, trying again and why, or the bytes so far.
    std::string downloadingText(const RowStatus& status) const;
    QWidget* speedStep();
    QWidget* speedRow(ModelEngine engine);
    QWidget* speedStatusView(ModelEngine engine);
    QWidget* finishStep();
    QWidget* keyCard(const std::string& icon, const std::string& title, const std::string& description,
                     const std::string& hotkey);
    QWidget* footer();
    void fillLive();

    AppState& state_;
    std::function<void(const Keys&)> finish_;
    std::function<void(const Keys&)> saved_;
    WelcomeDownloads& downloads_;
    std::optional<WelcomeMode> mode_;
    WelcomeStep step_;
    bool wantWhisper_;
    bool wantVoice_ = true;
    std::set<std::string> wantLocal_;
    // Whether the local models task still downloads the models after the current one; a new task has its own.
    std::shared_ptr<std::atomic_bool> localWanted_ = std::make_shared<std::atomic_bool>(true);

    QWidget* background_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QVBoxLayout* stack_ = nullptr;        // the steps bar and the step, inside the scroll area
    QVBoxLayout* footerStack_ = nullptr;  // the footer, below it
    QPointer<QAbstractButton> mainButton_;
    QPointer<QWidget> page_;
    QPointer<QWidget> live_;
    QVBoxLayout* liveLayout_ = nullptr;
    std::vector<std::string> shownNotes_;  // the waiting notes the last step shows
};

}  // namespace tolvex
