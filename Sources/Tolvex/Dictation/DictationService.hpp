#pragma once

#include <array>
#include <cstdint>
#include <exception>
#include <set>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "Concurrency/Clock.hpp"
#include "Concurrency/Promise.hpp"
#include "Concurrency/SharedTask.hpp"
#include "Concurrency/Task.hpp"
#include "Audio/AudioSeams.hpp"
#include "OtherApps/TextSystem.hpp"
#include "Audio/MicrophoneCapture.hpp"
#include "Interpreter/InputRestarts.hpp"
#include "Recognition/Dictation.hpp"
#include "Recognition/DictationAhead.hpp"
#include "Recognition/SpeechRecognizer.hpp"
#include "Storage/HistoryStore.hpp"
#include "TextEngine/AssistEngine.hpp"

namespace tolvex {

class AppState;
class WhisperServer;

class DictationChecks;

namespace test {
struct FinishSeams;
}

// The dictation: a hotkey starts and stops listening, and the recognised text is pasted where the user types.
// Main-thread state. Its blocking steps run on worker tasks that read and write the state only in short jobs on
// the main queue; a job acts only while the service lives and the generation counter it began under still holds.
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
    static constexpr std::size_t tailWindow = 160'000;  // ten seconds of samples
    static constexpr double tailQuietSeconds = 0.15;
    static constexpr std::chrono::seconds warmUpLimit{180};
    static constexpr std::chrono::milliseconds previewEvery{250};
    static constexpr std::size_t localPreviewWindow = 448'000;  // the last 28 s go to a local recogniser
    static constexpr std::size_t cloudPreviewWindow = 192'000;  // and the last 12 s to the cloud
    static constexpr std::int64_t cloudPreviewNeeds = 48'000;   // new samples before the next cloud draft

    DictationService(AppState& state, std::shared_ptr<MicrophoneCapture> recorder, Clock& clock = Clock::real());
    virtual ~DictationService();
    DictationService(const DictationService&) = delete;
    DictationService& operator=(const DictationService&) = delete;

    // Set by the shell: whether the main window has the focus, inserting into it, opening the voice settings.
    std::function<bool()> mainWindowFocused = [] { return false; };
    std::function<void(const std::string& text)> insertIntoMainWindow = [](const std::string&) {};
    std::function<void()> openVoiceSettings = [] {};
    // Shows or hides the pill; the overlay sets it.
    std::function<void(bool shown)> showPill = [](bool) {};
    // Escape while a run records or transcribes: the shared hotkey center's slot by default.
    std::function<void(std::function<void()> action)> bindEscape;
    std::function<void()> unbindEscape;
    // Whether the microphone may be used, and asking for it; `request` may block (it runs on a worker).
    MicrophonePermission microphonePermission;
    // Recognises the samples of a stopped run, on a worker; it must end the run on the main thread only while
    // `run` still equals the run it was given. The default recognises what is left, joins the texts, cleans them
    // up as the settings ask, inserts them and returns to idle or shows how it went.
    std::function<void(std::vector<float> samples, std::int64_t run, std::stop_token stop)> finish;
    // Told on the main thread whenever an observable value changed.
    std::function<void()> changed = [] {};
    // The recogniser of every session when set (the self-checks install one); it may give none.
    std::function<std::shared_ptr<SpeechRecognizer>()> makeRecognizer;
    // Opens the cloud connection ahead of a recognition, in the background; the outcome is ignored.
    std::function<void()> warmCloud = [this] { startCloudWarmUp(); };

    // Dictation is switched on and the models it needs are present.
    virtual bool isAvailable() const;
    // The key caps of the dictation hotkey, joined.
    std::string hotkeyLabel() const;
    // Starts or stops a dictation; `intoMainWindow` none decides from the focus.
    virtual void toggle(std::optional<bool> intoMainWindow);
    // Abandons the run: back to idle, whatever was under way drops its result.
    void cancel();
    // One whisper run over a second of near silence, once per launch, so the first dictation starts warm.
    virtual void warmUp();
    void setPhase(Phase phase, std::optional<std::string> message = std::nullopt);
    // Shows an error or notice for `seconds`, then returns to idle unless something newer came.
    void showError(const std::string& message, double seconds);

    // Observable state.
    Phase phase() const { return phase_; }
    const std::optional<std::string>& message() const { return message_; }
    const std::string& previewText() const { return previewText_; }
    bool livePreview() const { return livePreview_; }
    const std::array<float, levelCount>& levels() const { return levels_; }
    Target target() const { return target_; }
    bool starting() const { return starting_; }
    bool warmedUp() const { return warmedUp_; }
    std::int64_t run() const { return run_; }
    std::int64_t session() const { return session_; }
    std::int64_t errorsShown() const { return errorsShown_; }
    // The focused field of the target application, captured at start; empty for the main window.
    const SharedTask<TextSystem::HistoryField>& historyField() const { return historyField_; }
    const InputRestarts& restarts() const { return restarts_; }
    // Whether nothing is being dictated and no error of one is shown.
    virtual bool isIdle() const;

    // The dictation languages: the main one ("auto" to detect) and the extra ones the speaker uses.
    struct Languages {
        std::string main;
        std::vector<std::string> extras;
    };
    Languages languages() const;
    // The languages the speaker is known to use, and the likeliest of them.
    struct KnownLanguages {
        std::set<std::string> known;
        std::string guess;
    };
    KnownLanguages knownLanguages() const;
    // The dictation terms that go to the recogniser; none when the clean-up will use them instead.
    std::vector<std::string> termsForWhisper() const;

    // The recogniser threads for this many usable processors: two left free, between 2 and 8.
    static int recognitionThreads(int processors);
    // The processors this process may run on.
    static int activeProcessors();

    // The session's recogniser, its language state and the live preview's.
    const std::shared_ptr<SpeechRecognizer>& server() const { return server_; }
    const std::optional<std::string>& lastLanguage() const { return lastLanguage_; }
    const std::optional<std::string>& previewLanguage() const { return previewLanguage_; }
    bool draftLanguageSettled() const { return draftLanguageSettled_; }
    std::optional<std::int64_t> detectedAt() const { return detectedAt_; }
    std::int64_t recognisedUpTo() const { return recognisedUpTo_; }

    // Recognises one stretch of the session on the calling worker: in the settled, fixed, main-plus-extras or
    // automatic language, with whisper-cli when there is no recogniser or the local one fails. `stillWanted` is
    // asked on the main thread, only after a failure; an unwanted result is empty. Throws a cloud failure and
    // whisper-cli's.
    using StillWanted = std::function<bool(const DictationService&)>;
    SpeechRecognizer::DetectedText recogniseOnce(std::vector<float> samples, StillWanted stillWanted,
                                                 std::stop_token stop);
    // One whisper-cli run over the samples in `language` ("auto" to detect), on the calling worker.
    std::string transcribeOnce(std::vector<float> samples, const std::string& language, std::stop_token stop);

    // A stretch of the recording cut while recording, and its text once recognised.
    struct Piece {
        Dictation::Piece range;
        std::optional<std::string> text;
        std::optional<std::string> language;
    };
    // The speculative recognition of the uncut tail, made while the speaker pauses.
    struct Ahead {
        Dictation::Piece range;
        SharedTask<SpeechRecognizer::DetectedText> task;
    };

    // Main thread: starts cutting pieces and speculating for the current session.
    void startPieceLoop();
    // The pieces cut so far and where the next one begins.
    const std::vector<Piece>& pieces() const { return pieces_; }
    std::int64_t cutAt() const { return cutAt_; }
    // The stretch recognised speculatively, while one is held.
    std::optional<Dictation::Piece> aheadRange() const;
    // On a worker: the speculative result while it still covers the rest of `samples` after the last cut; the held
    // speculation is gone afterwards either way.
    std::optional<SpeechRecognizer::DetectedText> takeAhead(const std::vector<float>& samples, std::stop_token stop);
    // Main thread: one step of cleaning up finished sentences before the stop.
    void cleanUpAhead();
    // On a worker: the whole dictation cleaned up, reusing what was cleaned ahead; no text when nothing came back.
    AssistEngine::CleanedDictation cleanedWhole(const std::string& text, const std::optional<std::string>& language,
                                                std::stop_token stop);
    // On a worker: hands the finished text to the run's target. Throws only CancellationError.
    void insert(const std::string& text, std::stop_token stop);
    // Main thread: the notice the insertion left (the text stayed on the clipboard, say), taken away.
    std::optional<std::string> takeInsertNotice();
    // Whether a paste into another application is under way.
    bool inserting() const { return inserting_; }

    // Clean-up of the dictated text, ahead while recording and at the end.
    // Whether the dictation is cleaned up by the dictation prompt (not merely proofread, not left as recognised).
    bool cleansUp() const;
    // The text recognised so far, in recording order up to the first piece still being recognised, and the
    // language all its pieces share.
    struct SoFar {
        std::string text;
        std::optional<std::string> language;
    };
    SoFar textSoFar() const;
    const DictationAhead& cleanAhead() const { return cleanAhead_; }
    const std::optional<std::string>& cleanPart() const { return cleanPart_; }
    bool cleanAheadFailed() const { return cleanAheadFailed_; }
    // Main thread: forgets what was cleaned ahead; a part in flight drops its result.
    void dropCleanAhead();
    // Tests give the pieces' texts here instead of recognising audio.
    std::vector<Piece>& piecesForTesting() { return pieces_; }

protected:
    AppState& state_;
    const std::shared_ptr<MicrophoneCapture> recorder_;

private:
    // Runs `work` on a worker that the service cancels and joins when it goes.
    void spawn(std::function<void(std::weak_ptr<DictationService> life, std::stop_token stop)> work);

    static void start(const std::weak_ptr<DictationService>& life, std::optional<bool> intoMainWindow, std::stop_token stop);
    void prepareStart(std::optional<bool> intoMainWindow);
    void stop();
    static void recordTail(const std::weak_ptr<DictationService>& life, MicrophoneCapture& recorder, Clock& clock,
                           std::int64_t run, std::stop_token stop);
    void fail(const std::string& message);
    void abandonRun();
    void clearRecordingGuards();
    void startSession();
    void chooseRecognizer(const Languages& languages);
    void startServerEarly(const std::shared_ptr<WhisperServer>& server);
    void releaseServer();
    void startPreviewLoop();
    void stopPreview();
    static void previewTick(const std::weak_ptr<DictationService>& life, std::stop_token stop);
    static void draftPass(const std::weak_ptr<DictationService>& life, std::shared_ptr<SpeechRecognizer> server,
                          std::vector<float> window, std::int64_t count, std::int64_t session, std::stop_token stop);
    void endSession();
    void pushLevel(float level);
    std::function<void()> cancelAction();
    bool warmUpAllowed() const;

    // Input restarts
    void inputChanged();
    static void restartInput(const std::weak_ptr<DictationService>& life, std::int64_t session, MicrophoneCapture& recorder,
                             Clock& clock, std::stop_token stop);
    void dropInputRestart();
    // Cancels a task of the service without waiting for it; it is joined with the other workers.
    void retire(Task<void>& task);

    // Clean-up
    struct CleanRequest;
    CleanRequest cleanRequest() const;
    void settleCleanPart(const std::string& part, const AssistEngine::CleanedDictation& cleaned,
                         const std::optional<std::string>& language);
    // A failure as the user reads it: a ModelError's text, else the error's own.
    static std::string messageOf(const std::exception& error);
    // Stores a changed value and tells the views; an equal one tells nobody.
    template <class T>
    void assign(T& field, T value) {
        if (field == value) return;
        field = std::move(value);
        changed();
    }

    Clock& clock_;
    std::shared_ptr<DictationService> life_;  // owns nothing: its weak handles tell workers whether the service lives
    const std::weak_ptr<DictationService> weakLife_;  // read by workers while the service may be going
    Phase phase_ = Phase::idle;
    std::optional<std::string> message_;
    std::string previewText_;
    bool livePreview_ = false;
    std::array<float, levelCount> levels_{};
    Target target_;
    SharedTask<TextSystem::HistoryField> historyField_;
    std::int64_t session_ = 0;
    std::stop_source sessionStop_;  // asked at the session's end: its server's early start stops waiting
    std::stop_source runStop_;      // asked when the stopped run is cancelled or fails: its final work stops
    std::vector<Piece> pieces_;
    std::int64_t cutAt_ = 0;
    std::optional<SharedTask<bool>> pieceTask_;  // the newest piece's recognition while it runs
    std::optional<Ahead> ahead_;
    std::optional<std::string> insertNotice_;
    // Insertion: a paste into another application is under way; what its report of a text left on the clipboard
    // shows.
    bool inserting_ = false;
    void leftOnClipboard(TextSystem::LeftOnClipboard reason, const HistoryEntry& entry, const WindowKeys& keys);
    bool warmedUp_ = false;
    bool starting_ = false;
    InputRestarts restarts_;
    std::int64_t errorsShown_ = 0;
    std::int64_t run_ = 0;
    std::shared_ptr<SpeechRecognizer> server_;
    std::optional<std::string> lastLanguage_;
    std::optional<std::string> previewLanguage_;
    std::optional<std::int64_t> detectedAt_;
    bool draftLanguageSettled_ = false;
    std::int64_t recognisedUpTo_ = 0;
    std::optional<SharedTask<bool>> previewTask_;  // the draft pass under way
    Task<void> previewLoop_;
    std::vector<Task<void>> workers_;  // the service's own tasks; cancelled and joined when it goes
    Task<void> warmUpRun_;

    // Input restarts
    Task<void> inputRestart_;  // the restart waiting for the input to settle

    // Clean-up
    DictationAhead cleanAhead_;
    struct CleanTask {
        Task<void> work;
        Promise<void> settled;  // once the part is recorded, has failed or was dropped
    };
    std::optional<CleanTask> cleanTask_;  // the part in flight
    std::optional<std::string> cleanPart_;
    bool cleanAheadFailed_ = false;
    bool cleanAheadCutOff_ = false;  // a part taken is partly as dictated: an answer was cut off
    std::int64_t cleanSession_ = 0;

    // Pieces, speculation and cloud warm-ups.
    static constexpr std::int64_t pieceSamples = std::int64_t{Dictation::maxPieceSeconds} * Dictation::sampleRate;
    static constexpr std::int64_t shortestPiece = Dictation::sampleRate;
    static constexpr std::int64_t quietLookBack = 160'000;  // ten seconds of samples
    static constexpr std::chrono::seconds pieceEvery{1};
    static constexpr std::chrono::milliseconds aheadEvery{150};
    Task<void> repeatWhileRecording(Clock::Duration period, std::function<void(DictationService&)> tick);
    void cutPiece();
    void recogniseAhead();
    bool speculates();
    void keepCloudWarm();
    void dropPieceWork();
    void startCloudWarmUp();
    static void recognisePiece(const std::weak_ptr<DictationService>& life, std::vector<float> samples, std::int64_t session,
                               std::size_t index, std::stop_token stop);
    static SpeechRecognizer::DetectedText recognise(const std::weak_ptr<DictationService>& life, std::vector<float> samples,
                                                    StillWanted stillWanted, std::stop_token stop);
    static SpeechRecognizer::DetectedText recogniseOnceFor(const std::weak_ptr<DictationService>& life, std::vector<float> samples,
                                                           StillWanted stillWanted, std::stop_token stop);
    static std::string transcribeOnceFor(const std::weak_ptr<DictationService>& life, std::vector<float> samples,
                                         const std::string& language, std::stop_token stop);
    Task<void> pieceLoop_;
    Task<void> aheadLoop_;
    std::optional<Clock::Instant> warmedAt_;  // the session's last cloud warm-up

    // Final transcription: after the stop, the rest is recognised, joined, cleaned up when asked and inserted.
    static constexpr std::size_t shortestRecording = 4'800;  // 0.3 s: shorter recordings and tail ranges are dropped
    static constexpr double noticeSeconds = 6;
    static constexpr std::size_t livePrintLength = 60;
    struct Transcript {
        std::string text;
        std::exception_ptr failure;  // the first recognition that failed, held while others gave text
        std::optional<std::string> language;
    };
    void finishRun(std::vector<float> samples, std::int64_t run, std::stop_token stop);
    Transcript transcribeAll(const std::vector<float>& samples, std::stop_token stop);
    // The text to insert, and whether the clean-up left some of it as dictated because an answer was cut off.
    struct Cleaned {
        std::string text;
        bool cutOff = false;
    };
    Cleaned cleanedUp(const Transcript& transcript, std::stop_token stop);
    static std::string describe(const std::exception_ptr& error);
    friend struct test::FinishSeams;
    // The self-checks drive a session by hand: they set the target, start the session and stop its loops.
    friend class DictationChecks;
};

}  // namespace tolvex
