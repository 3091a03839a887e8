#pragma once

#include <array>

#include "Audio/AudioSeams.hpp"
#include "Dictation/CleanupAhead.hpp"
#include "Dictation/DictationInsertion.hpp"
#include "Dictation/DictationPieces.hpp"
#include "Dictation/DictationRecognition.hpp"
#include "Dictation/FinalPass.hpp"
#include "Dictation/InputRestartWatch.hpp"
#include "Dictation/LivePreview.hpp"

namespace tolvex {

class AppState;

// The dictation: a hotkey starts and stops listening, and the recognised text is pasted where the user types.
// Main-thread state (the phase, the run and the session) shared by its parts, whose workers touch it only in short
// main-queue jobs that act while the service lives and the generation counter they began under still holds.
class DictationService {
public:
    enum class Phase { idle, recording, transcribing, error };
    // Where the text goes: the app's main window, or the application with this process id.
    struct Target {
        std::int32_t pid = 0;
        bool mainWindow = false;
        friend bool operator==(const Target&, const Target&) = default;
    };
    static constexpr std::size_t levelCount = 18;
    static constexpr double errorSeconds = 3.5;
    static constexpr std::chrono::milliseconds tailTick{25};

    DictationService(AppState& state, std::shared_ptr<MicrophoneCapture> recorder, Clock& clock = Clock::real());
    virtual ~DictationService();  // its parts hold it by reference: it is neither copied nor moved

    // Set by the shell: whether the main window has the focus, inserting into it, opening the voice settings.
    std::function<bool()> mainWindowFocused = [] { return false; };
    std::function<void(const std::string& text)> insertIntoMainWindow = [](const std::string&) {};
    std::function<void()> openVoiceSettings = [] {};
    std::function<void(bool shown)> showPill = [](bool) {};  // the overlay sets it
    // Escape while a run records or transcribes: the shared hotkey center's slot by default.
    std::function<void(std::function<void()> action)> bindEscape;
    std::function<void()> unbindEscape;
    // Whether the microphone may be used, and asking for it; `request` may block (it runs on a worker).
    MicrophonePermission microphonePermission;
    // Recognises a stopped run's samples on a worker, ending the run on the main thread only while `run` still
    // equals the run it was given. The default is the final pass.
    std::function<void(std::vector<float> samples, std::int64_t run, std::stop_token stop)> finish;
    std::function<void()> changed = [] {};  // told on the main thread whenever an observable value changed
    // The recogniser of every session when set (the self-checks install one); it may give none. And opening the
    // cloud connection ahead of a recognition, in the background.
    std::function<std::shared_ptr<SpeechRecognizer>()> makeRecognizer;
    std::function<void()> warmCloud = [this] { cutting_.startCloudWarmUp(); };

    virtual bool isAvailable() const;  // dictation is switched on and the models it needs are present
    // What keeps dictation from starting; none when nothing does.
    enum class Missing { switchedOff, speechModel, voiceActivityModel };
    std::optional<Missing> missing() const;
    std::string hotkeyLabel() const;  // the key caps of the dictation hotkey, joined
    // Starts or stops a dictation (`intoMainWindow` none decides from the focus); abandons the run: back to idle,
    // whatever was under way drops its result.
    virtual void toggle(std::optional<bool> intoMainWindow);
    void cancel();
    // One whisper run over a second of near silence, once per launch, so the first dictation starts warm.
    virtual void warmUp();
    void setPhase(Phase phase, std::optional<std::string> message = std::nullopt);
    // Shows an error or notice for `seconds`, then returns to idle unless something newer came.
    void showError(const std::string& message, double seconds);
    virtual bool isIdle() const;  // nothing is being dictated and no error of one is shown

    Phase phase() const { return phase_; }
    const std::optional<std::string>& message() const { return message_; }
    const std::array<float, levelCount>& levels() const { return levels_; }
    Target target() const { return target_; }
    bool starting() const { return starting_; }
    bool warmedUp() const { return warmedUp_; }
    std::int64_t run() const { return run_; }
    std::int64_t session() const { return session_; }
    std::int64_t errorsShown() const { return errorsShown_; }
    // The focused field of the target application, captured at start; empty for the main window.
    const SharedTask<TextSystem::HistoryField>& historyField() const { return historyField_; }
    const std::shared_ptr<SpeechRecognizer>& server() const { return recognition_.server(); }
    const std::optional<std::string>& lastLanguage() const { return lastLanguage_; }  // the last one recognised
    // The parts of a dictation, each with its own state.
    DictationRecognition& recognition() { return recognition_; }
    DictationPieces& cutting() { return cutting_; }
    const LivePreview& preview() const { return preview_; }
    CleanupAhead& cleanup() { return cleanup_; }
    DictationInsertion& insertion() { return insertion_; }
    const InputRestartWatch& inputWatch() const { return inputWatch_; }

protected:
    AppState& state_;
    const std::shared_ptr<MicrophoneCapture> recorder_;

private:
    friend class DictationRecognition;
    friend class DictationPieces;
    friend class LivePreview;
    friend class CleanupAhead;
    friend class FinalPass;
    friend class DictationInsertion;
    friend class InputRestartWatch;
    friend class DictationChecks;  // drives a session by hand: sets the target, starts the session, stops its loops
    void spawn(std::function<void(std::weak_ptr<DictationService> life, std::stop_token stop)> work);
    void retire(Task<void>& task);  // cancels a task without waiting; it is joined with the other workers
    static void start(const std::weak_ptr<DictationService>& life, std::optional<bool> intoMainWindow,
                      std::stop_token stop);
    void prepareStart(std::optional<bool> intoMainWindow);
    void stop();
    void fail(const std::string& message);
    void abandonRun();
    void clearRecordingGuards();
    void startSession();
    void endSession();
    std::function<void()> cancelAction();
    static std::string messageOf(const std::exception& error);  // a ModelError's text, else the error's own
    template <class T>
    void assign(T& field, T value) {  // stores a changed value and tells the views; an equal one tells nobody
        if (field == value) return;
        field = std::move(value);
        changed();
    }
    Clock& clock_;
    std::shared_ptr<DictationService> life_;  // owns nothing: its weak handles tell workers whether the service lives
    const std::weak_ptr<DictationService> weakLife_;  // read by workers while the service may be going
    Phase phase_ = Phase::idle;
    std::optional<std::string> message_;
    std::array<float, levelCount> levels_{};
    Target target_;
    SharedTask<TextSystem::HistoryField> historyField_;
    bool warmedUp_ = false;
    bool starting_ = false;
    std::int64_t errorsShown_ = 0;
    std::int64_t session_ = 0;
    std::int64_t run_ = 0;
    std::stop_source sessionStop_;  // asked at the session's end: its server's early start stops waiting
    std::stop_source runStop_;      // asked when the stopped run is cancelled or fails: its final work stops
    std::optional<std::string> lastLanguage_;
    std::vector<Task<void>> workers_;  // the service's own tasks; cancelled and joined when it goes
    Task<void> warmUpRun_;
    DictationRecognition recognition_{*this};
    DictationPieces cutting_{*this};
    LivePreview preview_{*this};
    CleanupAhead cleanup_{*this};
    FinalPass finalPass_{*this};
    DictationInsertion insertion_{*this};
    InputRestartWatch inputWatch_{*this};
};

}  // namespace tolvex
