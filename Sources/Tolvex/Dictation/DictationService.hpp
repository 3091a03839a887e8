#pragma once

#include <array>
#include <span>

#include "Dictation/CleanupAhead.hpp"
#include "Dictation/DictationContext.hpp"
#include "Dictation/DictationInsertion.hpp"
#include "Dictation/DictationPieces.hpp"
#include "Dictation/DictationRecognition.hpp"
#include "Dictation/FinalPass.hpp"
#include "Dictation/InputRestartWatch.hpp"
#include "Dictation/LivePreview.hpp"
#include "State/MicrophonePermission.hpp"

namespace tolvex {

class Localizer;

// The dictation: a hotkey starts and stops listening, and the recognised text is pasted where the user types.
// It moves the phase, the run and the session on and wires its parts, each with its own state, to one another;
// their workers touch them only in short main-queue jobs that act while the dictation lives and the counter they
// began under still holds.
class DictationService {
public:
    using Phase = DictationContext::Phase;
    static constexpr std::size_t levelCount = 18;
    static constexpr std::chrono::milliseconds tailTick{25};

    // The roles outlive the service.
    DictationService(const KitContext& ui, SettingsState& settings, ModelsState& models, RecordsState& records,
                     ServiceLinks& links, const SharedData& shared, std::shared_ptr<MicrophoneCapture> recorder,
                     Clock& clock = Clock::real());
    virtual ~DictationService();  // its parts hold one another by reference: it is neither copied nor moved

    // What keeps dictation from starting; none when nothing does.
    enum class Missing { switchedOff, speechModel, voiceActivityModel };
    // Set by the shell: whether the main window has the focus, inserting into it, opening the settings where what
    // is missing is set right.
    std::function<bool()> mainWindowFocused = [] { return false; };
    std::function<void(const std::string& text)> insertIntoMainWindow = [](const std::string&) {};
    std::function<void(Missing missing)> openVoiceSettings = [](Missing) {};
    std::function<void(bool shown)> showPill = [](bool) {};  // the overlay sets it
    // Escape while a run records or transcribes: the shared hotkey center's slot by default.
    std::function<void(std::function<void()> action)> bindEscape;
    std::function<void()> unbindEscape;
    // Whether the microphone may be used, and asking for it; `request` may block (it runs on a worker).
    MicrophonePermission microphonePermission;
    // Recognises a stopped run's samples on a worker, ending the run on the main thread only while the run still
    // equals the run it was given. The default is the final pass.
    std::function<void(std::vector<float> samples, std::int64_t run, std::stop_token stop)> finish;
    std::function<void()> changed = [] {};  // told on the main thread whenever an observable value changed

    virtual bool isAvailable() const;  // dictation is switched on and the models it needs are present
    std::optional<Missing> missing() const;
    // What the pill says when a press finds something missing, and the title of its button to the settings (empty
    // where there is nothing to set: the model downloads by itself).
    struct MissingNotice {
        std::string message, action;
    };
    static MissingNotice missingNotice(const Localizer& t, Missing missing);
    std::string hotkeyLabel() const;  // the key caps of the dictation hotkey, joined
    // Starts or stops a dictation (`intoMainWindow` none decides from the focus); while something is missing, the
    // pill says what, with a button to the settings, for `missingSeconds`.
    virtual void toggle(std::optional<bool> intoMainWindow);
    static constexpr double missingSeconds = 8;
    // The pill's button, while its notice shows one: the settings open and the pill goes.
    void runNoticeAction();
    void cancel();
    // One whisper run over a second of near silence, once per launch, so the first dictation starts warm.
    virtual void warmUp();
    void setPhase(Phase phase, std::optional<std::string> message = std::nullopt);
    // Shows an error or notice for `seconds`, then returns to idle unless something newer came.
    void showError(const std::string& message, double seconds);
    virtual bool isIdle() const;  // nothing is being dictated and no error of one is shown
    // The development checks drive a session by hand, into the main window or, pasting, into the application of
    // `pasteInto`: it begins in `phase` (recording also starts cutting pieces), is fed sound chunk by chunk (each
    // moves the level bars on), and a recording ends without its tail; `finishByHand` recognises and inserts what
    // was fed, on a worker, then calls `done` on the main thread.
    void beginByHand(Phase phase, std::optional<std::int32_t> pasteInto = std::nullopt);
    void feedByHand(std::span<const float> chunk);
    void stopRecordingByHand();
    void finishByHand(std::function<void()> done);

    Phase phase() const { return context_.phase(); }
    const std::optional<std::string>& message() const { return message_; }
    // The title of the button beside the message; none when it has none.
    std::optional<std::string> noticeAction() const;
    const std::array<float, levelCount>& levels() const { return levels_; }
    bool starting() const { return starting_; }
    bool warmedUp() const { return warmedUp_; }
    std::int64_t errorsShown() const { return errorsShown_; }
    // The parts of a dictation, each with its own state, and what they share (the run, the session, the last
    // language recognised).
    const DictationContext& context() const { return context_; }
    DictationRecognition& recognition() { return recognition_; }
    DictationPieces& cutting() { return cutting_; }
    const LivePreview& preview() const { return preview_; }
    CleanupAhead& cleanup() { return cleanup_; }
    DictationInsertion& insertion() { return insertion_; }
    const InputRestartWatch& inputWatch() const { return inputWatch_; }

private:
    using Life = std::weak_ptr<DictationService>;
    void wireParts();
    void spawn(std::function<void(Life life, std::stop_token stop)> work);
    static void start(const Life& life, std::optional<bool> intoMainWindow, std::stop_token stop);
    void prepareStart(std::optional<bool> intoMainWindow);
    void stop();
    void fail(const std::string& message);
    void tellMissing(Missing missing);
    void showNotice(const std::string& message, double seconds, std::optional<Missing> about);
    void abandonRun();
    void clearRecordingGuards();
    void startSession();
    void endSession();
    std::function<void()> cancelAction();

    DictationContext context_;
    const Life life_;  // read by workers while the service may be going
    std::optional<std::string> message_;
    std::optional<Missing> told_;  // what the notice shown now is about
    std::array<float, levelCount> levels_{};
    bool warmedUp_ = false;
    bool starting_ = false;
    std::int64_t errorsShown_ = 0;
    std::stop_source runStop_;  // asked when the stopped run is cancelled or fails: its final work stops
    Task<void> warmUpRun_;
    DictationRecognition recognition_{context_};
    DictationPieces cutting_{context_, recognition_};
    LivePreview preview_{context_, recognition_, cutting_};
    CleanupAhead cleanup_{context_, recognition_, cutting_};
    DictationInsertion insertion_{context_};
    InputRestartWatch inputWatch_{context_};
    FinalPass finalPass_{context_, {recognition_, cutting_, cleanup_, insertion_}};
};

}  // namespace tolvex
