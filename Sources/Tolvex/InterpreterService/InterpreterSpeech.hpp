#pragma once

#include <QObject>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "Concurrency/Clock.hpp"
#include "Concurrency/Promise.hpp"
#include "Concurrency/Task.hpp"
#include "Recognition/SpeechRecognizer.hpp"
#include "Settings/SettingsNumbers.hpp"
#include "Settings/SettingsSecrets.hpp"
#include "SpeechOutput/Supertonic.hpp"

namespace tolvex {

class ModelsState;
class OutsoundHelper;
class SettingsState;
class SettingsStore;

// The interpreter's voice: the translated sentences wait in a queue, are synthesised one ahead of the playback at a
// rate that keeps up with the backlog, and are played one after another through the outsound helper, which reports
// the start and end of its speaking. Meanwhile it keeps the microphone from hearing that voice and lowers other
// sound; it also speaks voice previews and single texts on a local player.
// Main-thread object; its playback loop, end waits, syntheses and sleeps run on workers that touch its state only in
// main-queue jobs, and only while the object lives and the generation they began under still holds.
class InterpreterSpeech : public QObject {
    Q_OBJECT

public:
    // The sentence being spoken; for a sentence spoken in pieces, `startedAt` and `durationMs` are the whole
    // sentence's, estimated from the piece.
    struct SpeakingSentence {
        int id = 0;
        Clock::Date startedAt;
        double durationMs = 0;
        std::string lang;
        bool operator==(const SpeakingSentence&) const = default;
    };
    // Where a piece lies in its sentence, in characters of the cleaned text.
    struct VoicePiece {
        int index = 0;
        int before = 0;
        int chars = 0;
        int total = 0;
        bool operator==(const VoicePiece&) const = default;
    };
    // A sentence (or piece) waiting for synthesis: the text as given, not cleaned, and its cleaned characters.
    struct Waiting {
        int id = 0;
        std::string text;
        std::string lang;
        std::optional<VoicePiece> piece;
        int chars = 0;
    };
    // A synthesised sentence (or piece) with the cleaned characters of its text.
    struct Spoken {
        int id = 0;
        std::string lang;
        std::vector<float> samples;
        int chars = 0;
        std::optional<VoicePiece> piece;
    };
    // The local player of previews and one-off texts: plays 48 kHz mono samples once and reports their end once, on
    // the main thread, unless stopped first.
    class Player {
    public:
        virtual ~Player() = default;
        // False when playing could not start; `ended` is then never called.
        virtual bool start(std::vector<float> samples, std::function<void()> ended) = 0;
        virtual bool playing() const = 0;
        virtual void stop() = 0;
    };

    using LocalVoice = std::function<std::vector<float>(const std::string& text, const std::string& lang,
                                                        const std::string& voice, double speed, double pause, int steps,
                                                        Supertonic::Device device, std::stop_token stop)>;
    using CloudVoiceOne =
        std::function<std::vector<float>(const std::string& text, const std::string& lang, const std::string& voice,
                                         double tempo, double pause, std::stop_token stop)>;
    using CloudVoiceMany = std::function<std::optional<std::vector<std::vector<float>>>(
        const std::vector<std::string>& texts, const std::string& lang, const std::string& voice, double tempo,
        std::stop_token stop)>;
    using TestVoice = std::function<std::optional<std::vector<float>>(const std::string& text, const std::string& lang,
                                                                      double rate, std::stop_token stop)>;

    static constexpr std::size_t queueLimit = 30;
    static constexpr double endMarginSeconds = 2.5;  // how long after its own length a playback counts as lost
    static constexpr int defaultGapMs = int(SettingsKeys::interpreterTtsGapMs.otherwise);
    static constexpr std::size_t sayLimit = 2000;  // characters of a one-off text
    // A sentence up to this many bytes is cut into its queue entries at once; a longer one on a worker.
    static constexpr std::size_t cutHereBytes = 4096;

    // How far other sound is lowered while the voice speaks: the stored share, 0.2 when none, within 0 ... 1. Of the
    // store, or of a snapshot such as a settings draft's.
    static double duckVolume(const SettingsStore& settings);
    static double duckVolume(const SettingsMap& settings);

    InterpreterSpeech(const SettingsState& settings, const ModelsState& models, Clock& clock = Clock::real());
    ~InterpreterSpeech() override;

    // --- Observed members ---
    bool speaking() const { return speaking_; }
    const std::optional<SpeakingSentence>& speakingSentence() const { return speakingSentence_; }
    // The id of the sentence being spoken, if any.
    std::optional<std::int64_t> speakingId() const {
        return speakingSentence_ ? std::optional<std::int64_t>(speakingSentence_->id) : std::nullopt;
    }
    // The playback sets it; the views' tests stand in for a playback with it.
    void setSpeakingSentence(std::optional<SpeakingSentence> sentence);
    bool working() const { return working_; }
    // The queue sets it while it has work; the views' tests stand in for a busy queue with it.
    void setBusy(bool busy);
    // Whether the voice is behind the transcript: its queue has work, or a sentence is being spoken.
    bool behind() const { return working_ || speakingSentence_; }
    // The tempo adapts to the backlog unless a positive "interpreterTtsRate" is stored; a fixed one brings the
    // adaptive rate back to 1 as soon as it is saved.
    bool adaptiveTempo() const;
    static bool adaptiveTempo(std::optional<double> storedRate) { return !(storedRate && *storedRate > 0); }
    double adaptiveRate() const { return adaptiveRate_; }

    // --- Set by the interpreter service right after construction (main thread) ---
    std::function<std::shared_ptr<OutsoundHelper>()> tap = [] { return std::shared_ptr<OutsoundHelper>(); };
    std::function<bool()> isLive = [] { return false; };
    std::function<bool()> isMicSource = [] { return false; };
    std::function<void()> willSpeak = [] {};
    std::function<void(int id)> didStart = [](int) {};
    // When set, playback goes here instead of the helper (a demo recording).
    std::function<void(const std::vector<float>& samples, int id, double durationMs)> demoPlay;
    std::function<void(const std::vector<float>& samples)> onPlayed;
    std::function<void()> onPlaybackInterrupted;
    // The local voice ran out of time for a sentence, which is skipped (true, once), or answers again (false).
    std::function<void(bool late)> onVoiceLate;

    // The voices, called on workers. `synthesizeForTesting`, when set, replaces the synthesis of queued sentences.
    TestVoice synthesizeForTesting;
    LocalVoice localVoice;
    CloudVoiceOne cloudVoice;
    CloudVoiceMany cloudVoiceMany;
    // Starts the speech server ahead of use on a worker: the watermark-only one for the cloud voice.
    std::function<void(bool markOnly, Supertonic::Device device, std::stop_token stop)> warmVoice;
    // Makes the local player of previews and one-off texts (main thread).
    std::function<std::unique_ptr<Player>()> makePlayer;
    // TOLVEX_VOICE_PIECES: "1" always speaks sentences in pieces, "0" never; none leaves it to the voice choice.
    std::optional<bool> saysPieces;

    // --- Queue and rate (main thread) ---
    // Queues a translated sentence to be spoken and makes sure a playback loop runs. A long sentence is cut on a
    // worker and joins the queue when it is cut; the sentences after it wait for it, so the order holds.
    virtual void enqueue(int id, const std::string& text, const std::string& lang);
    // Whether sentences wait to be cut into the queue.
    bool cutting() const { return cutting_; }
    double fixedRate() const;
    // The rate for the next synthesis, of `chars` cleaned characters: fixed, or adapted to what waits to be heard.
    double rateForNext(int chars);
    // Ends all speaking at once: the queue is emptied and every running loop, wait and late result drops out.
    virtual void stop();

    // --- Helper events, microphone guard, ducking, warm-up (main thread) ---
    void helperSpeaking(bool speaking);
    void helperGone();
    // Whether microphone input now may be this voice: while it sounds and for its echo after it, never while a
    // sentence only waits for its synthesis.
    bool occupiesMic() const;
    virtual void syncDuck();
    virtual void warmUp(const std::string& targetLang);

    // --- Preview and one-off text: blocking, called on a worker ---
    // The sample sentence that previews a voice in the language; none for a language without one.
    static std::optional<std::string> previewSentence(const std::string& lang);
    // Speaks the language's sample sentence with `voice`; true when played to its end or ended by another preview
    // or stop(), false when there was nothing to play.
    virtual bool preview(const std::string& voice, const std::string& lang, std::optional<SpeechSource> source,
                         std::stop_token stop);
    // Speaks a text with the chosen voice on the local player; while one plays, stops it instead and gives true.
    virtual bool say(const std::string& text, const std::string& lang, std::stop_token stop);
    // One text spoken with the voice (`voice` none: the chosen one), rate (none: fixed) and source (none: the
    // interpreter's choice); none when it cannot be spoken. Blocking, called on a worker.
    std::optional<std::vector<float>> synthesize(const std::string& text, const std::string& lang,
                                                 std::optional<std::string> voice, std::optional<double> rate,
                                                 std::optional<SpeechSource> source, std::stop_token stop);

    // --- What the tests and the views read ---
    const std::deque<Waiting>& queue() const { return queue_; }
    const std::optional<Spoken>& ready() const { return ready_; }
    const std::deque<Spoken>& saidAhead() const { return saidAhead_; }
    double charsPerSecond() const { return charsPerSecond_; }
    Clock::Instant speakingUntil() const { return speakingUntil_; }
    Clock::Instant endedAt() const { return endedAt_; }
    Clock::Instant muteMicUntil() const { return muteMicUntil_; }
    int generation() const { return generation_; }
    // The voice id chosen in the settings, resolved to a known voice.
    std::string currentVoice() const;
    // The object's workers that have not ended yet.
    std::size_t activeWorkers() const;

Q_SIGNALS:
    void speakingChanged();
    void speakingSentenceChanged();
    void workingChanged();
    void adaptiveRateChanged();

private:
    using Life = std::weak_ptr<InterpreterSpeech>;
    struct Pass;
    struct Taken;
    struct Choice;
    struct Cue;
    struct Uncut {
        int generation = 0;
        int id = 0;
        std::string text, lang;
        bool inPieces = false;
    };
    struct Plan;
    // A text as a voice said it: none when it could not, and whether it ran out of time.
    struct Said {
        std::optional<std::vector<float>> samples;
        bool late = false;
    };
    struct Group;
    struct GroupResult {
        std::optional<std::vector<std::vector<float>>> said;
        int refusedTries = 0;
    };

    template <class T>
    void assign(T& member, T value, void (InterpreterSpeech::*changed)());
    void setSpeaking(bool speaking);
    void setAdaptiveRate(double rate);
    bool enabled() const;
    bool extraQuality() const;
    double gapSeconds() const;
    bool live(int generation) const;
    void spawn(std::function<void(std::stop_token stop)> work);

    // Cutting sentences into queue entries, in the order they came. The entries of a sentence are none when
    // nothing of it is left to say; a stop on a worker ends their cutting with CancellationError.
    static std::vector<Waiting> entriesOf(const Uncut& sentence, std::stop_token stop = {});
    void cutInOrder(std::stop_token stop);
    void queueEntries(std::vector<Waiting> entries);

    // The playback loop and its steps; those taking a stop token run on workers.
    void startPump();
    // Each step of the loop is one main-queue job where it can be: every job costs a turn of the main thread.
    Pass nextPass(int generation);
    void runPump(std::stop_token stop, int generation, Pass pass);
    std::optional<Spoken> synthesizeTaken(std::stop_token stop, int generation, Taken next);
    std::optional<Taken> takeFirst(int generation);
    double rateFor(const Waiting& entry, int chars);
    Choice choose(const Waiting& entry, int chars);
    Spoken synthesizeAlone(std::stop_token stop, int generation, const Waiting& entry, int chars, int refusedTries,
                           std::optional<Choice> choice);
    GroupResult synthesizeGroup(std::stop_token stop, const std::vector<Waiting>& group);
    std::optional<Group> groupPlan(const std::vector<Waiting>& group);
    // The voice, rate and source to say a text with; its text is left to the worker.
    std::optional<Plan> plan(const std::string& lang, std::optional<std::string> voice, std::optional<double> rate,
                             std::optional<SpeechSource> source) const;
    // The text said as planned, on a worker.
    Said synthesizeAs(const std::string& text, Plan request, std::stop_token stop);
    void noteVoiceAnswered(bool late, int id);
    void playEntry(std::stop_token stop, int generation, Spoken entry);
    Cue cue(int generation, const Spoken& entry, bool paused);
    bool handOver(int generation, const Spoken& entry);
    void waitForEnd(std::stop_token stop, int generation, bool orWaiting);
    bool playbackOver(int generation, bool orWaiting);

    // Previews and one-off texts.
    void dropPlayer();
    bool playLocally(std::stop_token stop, std::vector<float> samples);

    const SettingsState& settings_;
    const ModelsState& models_;
    Clock& clock_;
    std::shared_ptr<InterpreterSpeech> life_;  // owns nothing: its weak handles tell workers whether the object lives
    const Life weakLife_;                      // read by workers while the object may be going

    bool speaking_ = false;
    std::optional<SpeakingSentence> speakingSentence_;
    bool working_ = false;
    double adaptiveRate_ = 1.0;

    std::optional<std::pair<int, double>> pieceRate_;  // the rate of the sentence whose pieces are synthesised
    std::deque<Waiting> queue_;
    std::deque<Uncut> uncut_;  // sentences waiting for the worker that cuts them
    bool cutting_ = false;     // that worker runs
    std::optional<Spoken> ready_;
    std::deque<Spoken> saidAhead_;
    Clock::Instant speakingUntil_{};
    Clock::Instant endedAt_{};
    bool busy_ = false;
    int generation_ = 0;
    std::unique_ptr<Player> previewPlayer_;
    std::optional<Promise<bool>> previewEnd_;  // the wait of the local player's preview or one-off text
    Clock::Instant muteMicUntil_{};
    double charsPerSecond_ = 14.0;
    bool voiceLate_ = false;           // the last sentence's voice ran out of time, and that was told
    std::vector<Task<void>> workers_;  // cancelled and joined when the object goes
};

}  // namespace tolvex
