/*
 * Speaks sentences in order: each text is cleaned, perhaps cut into pieces, queued, synthesised on
 * a worker by the local or the cloud voice and handed to the sound helper, while the next one is
 * synthesised ahead. The queues and playback state are changed in main-queue jobs, which reach the
 * object through weakLife_. One playback loop runs per generation, guarded by busy_; each round
 * asks nextPass() what to do, and cue() and handOver() bring an entry to the helper. stop() raises
 * generation_, and what was begun under an older value is dropped. Previews and single texts share
 * the synthesis but can use a local player.
 */
#include "InterpreterService/InterpreterSpeech.hpp"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <map>
#include <utility>

#include "App/DebugEnvironment.hpp"
#include "Cloud/CloudAccess.hpp"
#include "Concurrency/Errors.hpp"
#include "Concurrency/MainQueue.hpp"
#include "Concurrency/OnMain.hpp"
#include "Interpreter/AdaptiveTempo.hpp"
#include "Interpreter/InterpreterModels.hpp"
#include "Interpreter/InterpreterSpeechChunker.hpp"
#include "Interpreter/SpeechTextCleanup.hpp"
#include "InterpreterService/InterpreterRun.hpp"
#include "Localization/ModelError.hpp"
#include "Platform/PulsePlayer.hpp"
#include "SpeechOutput/CloudVoice.hpp"
#include "SpeechOutput/OutsoundHelper.hpp"
#include "SpeechOutput/SpeechText.hpp"
#include "SpeechOutput/SpeechUnits.hpp"
#include "SpeechOutput/SpeechVoices.hpp"
#include "SpeechOutput/SpeechWav.hpp"
#include "SpeechOutput/SupertonicText.hpp"
#include "State/ModelsState.hpp"
#include "State/SettingsState.hpp"
#include "Text/CaseMapping.hpp"
#include "Text/Graphemes.hpp"

namespace tolvex {

namespace {

using Speech = InterpreterSpeech;
using namespace std::chrono_literals;

// How often a worker asks the main thread whether the playing voice has ended.
constexpr auto endPoll = 30ms;
constexpr double micGuardSeconds = 6;       // after a hand-over, until the helper's own events take over
constexpr double micAfterEndSeconds = 1.2;  // the room's echo of the voice after it ended
// Shorter than after a normal end; used when the voice is cut off by stop() or by the loss of the
// helper.
constexpr double micAfterCutSeconds = 0.75;
constexpr double localSpeedFactor = 1.05;  // the local voice is driven a little faster than the chosen rate
// Limits of one batched request to the cloud voice: entries, and cleaned characters in all. The
// first entry is taken even if it alone is longer.
constexpr std::size_t groupSize = 3;
constexpr int groupChars = 600;
// The first two are seconds of speech still to be said, the last a rate; all three go to
// AdaptiveTempo::rate().
constexpr double calmBacklog = 5, fullBacklog = 20, maxAdaptiveRate = 1.8;
constexpr double cloudSeconds = 30;  // the limit of each cloud voice request

Clock::Duration seconds(double value) {
    return std::chrono::duration_cast<Clock::Duration>(std::chrono::duration<double>(value));
}

double secondsOf(Clock::Duration duration) { return std::chrono::duration<double>(duration).count(); }

// The first two letters of a language code in lower case: "EN-us" speaks as "en".
std::string twoLetters(const std::string& lang) { return tolvex::text::lowercased(lang).substr(0, 2); }

// Counts characters as a reader sees them, so a letter with a combining mark is one, and only
// after the cleaning, because what is removed is not spoken.
int cleanedChars(const std::string& text) {
    return static_cast<int>(tolvex::text::graphemeCount(Interpreter::cleanTextForTts(text)));
}

void printLine(const std::string& line) { std::cout << "[interpreter] " << line << std::endl; }

// A whole sentence, or the first piece of one.
bool startsSentence(const std::optional<Speech::VoicePiece>& piece) { return !piece || piece->index < 1; }

// What is played: a whole sentence as it is; a piece cut close at the seams it shares with its neighbours.
std::vector<float> trimmedForPlaying(std::vector<float> samples, const std::optional<Speech::VoicePiece>& piece) {
    if (!piece) return samples;
    // More pieces follow unless this one reaches the end of the sentence. Of 100 characters, a
    // piece with 40 before it and 30 of its own ends at 70, so its tail gets the tight 0.04; the
    // one with 70 before it ends at 100 and gets 0.1.
    const bool more = piece->before + piece->chars < piece->total;
    if (piece->index >= 1)
        return SupertonicText::trimSilence(std::move(samples), SpeechWav::rate, 0.02, more ? 0.04 : 0.1);
    if (!more) return samples;
    return SupertonicText::trimSilence(std::move(samples), SpeechWav::rate, 0.05, 0.04);
}

// The text a voice reads: numbers, amounts and Latin words written out as spoken in Russian and Ukrainian, units
// after numbers in the other languages; cleaned again.
std::string speakableText(const std::string& text, const std::string& lang) {
    const auto speechLang = SpeechText::speechLangOf(lang);
    return Interpreter::cleanTextForTts(speechLang ? SpeechText::prepareSpeechText(text, *speechLang)
                                                   : SpeechUnits::spellOut(text, lang));
}

// A language missing here has no preview: previewSentence() answers nothing for it.
const std::map<std::string, std::string>& previewSamples() {
    static const std::map<std::string, std::string> samples{
        {"ru", "Привет! Так звучит этот голос синхронного перевода."},
        {"uk", "Привіт! Так звучить цей голос синхронного перекладу."},
        {"en", "Hello! This is how this simultaneous interpreter voice sounds."},
        {"pl", "Cześć! Tak brzmi ten głos tłumacza symultanicznego."},
        {"de", "Hallo! So klingt diese Stimme des Simultandolmetschers."},
        {"fr", "Bonjour ! Voici comment sonne cette voix de l’interprète."},
        {"es", "¡Hola! Así suena esta voz del intérprete simultáneo."},
        {"it", "Ciao! Ecco come suona questa voce dell’interprete simultaneo."},
        {"pt", "Olá! É assim que soa esta voz do intérprete simultâneo."},
        {"nl", "Hallo! Zo klinkt deze stem van de simultaantolk."},
        {"tr", "Merhaba! Simultane çevirmenin bu sesi böyle duyuluyor."},
        {"ko", "안녕하세요! 동시통역 음성은 이렇게 들립니다."},
        {"ja", "こんにちは！これが同時通訳の声です。"},
        {"ar", "مرحبًا! هكذا يبدو صوت المترجم الفوري."},
        {"cs", "Ahoj! Takhle zní tento hlas simultánního tlumočníka."},
        {"hi", "नमस्ते! एक साथ अनुवाद करने वाले दुभाषिए की आवाज़ ऐसी सुनाई देती है।"},
        {"id", "Halo! Beginilah suara penerjemah simultan ini."},
        {"vi", "Xin chào! Đây là giọng của phiên dịch viên đồng thời."},
        {"bg", "Здравейте! Така звучи този глас на симултанния преводач."},
        {"da", "Hej! Sådan lyder denne stemme fra simultantolken."},
        {"el", "Γεια σας! Έτσι ακούγεται αυτή η φωνή του ταυτόχρονου διερμηνέα."},
        {"fi", "Hei! Tältä kuulostaa tämä simultaanitulkin ääni."},
        {"hr", "Bok! Ovako zvuči ovaj glas simultanog prevoditelja."},
        {"hu", "Szia! Így szól a szinkrontolmács hangja."},
        {"ro", "Bună! Așa sună această voce a interpretului simultan."},
        {"sk", "Ahoj! Takto znie tento hlas simultánneho tlmočníka."},
        {"sl", "Živjo! Tako zveni ta glas simultanega tolmača."},
        {"sv", "Hej! Så här låter den här rösten för simultantolken."},
    };
    return samples;
}

// The local player: the samples on the default sink, their end told on the main queue unless stopped first.
class SinkPlayer final : public Speech::Player {
public:
    ~SinkPlayer() override { stop(); }

    bool start(std::vector<float> samples, std::function<void()> ended) override {
        // The end callback holds its own share of the flag, because it may still be queued when
        // this player is gone.
        auto told = told_;
        const int code = player_.play(
            samples, SpeechWav::rate,
            [told, ended = std::move(ended)] {
                // The flag belongs to the main thread, so the end is passed on there before it is
                // looked at. It is set before the call, which makes ended() run at most once.
                MainQueue::shared()->post([told, ended] {
                    if (*told) return;
                    *told = true;
                    ended();
                });
            },
            serverLimit);
        if (code != 0) printLine("could not play speech: " + platform::PulseConnection::describe(code));
        return code == 0;
    }
    bool playing() const override { return !*told_ && player_.playing(); }
    // The flag is raised before the player closes, so an end already waiting in the main queue is
    // not told any more.
    void stop() override {
        *told_ = true;
        player_.close();
    }

private:
    static constexpr std::chrono::seconds serverLimit{2};
    platform::PulsePlayer player_;
    std::shared_ptr<bool> told_ = std::make_shared<bool>(false);  // main thread: the end was told or stopped
};

}  // namespace

// One text as a voice is asked to say it.
struct InterpreterSpeech::Plan {
    bool cloud = false;
    std::string text, lang, voice;
    double rate = 1;
    double pause = 0;
    int steps = Supertonic::defaultSteps;
    Supertonic::Device device = Supertonic::Device::cpu;
    // The voice calls are copied into the plan on the main thread, so the worker that uses it need
    // not read the members of the object.
    LocalVoice local;
    CloudVoiceOne cloudOne;
};

// How an entry said alone is synthesised: its rate, and the test's voice or the plan of the chosen one (none when
// it cannot be said).
struct InterpreterSpeech::Choice {
    double rate = 1;
    TestVoice testVoice;
    std::optional<Plan> plan;
};

// What the loop took to synthesise: a sentence said ahead, or the first waiting one with those batched with it;
// a lone entry comes with its choice, made in the same job.
struct InterpreterSpeech::Taken {
    std::optional<Spoken> ahead;
    std::vector<Waiting> group;
    std::vector<int> chars;  // cleaned characters of each entry of the group
    std::optional<Choice> alone;
};

// One step of the playback loop, decided on the main thread; a take comes with what it took.
struct InterpreterSpeech::Pass {
    enum class Kind { end, play, take, wait } kind = Kind::end;
    std::optional<Spoken> entry;
    std::optional<Taken> taken;
};

// One step of playing an entry, decided on the main thread: wait for what plays to end, keep the gap before a
// sentence, or the entry was handed over (with the next one to say ahead) or dropped.
struct InterpreterSpeech::Cue {
    enum class Kind { wait, pause, played, dropped } kind = Kind::dropped;
    double pauseSeconds = 0;
    std::optional<Taken> ahead;
};

// Several texts of one language as the cloud voice is asked to say them in one request.
struct InterpreterSpeech::Group {
    std::vector<std::string> texts;
    std::string lang, voice;
    double rate = 1;
    CloudVoiceMany many;
};

// life_ owns nothing: its deleter is empty, and it exists so that weakLife_ expires once the
// destructor resets it. The voice calls set below keep references to models and clock, which
// therefore must outlive this object.
InterpreterSpeech::InterpreterSpeech(const SettingsState& settings, const ModelsState& models, Clock& clock)
    : settings_(settings), models_(models), clock_(clock), life_(this, [](InterpreterSpeech*) {}), weakLife_(life_) {
    localVoice = [&models](const std::string& text, const std::string& lang, const std::string& voice, double speed,
                           double pause, int steps, Supertonic::Device device, std::stop_token stop) {
        return models.supertonic().synthesize(text, lang, voice, speed, pause, steps, device, stop);
    };
    // The cloud's speech is watermarked here, by the speech server's mark-only client.
    cloudVoice = [&models, &clock](const std::string& text, const std::string& lang, const std::string& voice,
                                   double tempo, double pause, std::stop_token stop) {
        return CloudVoice::speak(text, lang, voice, tempo, pause, models.voiceMarker(), cloudSeconds, stop, clock);
    };
    cloudVoiceMany = [&models, &clock](const std::vector<std::string>& texts, const std::string& lang,
                                       const std::string& voice, double tempo, std::stop_token stop) {
        return CloudVoice::speakMany(texts, lang, voice, tempo, models.voiceMarker(), cloudSeconds, stop, clock);
    };
    // The cloud voice needs only the marking server on this computer, the local voice the full
    // speech server.
    warmVoice = [&models](bool markOnly, Supertonic::Device device, std::stop_token stop) {
        (markOnly ? models.voiceMarker() : models.supertonic()).warmUp(device, stop);
    };
    makePlayer = [] { return std::make_unique<SinkPlayer>(); };
    // Once the user picks a fixed rate, the adaptive one goes back to 1, so no old speed-up is
    // shown or used as the start when the adaptive tempo returns.
    settings.version.onChange(this, [this] {
        if (!adaptiveTempo()) setAdaptiveRate(1.0);
    });
    // The variable forces sentences to be cut into pieces or kept whole; any other value leaves
    // the choice to enqueue().
    if (const auto pieces = DebugEnvironment::value("TOLVEX_VOICE_PIECES")) {
        if (*pieces == "1") saysPieces = true;
        if (*pieces == "0") saysPieces = false;
    }
}

// The handle goes first, so jobs still queued find no object. Dropping the player then resolves
// the promise a worker in playLocally() may be waiting for, and all workers are told to stop
// before the list lets go of them.
InterpreterSpeech::~InterpreterSpeech() {
    life_.reset();
    dropPlayer();
    for (auto& worker : workers_) worker.cancel();
    workers_.clear();
}

// Finished workers are cleared out here, which keeps the list from growing over a long run. A
// cancelled worker ends quietly; other exceptions are left to the task.
void InterpreterSpeech::spawn(std::function<void(std::stop_token stop)> work) {
    std::erase_if(workers_, [](const Task<void>& worker) { return worker.done(); });
    workers_.push_back(Task<void>::spawn([work = std::move(work)](std::stop_token stop) {
        try {
            work(stop);
        } catch (const CancellationError&) {
        }
    }));
}

std::size_t InterpreterSpeech::activeWorkers() const {
    return std::ranges::count_if(workers_, [](const Task<void>& worker) { return !worker.done(); });
}

// --- Observed members ---

template <class T>
void InterpreterSpeech::assign(T& member, T value, void (InterpreterSpeech::*changed)()) {
    // The comparison comes before the move, and the signal after it: a slot that reads the member
    // sees the new value, and setting an equal value signals nothing.
    const bool same = member == value;
    member = std::move(value);
    if (!same) Q_EMIT(this->*changed)();
}

void InterpreterSpeech::setSpeaking(bool speaking) { assign(speaking_, speaking, &Speech::speakingChanged); }

void InterpreterSpeech::setSpeakingSentence(std::optional<SpeakingSentence> sentence) {
    assign(speakingSentence_, std::move(sentence), &Speech::speakingSentenceChanged);
}

// busy_ keeps a second loop from starting, and working_ is its observed twin. The guard is set
// before the signal goes out, so whatever reacts to it meets the new state.
void InterpreterSpeech::setBusy(bool busy) {
    busy_ = busy;
    assign(working_, busy, &Speech::workingChanged);
}

bool InterpreterSpeech::adaptiveTempo() const {
    return adaptiveTempo(settings_.store().number(SettingsKeys::interpreterTtsRate));
}

void InterpreterSpeech::setAdaptiveRate(double rate) { assign(adaptiveRate_, rate, &Speech::adaptiveRateChanged); }

// --- Settings ---

bool InterpreterSpeech::enabled() const { return settings_.store().flag(SettingsKeys::interpreterTtsEnabled); }

// This setting also chooses the voice: plan() takes the cloud one when it is on, and enqueue()
// then keeps sentences whole unless saysPieces decides otherwise.
bool InterpreterSpeech::extraQuality() const { return InterpreterModels::extraQuality(settings_.store().all()); }

// The setting is kept in milliseconds: 400 gives 0.4.
double InterpreterSpeech::gapSeconds() const {
    return settings_.store().number(SettingsKeys::interpreterTtsGapMs) / 1000;
}

std::string InterpreterSpeech::currentVoice() const {
    return SpeechVoices::voice(settings_.store().text(SettingsKeys::interpreterTtsVoice));
}

// False for a loop or a result that a stop() has overtaken, even if a new run is live by now.
bool InterpreterSpeech::live(int generation) const { return isLive() && generation_ == generation; }

// --- Queue and rate ---

void InterpreterSpeech::enqueue(int id, const std::string& text, const std::string& lang) {
    if (!enabled()) return;
    // The generation is noted with the sentence, so a cut that finishes after a stop() can be
    // recognised and dropped.
    Uncut sentence{generation_, id, text, lang, saysPieces.value_or(!extraQuality())};
    // A short text is cut right here, but only while no cutting worker runs. Otherwise it lines up
    // behind the longer ones, because queueing it directly would let it be spoken before sentences
    // that came earlier.
    if (!cutting_ && text.size() <= cutHereBytes) {
        queueEntries(entriesOf(sentence));
        return;
    }
    uncut_.push_back(std::move(sentence));
    if (cutting_) return;
    // Set on the main thread before the worker starts, so sentences arriving meanwhile are only
    // appended and one worker at most cuts.
    cutting_ = true;
    spawn([this](std::stop_token stop) { cutInOrder(stop); });
}

// Gives nothing for a text that is empty after cleaning, one entry without a piece when there are
// fewer than two pieces, and otherwise one entry per piece with its place in the sentence.
std::vector<InterpreterSpeech::Waiting> InterpreterSpeech::entriesOf(const Uncut& sentence, std::stop_token stop) {
    const std::string cleaned = Interpreter::cleanTextForTts(sentence.text);
    if (cleaned.empty()) return {};
    std::vector<std::string> pieces;
    if (sentence.inPieces)
        for (auto& chunk : InterpreterSpeechChunker::voicePieces(sentence.text, stop))
            pieces.push_back(std::move(chunk.text));
    // Pieces of a cut that was interrupted are never returned as if they were the whole sentence.
    if (stop.stop_requested()) throw CancellationError();
    if (pieces.size() < 2) {
        const int chars = static_cast<int>(tolvex::text::graphemeCount(cleaned));
        return {{sentence.id, sentence.text, sentence.lang, std::nullopt, chars}};
    }
    std::vector<int> counts;
    for (const auto& piece : pieces) counts.push_back(cleanedChars(piece));
    int total = 0;
    for (const int count : counts) total += count;
    std::vector<Waiting> entries;
    int before = 0;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        // Pieces of 40, 30 and 30 characters make a total of 100 and get 0, 40 and 70 characters
        // before them. handOver() uses these numbers to place a piece within its sentence.
        const VoicePiece piece{static_cast<int>(i), before, counts[i], total};
        entries.push_back({sentence.id, pieces[i], sentence.lang, piece, counts[i]});
        before += counts[i];
    }
    return entries;
}

// The sentences left to cut, one after another; the results of those queued before a stop() are dropped.
void InterpreterSpeech::cutInOrder(std::stop_token stop) {
    for (;;) {
        // The job that finds the list empty also clears cutting_. An enqueue() therefore either
        // adds its sentence before this look or sees the flag cleared and starts a new worker, and
        // no sentence is left lying.
        const auto next = onMainOrCancel(weakLife_, stop, [](Speech& speech) -> std::optional<Uncut> {
            if (speech.uncut_.empty()) {
                speech.cutting_ = false;
                return std::nullopt;
            }
            Uncut sentence = std::move(speech.uncut_.front());
            speech.uncut_.pop_front();
            return sentence;
        });
        if (!next) return;
        std::vector<Waiting> entries = entriesOf(*next, stop);
        onMainOrCancel(weakLife_, stop,
                       [generation = next->generation, entries = std::move(entries)](Speech& speech) mutable {
                           if (speech.generation_ == generation) speech.queueEntries(std::move(entries));
                           return true;
                       });
    }
}

void InterpreterSpeech::queueEntries(std::vector<Waiting> entries) {
    if (entries.empty()) return;
    // At the limit the oldest waiting entry makes room, since the interpreter should keep up with
    // the speaker.
    if (queue_.size() >= queueLimit) queue_.pop_front();
    for (auto& entry : entries) queue_.push_back(std::move(entry));
    // The loop is started from a job of its own, so enqueue() returns before a voice is chosen or
    // a sentence taken. If a loop already runs, startPump() does nothing and that loop finds the
    // new entries.
    MainQueue::shared()->post([life = weakLife_] {
        if (const auto alive = life.lock()) alive->startPump();
    });
}

// A stored rate of zero or less counts as 1, and the result is held within the range the voice
// supports.
double InterpreterSpeech::fixedRate() const {
    const double rate = settings_.store().number(SettingsKeys::interpreterTtsRate);
    const auto range = models_.ttsRates();
    return std::min(std::max(rate > 0 ? rate : 1.0, range.lower), range.upper);
}

// Estimates how many seconds of speech are still due and lets the adaptive tempo choose the rate.
// The entry asked about has already left queue_, which is why its characters are passed in and not
// counted twice.
double InterpreterSpeech::rateForNext(int chars) {
    if (!adaptiveTempo()) return fixedRate();
    // The rest of the playing clip, without the safety margin, is scaled back to the plain rate.
    // With 6 s left at 1.2 that is 7.2 s; 150 waiting characters at 15 a second add 10 s, so the
    // backlog is 17.2 s.
    const double playing =
        speaking_ ? std::max(0.0, secondsOf(speakingUntil_ - clock_.now()) - endMarginSeconds) * adaptiveRate_ : 0;
    int waiting = chars + (ready_ ? ready_->chars : 0);
    for (const auto& entry : saidAhead_) waiting += entry.chars;
    for (const auto& entry : queue_) waiting += entry.chars;
    const double backlog = playing + waiting / charsPerSecond_;
    const auto range = models_.ttsRates();
    const double rate = std::min(
        std::max(AdaptiveTempo::rate(backlog, adaptiveRate_, calmBacklog, fullBacklog, maxAdaptiveRate), range.lower),
        range.upper);
    // The rate is kept as the starting point of the next call, and only a change is printed and
    // signalled.
    if (rate != adaptiveRate_) {
        char line[96];
        std::snprintf(line, sizeof line, "adaptive tempo %.2fx, %.0f s waiting", rate, backlog);
        printLine(line);
        setAdaptiveRate(rate);
    }
    return rate;
}

// --- Synthesis ---

std::optional<InterpreterSpeech::Taken> InterpreterSpeech::takeFirst(int generation) {
    // Entries said ahead go first: they left the queue before those still in it, so this order
    // keeps the sentences in the order they were heard.
    if (generation_ != generation) return std::nullopt;
    if (!saidAhead_.empty()) {
        Taken taken{std::move(saidAhead_.front()), {}, {}, std::nullopt};
        saidAhead_.pop_front();
        return taken;
    }
    if (queue_.empty()) return std::nullopt;
    Taken taken;
    taken.group.push_back(std::move(queue_.front()));
    queue_.pop_front();
    taken.chars.push_back(taken.group.front().chars);
    // While a sentence plays, the cloud voice says the next few of one language in one request.
    if (extraQuality() && speaking_) {
        // With entries of 250, 200 and 200 characters the first two make 450; the third would make
        // 650, over 600, and stays in the queue. A change of language ends the batch as well,
        // since a request has one language.
        int sum = taken.chars.front();
        while (!queue_.empty() && taken.group.size() < groupSize && queue_.front().lang == taken.group.front().lang) {
            const int count = queue_.front().chars;
            if (sum + count > groupChars) break;
            sum += count;
            taken.group.push_back(std::move(queue_.front()));
            taken.chars.push_back(count);
            queue_.pop_front();
        }
    }
    // Deciding rate and voice here saves a lone entry a second trip to the main thread. A batch
    // gets its rate from groupPlan().
    if (taken.group.size() == 1) taken.alone = choose(taken.group.front(), taken.chars.front());
    return taken;
}

std::optional<InterpreterSpeech::Spoken> InterpreterSpeech::synthesizeTaken(std::stop_token stop, int generation,
                                                                            Taken next) {
    // A sentence said ahead already has its samples.
    if (next.ahead) return std::move(next.ahead);
    int refusedTries = 0;
    if (next.group.size() >= 2) {
        const GroupResult result = synthesizeGroup(stop, next.group);
        refusedTries = result.refusedTries;
        struct Outcome {
            bool dropped = false;
            std::optional<Spoken> first;
        };
        // On success all results go to saidAhead_ and the first is taken back out. That front
        // entry is the first of this batch, because takeFirst() forms a batch only when saidAhead_
        // is empty. A result with another number of clips than entries counts as a failure, as the
        // clips could not be matched to their sentences.
        const auto outcome = onMain(weakLife_, stop, [next, result, generation](Speech& speech) -> Outcome {
            if (speech.generation_ != generation) return {true, std::nullopt};
            if (result.said && result.said->size() == next.group.size()) {
                for (std::size_t i = 0; i < next.group.size(); ++i) {
                    const Waiting& entry = next.group[i];
                    speech.saidAhead_.push_back({entry.id, entry.lang, (*result.said)[i], next.chars[i], entry.piece});
                }
                Spoken first = std::move(speech.saidAhead_.front());
                speech.saidAhead_.pop_front();
                return {false, std::move(first)};
            }
            // The others wait again at the front, in order; the first is said alone.
            for (std::size_t i = next.group.size(); i-- > 1;) speech.queue_.push_front(next.group[i]);
            return {};
        });
        if (!outcome || outcome->dropped) return std::nullopt;
        if (outcome->first) return outcome->first;
    }
    // After a failed batch next.alone is empty, so synthesizeAlone() asks the main thread for the
    // choice itself.
    return synthesizeAlone(stop, generation, next.group.front(), next.chars.front(), refusedTries,
                           std::move(next.alone));
}

// All pieces of a sentence are said at the rate of its first piece, so the tempo does not change
// in the middle of it. A later piece that finds no rate kept for its sentence works one out and
// keeps it for those that follow.
double InterpreterSpeech::rateFor(const Waiting& entry, int chars) {
    if (startsSentence(entry.piece)) {
        const double rate = rateForNext(chars);
        if (entry.piece) pieceRate_ = {entry.id, rate};
        return rate;
    }
    if (pieceRate_ && pieceRate_->first == entry.id) return pieceRate_->second;
    const double rate = rateForNext(chars);
    pieceRate_ = {entry.id, rate};
    return rate;
}

// A voice set for testing takes the place of a plan, so no installed model is needed with it.
InterpreterSpeech::Choice InterpreterSpeech::choose(const Waiting& entry, int chars) {
    Choice choice{rateFor(entry, chars), synthesizeForTesting, std::nullopt};
    if (!choice.testVoice) choice.plan = plan(entry.lang, std::nullopt, choice.rate, std::nullopt);
    return choice;
}

// Returns an entry in any case; empty samples mean there is nothing to play, and callers must
// check for that before playing it.
InterpreterSpeech::Spoken InterpreterSpeech::synthesizeAlone(std::stop_token stop, int generation, const Waiting& entry,
                                                             int chars, int refusedTries,
                                                             std::optional<Choice> choice) {
    Spoken spoken{entry.id, entry.lang, {}, chars, entry.piece};
    if (!choice) {
        auto chosen = onMain(weakLife_, stop, [entry, chars, generation](Speech& speech) -> std::optional<Choice> {
            // After a stop() the entry is given up before any voice is asked.
            if (speech.generation_ != generation) return std::nullopt;
            return speech.choose(entry, chars);
        });
        if (!chosen || !*chosen) return spoken;
        choice = std::move(**chosen);
    }
    const double rate = choice->rate;
    Said said;
    {
        // The tries of a refused batch count on in the single request that replaces it.
        std::optional<CloudVoice::Chain::Scope> chain;
        if (refusedTries >= 1) chain.emplace(CloudVoice::Chain(refusedTries, 0));
        if (choice->testVoice)
            said.samples = choice->testVoice(entry.text, entry.lang, rate, stop);
        else if (choice->plan && !Interpreter::cleanTextForTts(entry.text).empty())
            said = synthesizeAs(entry.text, std::move(*choice->plan), stop);
    }
    auto& samples = said.samples;
    // A failed synthesis only skips this sentence. Of the failures, just a voice that ran out of
    // time is reported, and only while the generation still holds.
    if (!samples || samples->empty()) {
        if (said.late)
            InterpreterRun::post(weakLife_, [this, generation, id = entry.id] {
                if (generation_ == generation) noteVoiceAnswered(true, id);
            });
        return spoken;
    }
    const double duration = SpeechWav::durationMs(*samples) / 1000;
    // Learnt in a job of its own that the loop does not wait for; it runs before the loop's next job.
    InterpreterRun::post(weakLife_, [this, chars, duration, rate, generation, id = entry.id] {
        // The speed is learnt even if a stop() came in between, since it tells about the voice and
        // not about the sentence; the note that the voice answered concerns the current generation
        // only.
        charsPerSecond_ = AdaptiveTempo::learn(charsPerSecond_, chars, duration, rate);
        if (generation_ == generation) noteVoiceAnswered(false, id);
    });
    spoken.samples = std::move(*samples);
    return spoken;
}

// Gives nothing when the batch cannot be said as a whole, and its entries are then said one by
// one. A single text that is empty once made speakable is enough, because the request must bring
// one clip for each entry. The rate follows the length of all texts together.
std::optional<InterpreterSpeech::Group> InterpreterSpeech::groupPlan(const std::vector<Waiting>& group) {
    const std::string lang = twoLetters(group.front().lang);
    if (!models_.supertonicModels().markerInstalled() || !Supertonic::supports(lang)) return std::nullopt;
    Group plan{{}, lang, currentVoice(), 1, cloudVoiceMany};
    int chars = 0;
    for (const auto& entry : group) {
        std::string text = speakableText(entry.text, lang);
        if (text.empty()) return std::nullopt;
        chars += static_cast<int>(tolvex::text::graphemeCount(text));
        plan.texts.push_back(std::move(text));
    }
    plan.rate = rateForNext(chars);
    return plan;
}

// An empty result is no error for the caller, who falls back to single requests. A refusal also
// brings the number of tries already spent, so that the single request counts on from there.
InterpreterSpeech::GroupResult InterpreterSpeech::synthesizeGroup(std::stop_token stop,
                                                                  const std::vector<Waiting>& group) {
    const auto plan = onMain(weakLife_, stop, [group](Speech& speech) { return speech.groupPlan(group); });
    if (!plan || !*plan) return {};
    const Group& request = **plan;
    std::optional<std::vector<std::vector<float>>> said;
    try {
        ModelFeatures::Scope feature(ModelFeature::interpreter);
        // Called on the worker without holding up the main thread; the plan holds all it needs.
        said = request.many(request.texts, request.lang, request.voice, request.rate, stop);
    } catch (const CancellationError&) {
        // Caught ahead of the general handler, so that a cancelled request ends the worker and is
        // not taken for a failed voice.
        throw;
    } catch (const CloudVoice::GroupRefused& refused) {
        printLine(std::string("speech synthesis failed: ") + refused.what());
        return {std::nullopt, refused.tries};
    } catch (const std::exception& error) {
        printLine(std::string("speech synthesis failed: ") + error.what());
        return {};
    }
    if (!said) return {};
    int chars = 0;
    // Counted from the texts as they were sent, with numbers written out, since those are what the
    // measured duration belongs to.
    for (const auto& text : request.texts) chars += static_cast<int>(tolvex::text::graphemeCount(text));
    double duration = 0;
    for (const auto& samples : *said) duration += SpeechWav::durationMs(samples) / 1000;
    onMain(weakLife_, stop, [chars, duration, rate = request.rate](Speech& speech) {
        speech.charsPerSecond_ = AdaptiveTempo::learn(speech.charsPerSecond_, chars, duration, rate);
        return true;
    });
    return {std::move(said), 0};
}

// Decides everything about a synthesis but its text, which synthesizeAs() fills in on the worker.
// Voice, rate and source left empty come from the settings. Gives nothing when the language is not
// supported or the needed model is missing.
std::optional<InterpreterSpeech::Plan> InterpreterSpeech::plan(const std::string& lang,
                                                               std::optional<std::string> voice,
                                                               std::optional<double> rate,
                                                               std::optional<SpeechSource> source) const {
    const std::string code = twoLetters(lang);
    const bool cloud = source ? *source == SpeechSource::cloud : extraQuality();
    const auto& models = models_.supertonicModels();
    // The cloud voice needs only the marker here, the local one its whole model.
    const bool installed = cloud ? models.markerInstalled() : models.isInstalled();
    if (!installed || !Supertonic::supports(code)) return std::nullopt;
    Plan plan;
    plan.cloud = cloud;
    plan.lang = code;
    plan.voice = voice ? SpeechVoices::voice(voice) : currentVoice();
    plan.rate = rate.value_or(fixedRate());
    plan.pause = gapSeconds();
    plan.steps = static_cast<int>(settings_.store().integer(SettingsKeys::interpreterTtsSteps));
    plan.device = Supertonic::Device::cpu;  // no GPU back end for the voice here
    plan.local = localVoice;
    plan.cloudOne = cloudVoice;
    return plan;
}

std::optional<std::vector<float>> InterpreterSpeech::synthesize(const std::string& text, const std::string& lang,
                                                                std::optional<std::string> voice,
                                                                std::optional<double> rate,
                                                                std::optional<SpeechSource> source,
                                                                std::stop_token stop) {
    // The text is made speakable here, on the worker: it may be long.
    if (Interpreter::cleanTextForTts(text).empty()) return std::nullopt;
    // Jobs capture by value: a caller's cancelled wait leaves its job queued.
    auto planned = onMain(weakLife_, stop, [lang, voice, rate, source](Speech& speech) {
        return speech.plan(lang, voice, rate, source);
    });
    if (!planned || !*planned) return std::nullopt;
    return synthesizeAs(text, std::move(**planned), stop).samples;
}

// The text is prepared here and not in plan(), which runs on the main thread. A failure is printed
// and returned as missing samples; only a cancellation is thrown on.
InterpreterSpeech::Said InterpreterSpeech::synthesizeAs(const std::string& text, Plan request, std::stop_token stop) {
    request.text = speakableText(text, request.lang);
    std::vector<float> samples;
    try {
        if (request.cloud) {
            ModelFeatures::Scope feature(ModelFeature::interpreter);
            samples = request.cloudOne(request.text, request.lang, request.voice, request.rate, request.pause, stop);
        } else {
            // A chosen rate of 1.2 drives the local voice at 1.26.
            samples = request.local(request.text, request.lang, request.voice, request.rate * localSpeedFactor,
                                    request.pause, request.steps, request.device, stop);
        }
    } catch (const CancellationError&) {
        throw;
    } catch (const std::exception& error) {
        printLine(std::string("speech synthesis failed: ") + error.what());
        // Only a timeout marks the sentence as late; other failures leave its samples empty
        // without a notice.
        const auto* keyed = dynamic_cast<const ModelError*>(&error);
        return {std::nullopt, keyed && keyed->key() == "err.voiceTimeout"};
    }
    if (samples.empty()) return {};
    return {std::move(samples), false};
}

// A sentence whose voice ran out of time is shown without it, which is told once, until the voice answers again.
void InterpreterSpeech::noteVoiceAnswered(bool late, int id) {
    if (late) printLine("the voice did not answer in time: sentence " + std::to_string(id) + " is not spoken");
    // The callback hears of changes only: two late sentences followed by one that is answered give
    // one call with true and one with false.
    if (late == voiceLate_) return;
    voiceLate_ = late;
    if (onVoiceLate) onVoiceLate(late);
}

// --- Playback loop ---

// The loop's first step is decided in the job that starts it.
void InterpreterSpeech::startPump() {
    // Nothing to do while a loop runs, nothing waits or no run is live. This makes it fine to call
    // after every queued sentence.
    if (busy_ || (!ready_ && saidAhead_.empty() && queue_.empty()) || !isLive()) return;
    const int generation = generation_;
    // Busy is set before nextPass() decides, since nextPass() may end the loop at once and clear
    // it again; in the other order the flag would stay set with no loop running.
    setBusy(true);
    spawn([this, generation, first = nextPass(generation)](std::stop_token stop) mutable {
        runPump(stop, generation, std::move(first));
    });
}

// Chooses the next step in a single main-thread job: play what is ready, take what waits, wait for
// the sound to end, or finish.
InterpreterSpeech::Pass InterpreterSpeech::nextPass(int generation) {
    const auto end = [&] {
        // A loop overtaken by stop() must not clear the flag of the loop that has started since.
        if (generation_ == generation) setBusy(false);
        return Pass{};
    };
    if (!live(generation)) return end();
    if (!enabled()) {
        // The voice was switched off during the loop; stop() empties the queues and clears the
        // busy flag itself.
        stop();
        return {};
    }
    // ready_ was synthesised before anything still waiting, so it is played first. It is reset by
    // hand because moving from an optional does not empty it.
    if (ready_) {
        Pass pass{Pass::Kind::play, std::move(ready_), std::nullopt};
        ready_.reset();
        return pass;
    }
    if (!saidAhead_.empty() || !queue_.empty()) return {Pass::Kind::take, std::nullopt, takeFirst(generation)};
    // Nothing is left to play: the loop ends in the same job that sees so, and the next sentence starts a new one.
    if (!speaking_) return end();
    return {Pass::Kind::wait, std::nullopt, std::nullopt};
}

// Carries out each step on the worker and goes back to the main thread for the next. It ends with
// an end pass, or when the main-thread job could not run.
void InterpreterSpeech::runPump(std::stop_token stop, int generation, Pass pass) {
    for (;;) {
        switch (pass.kind) {
            case Pass::Kind::play:
                playEntry(stop, generation, std::move(*pass.entry));
                break;
            case Pass::Kind::take:
                if (!pass.taken) break;
                if (auto entry = synthesizeTaken(stop, generation, std::move(*pass.taken));
                    entry && !entry->samples.empty())
                    playEntry(stop, generation, std::move(*entry));
                break;
            case Pass::Kind::wait:
                // Returns early when a new sentence arrives, so that it is synthesised while the
                // present one still sounds.
                waitForEnd(stop, generation, true);
                break;
            case Pass::Kind::end:
                return;
        }
        auto next = onMain(weakLife_, stop, [generation](Speech& speech) { return speech.nextPass(generation); });
        if (!next) return;
        pass = std::move(*next);
    }
}

// Waits for what plays to end and keeps the gap before a sentence; the job that hands the entry over also takes
// the next one to say ahead.
void InterpreterSpeech::playEntry(std::stop_token stop, int generation, Spoken entry) {
    // Shared because the job below is made anew at each poll; a copy of the samples every 30 ms
    // would be wasteful.
    const auto shared = std::make_shared<const Spoken>(std::move(entry));
    bool paused = false;
    for (;;) {
        auto cue = onMain(weakLife_, stop, [generation, shared, paused](Speech& speech) {
            return speech.cue(generation, *shared, paused);
        });
        if (!cue) return;
        if (cue->kind == Cue::Kind::wait) {
            if (!clock_.waitUntil(clock_.now() + endPoll, stop)) throw CancellationError();
            continue;
        }
        if (cue->kind == Cue::Kind::pause) {
            clock_.waitUntil(clock_.now() + std::chrono::milliseconds(int(cue->pauseSeconds * 1000)), stop);
            // The gap is kept once: with this set, cue() goes straight to the hand-over.
            paused = true;
            continue;
        }
        if (cue->kind != Cue::Kind::played || !cue->ahead) return;
        auto next = synthesizeTaken(stop, generation, std::move(*cue->ahead));
        if (!next || next->samples.empty()) return;
        // What was said ahead waits in ready_ for the next pass. The generation is checked again
        // because a stop() may have come during the synthesis, and its sentence must not be heard
        // after it.
        onMain(weakLife_, stop, [generation, next](Speech& speech) {
            if (speech.live(generation) && !speech.ready_) speech.ready_ = next;
            return true;
        });
        return;
    }
}

// A sentence starts only after the last one ended and the gap has passed; later pieces of a
// sentence follow without a gap. With a gap of 0.4 s and an end 0.15 s ago, 0.25 s are left to
// wait; a rest of 10 ms or less is ignored.
InterpreterSpeech::Cue InterpreterSpeech::cue(int generation, const Spoken& entry, bool paused) {
    if (!paused) {
        if (!playbackOver(generation, false)) return {Cue::Kind::wait, 0, std::nullopt};
        if (startsSentence(entry.piece)) {
            const double pause = gapSeconds() - secondsOf(clock_.now() - endedAt_);
            if (pause > 0.01) return {Cue::Kind::pause, pause, std::nullopt};
        }
    }
    if (!handOver(generation, entry)) return {};
    Cue played{Cue::Kind::played, 0, std::nullopt};
    // Taken in the same job as the hand-over, with speaking_ already set, so the cloud voice may
    // batch the next sentences while this one plays.
    if (!ready_ && (!saidAhead_.empty() || !queue_.empty())) played.ahead = takeFirst(generation);
    return played;
}

bool InterpreterSpeech::handOver(int generation, const Spoken& entry) {
    const auto helper = tap();
    // Checked again at the last moment, since the run, the setting or the helper may have changed
    // during synthesis and waiting. The entry is then dropped.
    if (!live(generation) || !enabled() || !(demoPlay || (helper && helper->isRunning()))) return false;
    const std::vector<float> samples = trimmedForPlaying(entry.samples, entry.piece);
    const auto now = clock_.now();
    // With a microphone as the source it is closed before the first sound, so the interpreter does
    // not hear its own voice. The helper's events later replace this guess.
    if (isMicSource()) {
        muteMicUntil_ = now + seconds(micGuardSeconds);
        willSpeak();
    }
    const double duration = SpeechWav::durationMs(samples);
    // The latest moment at which the end is still believed to come, not the expected end:
    // playbackOver() gives the playback up once it has passed.
    speakingUntil_ = now + seconds((endMarginSeconds * 1000 + duration) / 1000);
    setSpeaking(true);
    const auto& piece = entry.piece;
    if (!piece || piece->total < 1 || piece->chars < 1) {
        setSpeakingSentence(SpeakingSentence{entry.id, clock_.date(), duration, entry.lang});
    } else {
        // Lets a piece report the times of its whole sentence. A piece of 30 characters out of 100
        // that lasts 3000 ms gives a sentence of 10000 ms; with 40 characters before it, the start
        // is set 4 s back.
        const double whole = duration * piece->total / piece->chars;
        const auto startedAt =
            clock_.date() - std::chrono::duration_cast<Clock::Date::duration>(
                                std::chrono::duration<double>(piece->before * whole / piece->total / 1000));
        setSpeakingSentence(SpeakingSentence{entry.id, startedAt, whole, entry.lang});
    }
    // Told once per sentence, not for each of its pieces.
    if (startsSentence(piece)) didStart(entry.id);
    if (demoPlay) {
        demoPlay(samples, entry.id, duration);
        // The demo recorder reports no end of its own: the clip's length stands for the helper's end event.
        spawn([this, duration](std::stop_token stop) {
            clock_.waitUntil(clock_.now() + std::chrono::milliseconds(static_cast<int>(duration)), stop);
            onMain(weakLife_, stop, [](Speech& speech) {
                speech.helperSpeaking(false);
                return true;
            });
        });
    } else {
        helper->play(samples);
    }
    if (onPlayed) onPlayed(samples);
    return true;
}

// Whether the loop need not wait any longer: nothing sounds, the generation is over, or, if asked
// for, another entry waits. Normally helperSpeaking() has cleared speaking_ by then; the rest is
// for an end that never came.
bool InterpreterSpeech::playbackOver(int generation, bool orWaiting) {
    if (!speaking_ || !live(generation)) return true;
    if (orWaiting && (!saidAhead_.empty() || !queue_.empty())) return true;
    if (clock_.now() <= speakingUntil_) return false;
    // The helper never reported the end: the playback is taken as lost.
    if (const auto helper = tap()) helper->stopSpeaking();
    if (onPlaybackInterrupted) onPlaybackInterrupted();
    setSpeaking(false);
    setSpeakingSentence(std::nullopt);
    // The gap before the next sentence is counted from here, as after a reported end.
    endedAt_ = clock_.now();
    return true;
}

void InterpreterSpeech::waitForEnd(std::stop_token stop, int generation, bool orWaiting) {
    for (;;) {
        const auto over = onMain(weakLife_, stop, [generation, orWaiting](Speech& speech) {
            return speech.playbackOver(generation, orWaiting);
        });
        if (!over || *over) return;
        // The end is reported on the main thread, so the worker asks again at short intervals; a
        // stop during the wait ends the worker.
        if (!clock_.waitUntil(clock_.now() + endPoll, stop)) throw CancellationError();
    }
}

// Raising the generation comes first: the loop, the synthesis and the cutting worker may still be
// busy, and whatever they bring back is then dropped. Clearing the busy flag lets a new loop start
// without waiting for the old one.
void InterpreterSpeech::stop() {
    ++generation_;
    voiceLate_ = false;
    queue_.clear();
    ready_.reset();
    saidAhead_.clear();
    pieceRate_.reset();
    dropPlayer();
    setBusy(false);
    setSpeakingSentence(std::nullopt);
    if (const auto helper = tap()) helper->stopSpeaking();
    if (onPlaybackInterrupted) onPlaybackInterrupted();
    if (speaking_) {
        setSpeaking(false);
        // Replaces the long guard set at the hand-over, so the microphone opens again soon after
        // the cut.
        muteMicUntil_ = clock_.now() + seconds(micAfterCutSeconds);
    }
}

// --- Helper events, microphone guard, ducking, warm-up ---

void InterpreterSpeech::helperSpeaking(bool speaking) {
    // The helper's events take the place of the estimates made at the hand-over.
    setSpeaking(speaking);
    const auto now = clock_.now();
    if (!speaking) {
        setSpeakingSentence(std::nullopt);
        endedAt_ = now;
    }
    // While the voice sounds, the microphone stays closed until its deadline, or for 1.2 s if that
    // is later. At the end the time is set afresh to 1.2 s, which also shortens a guard that was
    // too long.
    if (isMicSource())
        muteMicUntil_ =
            speaking ? std::max(speakingUntil_, now + seconds(micAfterEndSeconds)) : now + seconds(micAfterEndSeconds);
}

void InterpreterSpeech::helperGone() {
    if (onPlaybackInterrupted) onPlaybackInterrupted();
    if (!speaking_) return;
    const auto now = clock_.now();
    setSpeaking(false);
    setSpeakingSentence(std::nullopt);
    endedAt_ = now;
    // The min can only bring the opening forward: a guard with 5 s left is cut to 0.75 s, and one
    // that has already run out stays so.
    muteMicUntil_ = std::min(muteMicUntil_, now + seconds(micAfterCutSeconds));
}

// Only the voice as it sounds, and its echo after it, close the microphone: a sentence that waits for its synthesis
// leaves it open, however long the voice takes.
bool InterpreterSpeech::occupiesMic() const {
    const auto now = clock_.now();
    // speaking_ counts only up to its deadline, so an end that is never reported cannot keep the
    // microphone closed for good.
    return (speaking_ && now < speakingUntil_) || now < muteMicUntil_;
}

double InterpreterSpeech::duckVolume(const SettingsStore& settings) {
    return settings.number(SettingsKeys::interpreterDuckVolume);
}

double InterpreterSpeech::duckVolume(const SettingsMap& settings) {
    return SettingsStore::number(settings, SettingsKeys::interpreterDuckVolume);
}

void InterpreterSpeech::syncDuck() {
    const auto helper = tap();
    if (!helper) return;
    const bool duckOriginal = settings_.store().flag(SettingsKeys::interpreterDuckOriginal);
    // With the voice switched off the original sound is not lowered, whatever the ducking setting
    // says.
    helper->duck(enabled() && duckOriginal, duckVolume(settings_.store()));
}

void InterpreterSpeech::warmUp(const std::string& targetLang) {
    if (!enabled() || !models_.voiceReady() || !Supertonic::supports(targetLang)) return;
    // What the worker needs is copied here on the main thread, so it does not touch the object.
    spawn([warm = warmVoice, markOnly = extraQuality()](std::stop_token stop) {
        try {
            warm(markOnly, Supertonic::Device::cpu, stop);
        } catch (const std::exception&) {
            // The next synthesis starts the server itself.
        }
    });
}

// --- Preview and one-off text ---

void InterpreterSpeech::dropPlayer() {
    if (previewPlayer_) previewPlayer_->stop();
    previewPlayer_.reset();
    // A stopped player does not tell its end, so the promise is resolved here; without this a
    // worker in playLocally() would go on waiting.
    if (previewEnd_) previewEnd_->resolve(true);
    previewEnd_.reset();
}

bool InterpreterSpeech::playLocally(std::stop_token stop, std::vector<float> samples) {
    const auto end =
        onMain(weakLife_, stop, [samples = std::move(samples)](Speech& speech) -> std::optional<Promise<bool>> {
            auto player = speech.makePlayer ? speech.makePlayer() : nullptr;
            if (!player) return std::nullopt;
            // The earlier playback is stopped before the new one starts, so the two are never
            // heard together.
            speech.dropPlayer();
            Promise<bool> end;
            // A player that cannot start has played nothing.
            if (!player->start(samples, [end] { end.resolve(true); })) return std::nullopt;
            // Kept in a member, because the player must live as long as it sounds and dropPlayer()
            // must be able to reach it.
            speech.previewPlayer_ = std::move(player);
            speech.previewEnd_ = end;
            return end;
        });
    if (!end || !*end) return false;
    // Also true when the playback was cut short by dropPlayer(), which resolves the promise the
    // same way.
    return (*end)->wait(stop);
}

std::optional<std::string> InterpreterSpeech::previewSentence(const std::string& lang) {
    const auto sample = previewSamples().find(twoLetters(lang));
    if (sample == previewSamples().end()) return std::nullopt;
    return sample->second;
}

// Plays through the helper while a run is live and its helper is running, and otherwise on the
// local player. False means there was no sample, no speech or no way to play it.
bool InterpreterSpeech::preview(const std::string& voice, const std::string& lang, std::optional<SpeechSource> source,
                                std::stop_token stop) {
    if (!onMain(weakLife_, stop, [](Speech& speech) {
            speech.dropPlayer();
            return true;
        }))
        return false;
    const auto sample = previewSentence(lang);
    if (!sample) return false;
    auto samples = synthesize(*sample, twoLetters(lang), voice, std::nullopt, source, stop);
    if (!samples) return false;
    const double duration = SpeechWav::durationMs(*samples);
    // The helper gets a copy, because the local player still needs the samples if the helper
    // cannot play them.
    const auto throughHelper = onMain(weakLife_, stop, [samples = *samples, duration](Speech& speech) {
        const auto helper = speech.isLive() ? speech.tap() : nullptr;
        if (!helper || !helper->isRunning()) return false;
        // Lets helperSpeaking() find the length of this clip when it works out how long the
        // microphone stays closed.
        speech.speakingUntil_ = speech.clock_.now() + seconds((endMarginSeconds * 1000 + duration) / 1000);
        helper->play(samples);
        return true;
    });
    if (!throughHelper) return false;
    if (*throughHelper) {
        // Nothing reports the end of the clip to this worker, so its length is waited out.
        clock_.waitUntil(clock_.now() + std::chrono::milliseconds(static_cast<int>(duration)), stop);
        return true;
    }
    return playLocally(stop, std::move(*samples));
}

// Works as a switch: if something still plays locally, the call only stops it and counts as done.
bool InterpreterSpeech::say(const std::string& text, const std::string& lang, std::stop_token stop) {
    const auto stopped = onMain(weakLife_, stop, [](Speech& speech) {
        const bool playing = speech.previewPlayer_ && speech.previewPlayer_->playing();
        speech.dropPlayer();
        return playing;
    });
    if (!stopped) return false;
    if (*stopped) return true;  // a second press stops the first
    const std::string cleaned = Interpreter::cleanTextForTts(text);
    if (cleaned.empty()) return false;
    // Cut by visible characters, so a long text never ends in the middle of one. The voice and
    // rate come from the settings.
    auto samples = synthesize(tolvex::text::graphemePrefix(cleaned, sayLimit), twoLetters(lang), std::nullopt,
                              std::nullopt, std::nullopt, stop);
    if (!samples) return false;
    return playLocally(stop, std::move(*samples));
}

}  // namespace tolvex
