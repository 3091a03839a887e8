/*
 * Turns one stretch of recorded samples into text and a language, with the session's recogniser or
 * with whisper-cli. The passes run on a worker that touches no main-thread state directly: it
 * copies what it needs through onMain and the weak life handle, and gives up with
 * CancellationError when a needed read brings no answer. choose sets server_ for a session and
 * release lets it go, while a recognition under way keeps its own shared pointer to the server.
 * recognise adds the dictation terms around recogniseOnceFor, which tries the server first and
 * comes to transcribeOnceFor last.
 */
#include "Dictation/DictationRecognition.hpp"

#include <algorithm>

#include "App/DebugEnvironment.hpp"
#include "App/DebugLog.hpp"
#include "App/HelperBinaries.hpp"
#include "Concurrency/Errors.hpp"
#include "Concurrency/OnMain.hpp"
#include "Concurrency/TaskContext.hpp"
#include "Kit/Base/KitContext.hpp"
#include "LanguageModels/LocalLlmClient.hpp"
#include "Localization/InstalledLocalizer.hpp"
#include "Localization/ModelError.hpp"
#include "Localization/UILanguage.hpp"
#include "ModelFiles/ModelDeviceResolver.hpp"
#include "Processes/EngineEnvironment.hpp"
#include "Processes/EngineThreads.hpp"
#include "Recognition/CloudSpeechRecognizer.hpp"
#include "Recognition/DictationTerms.hpp"
#include "Recognition/DictationText.hpp"
#include "Recognition/WhisperServer.hpp"
#include "Recognition/WhisperServerPool.hpp"
#include "State/ModelsState.hpp"
#include "State/SettingsState.hpp"
#include "TextEngine/Translation/Translator.hpp"

namespace tolvex {

namespace {

using Recognised = SpeechRecognizer::DetectedText;

// The options of every pass over a piece.
WhisperOptions standard(const std::string& language) { return WhisperOptions{language, false, true, false, {}}; }

// A failed pass whose result nobody wants any more, or a local one that whisper-cli takes over.
struct NotWanted {};
struct LocalFailed {};

// What the recognition reads of the dictation before its first pass.
struct Before {
    // Shared ownership, because the session may release its recogniser while a pass still runs on
    // it.
    std::shared_ptr<SpeechRecognizer> server;
    DictationRecognition::Languages spoken;
    SharedTask<bool> preview;
};

// Read in a second visit to the main thread, after the preview's pass has ended, since that pass
// may have changed the draft's language in the meantime.
struct Settled {
    // In samples, like detectedAt's counterpart: the recorder's count or the stretch's own size,
    // whichever is larger.
    std::int64_t recorded = 0;
    std::optional<std::string> previewLanguage;
    std::optional<std::int64_t> detectedAt;
    DictationRecognition::KnownLanguages known;
};

// One line per recognition: how much sound, by what, in which language, and how long the text is, never the text.
Recognised logged(Recognised recognised, std::size_t samples, std::string_view by) {
    debugLog("dictation", [&] {
        const auto& [text, language] = recognised;
        // The sample rate is divided first, giving samples per millisecond: at 16'000 a second,
        // 40'000 samples are logged as 40'000 / 16 = 2500 ms.
        return "recognised " + std::to_string(samples / (Dictation::sampleRate / 1000)) + " ms by " + std::string(by) +
               " in " + language.value_or("?") + ": " + std::to_string(text.size()) + " bytes";
    });
    return recognised;
}

// The candidates for pickAutoLanguage. This is not the set knownLanguages filters by, which comes
// from the interface's languages.
std::set<std::string> supportedLanguages() {
    std::set<std::string> codes;
    for (const auto& [code, name] : WhisperLanguages::names()) codes.insert(code);
    return codes;
}

}  // namespace

// With "auto" the stored extras are left out, so callers see an empty list. Otherwise the main
// language is erased from the extras, so that an empty list means there is a single language and
// nothing to choose: main "en" with extras "en" and "de" gives "en" plus "de".
DictationRecognition::Languages DictationRecognition::languages() const {
    const std::string main = context_.settings.store().text(SettingsKeys::dictationLanguage);
    if (main == "auto") return {"auto", {}};
    Languages result{main, {}};
    result.extras = context_.settings.store().list(SettingsKeys::dictationExtraLanguages);
    std::erase(result.extras, main);
    return result;
}

// The guess is the last remembered language, or the system's main one while none is remembered. It
// is put into the known set too, so a lookup of the guess there succeeds. The extra languages are
// read here even when the main one is "auto", where languages() leaves them out, but they count
// only if the interface has them.
DictationRecognition::KnownLanguages DictationRecognition::knownLanguages() const {
    std::vector<std::string> supported;
    for (const auto& language : context_.ui.languages()) supported.push_back(language.code);
    const auto [systemMain, systemMore] = Dictation::languagesFromSystem(UILanguages::systemPreferred(), supported);
    KnownLanguages result{{}, context_.lastLanguage().value_or(systemMain)};
    result.known = std::set<std::string>{result.guess, systemMain};
    result.known.insert(systemMore.begin(), systemMore.end());
    for (const auto& extra : context_.settings.store().list(SettingsKeys::dictationExtraLanguages))
        if (std::ranges::find(supported, extra) != supported.end()) result.known.insert(extra);
    return result;
}

// The terms go to the recogniser when no clean-up takes them, or when the clean-up's provider is
// local and its model is not an instruct one. In the other cases the list is empty.
std::vector<std::string> DictationRecognition::termsForWhisper() const {
    const SettingsStore& settings = context_.settings.store();
    const auto terms = [&] { return DictationTerms::list(settings.text(SettingsKeys::dictationTerms)); };
    if (!cleansUp()) return terms();
    Translator& translator = context_.models.translator();
    if (translator.dictationProvider().starts_with("local") && !translator.local().isInstruct()) return terms();
    return {};
}

// The terms travel in the task context, because the recogniser's calls below have no argument for
// them. Whichever way the text came about, a repeated end is dropped from it here, so
// recogniseOnce, which skips this wrapper, gives the text as it was recognised.
Recognised DictationRecognition::recognise(const Life& life, std::vector<float> samples, StillWanted stillWanted,
                                           std::stop_token stop) {
    const auto terms =
        onMain(life, stop, [](DictationRecognition& recognition) { return recognition.termsForWhisper(); });
    if (!terms) throw CancellationError();
    // A copy with only the terms replaced, so that whatever else the caller bound stays in force.
    TaskContext context = TaskContext::current();
    context.dictationTerms = *terms;
    // A named object, so that it lives until the function returns; a temporary would be gone
    // before the recognition starts.
    TaskContext::Scope scope(std::move(context));
    auto [text, language] = recogniseOnceFor(life, std::move(samples), std::move(stillWanted), stop);
    return {Dictation::dropRepeatedEnd(text), std::move(language)};
}

Recognised DictationRecognition::recogniseOnce(std::vector<float> samples, StillWanted stillWanted,
                                               std::stop_token stop) {
    return recogniseOnceFor(life_, std::move(samples), std::move(stillWanted), std::move(stop));
}

// Reaches the recognition only through `life`, so a recognition may outlive the dictation.
Recognised DictationRecognition::recogniseOnceFor(const Life& life, std::vector<float> samples, StillWanted stillWanted,
                                                  std::stop_token stop) {
    // Server, languages and preview pass are read in one turn on the main thread, so that they
    // belong to the same moment of the session.
    const auto before = onMain(life, stop, [](DictationRecognition& recognition) {
        return Before{recognition.server_, recognition.languages(), recognition.draft().pass};
    });
    if (!before) throw CancellationError();
    const std::shared_ptr<SpeechRecognizer>& server = before->server;
    const Languages& spoken = before->spoken;
    // No answer from the main thread counts as unwanted, just like a plain no.
    const auto wanted = [&] {
        const auto answer = onMain(
            life, stop, [stillWanted](DictationRecognition& recognition) { return stillWanted(recognition.context_); });
        return answer && *answer;
    };
    // The remembered language becomes the guess of later calls to knownLanguages. The branches
    // below call this as soon as the language is decided, before a second pass, so the choice
    // stays even if that pass then fails.
    const auto remember = [&](const std::string& language) {
        onMain(life, stop, [language](DictationRecognition& recognition) {
            recognition.context_.setLastLanguage(language);
            return true;
        });
    };
    // Every pass: a failure is dropped when unwanted, thrown for the cloud, and handed to whisper-cli locally.
    const auto pass = [&](auto call) {
        try {
            return call();
        } catch (const CancellationError&) {
            // Cancellation passes through before anything else is asked: it must not be taken for
            // a failed local server and set off whisper-cli.
            throw;
        } catch (...) {
            debugLog("dictation", [&] {
                return std::string("a recognition pass failed on ") +
                       (server->isCloud() ? "the cloud" : "the local server");
            });
            // Asked before the cloud's error is rethrown, so that a failure in an abandoned
            // dictation ends as an empty result and not as a message to the user.
            if (!wanted()) throw NotWanted{};
            if (server->isCloud()) throw;
            throw LocalFailed{};
        }
    };
    const auto fixed = [&](const std::string& language) {
        return pass([&] { return transcribe(*server, samples, standard(language), stop); });
    };
    // Looked at only on the way through a server; whisper-cli is given a silent stretch all the
    // same.
    const bool silent = Dictation::isSilent(samples);
    const auto recognise = [&]() -> Recognised {
        // The preview may be about to settle the language. Waiting for it can spare the detecting
        // pass below.
        before->preview.wait(stop);
        const auto settled =
            onMain(life, stop, [size = std::int64_t(samples.size())](DictationRecognition& recognition) {
                const auto& recorder = recognition.context_.recorder;
                const auto count = recorder ? std::int64_t(recorder->recordedCount()) : 0;
                const Draft draft = recognition.draft();
                // Without a recorder the count is 0 and the stretch's own size stands in: for
                // 48'000 samples, max(0, 48'000) is 48'000.
                return Settled{std::max(count, size), draft.language, draft.detectedAt, recognition.knownLanguages()};
            });
        if (!settled) throw CancellationError();
        const std::optional<std::string>& previewLanguage = settled->previewLanguage;
        const KnownLanguages& known = settled->known;
        // A draft counts only in a language the speaker chose: with main "de" and extra "en", a
        // draft in "fr" is passed over and the choice is made below. With "auto" a draft in
        // whatever language is accepted.
        const bool allowed =
            previewLanguage && (spoken.main == "auto" || *previewLanguage == spoken.main ||
                                std::ranges::find(spoken.extras, *previewLanguage) != spoken.extras.end());
        if (allowed && Dictation::draftLanguageHolds(settled->detectedAt, settled->recorded, Dictation::sampleRate)) {
            if (silent) return {};
            remember(*previewLanguage);
            return {fixed(*previewLanguage), previewLanguage};
        }
        if (spoken.main == "auto") {
            if (silent) return {};
            if (server->isCloud()) {
                auto [text, language] =
                    pass([&] { return transcribeDetecting(*server, samples, standard("auto"), stop); });
                if (text.empty()) return {};
                // A language the speaker is known to use is believed at once, an unfamiliar one
                // only above 128'000 samples, which is eight seconds. A three-second stretch
                // (48'000 samples) heard as an unfamiliar language is therefore recognised a
                // second time, in the guess. A reply that names no language ends there too.
                if (language && (known.known.contains(*language) || samples.size() > 128'000)) {
                    remember(*language);
                    return {text, language};
                }
                remember(known.guess);
                return {fixed(known.guess), known.guess};
            }
            // One pass in the guessed language yields both a text and the language scores. If the
            // guess wins, that text is the answer; a second pass is paid for only when another
            // language is picked.
            auto [text, scores] = pass([&] { return transcribeWithLanguages(*server, samples, known.guess, stop); });
            // Leaves before the pick, so that a stretch without words does not change the
            // remembered language.
            if (text.empty()) return {};
            const auto picked = Dictation::pickAutoLanguage(scores, known.guess, known.known, supportedLanguages());
            remember(picked);
            if (picked == known.guess) return {text, picked};
            return {fixed(picked), picked};
        }
        // With one language there is nothing to weigh: the pass runs without the silence check,
        // and the language is not remembered.
        if (spoken.extras.empty()) return {fixed(spoken.main), spoken.main};
        if (silent) return {};
        auto [text, scores] = pass([&] { return transcribeWithLanguages(*server, samples, spoken.main, stop); });
        // From the cloud only the first key of the scores is read, without comparing values. If it
        // is the main language or an extra, the text of the first pass stands; otherwise, or when
        // there are no scores, the stretch is recognised again in the main language.
        if (server->isCloud()) {
            const auto first = scores.empty() ? std::string() : scores.begin()->first;
            if (!first.empty() &&
                (first == spoken.main || std::ranges::find(spoken.extras, first) != spoken.extras.end())) {
                remember(first);
                return {text, first};
            }
            remember(spoken.main);
            return {fixed(spoken.main), spoken.main};
        }
        // The first pass ran in the main language, so its text can be used only if that language
        // wins.
        const auto picked = Dictation::pickLanguage(scores, spoken.main, spoken.extras);
        remember(picked);
        if (picked == spoken.main) return {text, picked};
        return {fixed(picked), picked};
    };
    // Three ways out of a failed pass: an unwanted one returns empty, a local one falls through to
    // whisper-cli below, and a cloud error leaves the function. With no server the whole step is
    // skipped.
    try {
        if (server) return logged(recognise(), samples.size(), server->isCloud() ? "the cloud" : "the local server");
    } catch (const NotWanted&) {
        return {};
    } catch (const LocalFailed&) {
    }
    // whisper-cli, unless nobody waits or the user chose the cloud.
    if (!wanted()) return {};
    // Asks for the setting as it is now, not for the session's server. An empty string means the
    // cloud is chosen, where whisper-cli must not step in. Otherwise "auto" stays "auto", and a
    // fixed main language gives way to the draft's language if there is one.
    const auto fallback = onMain(life, stop, [main = spoken.main](DictationRecognition& recognition) {
        if (recognition.context_.models.speechSource(SettingsKeys::dictationAsrProvider) == SpeechSource::cloud)
            return std::string();
        return main == "auto" ? main : recognition.draft().language.value_or(main);
    });
    if (!fallback) throw CancellationError();
    if (fallback->empty()) throw ModelError(ModelErrors::text("err.failedToAnswer", {}, InstalledLocalizer::get()));
    // Taken before the samples are moved away, because the log line needs their number afterwards.
    const std::size_t count = samples.size();
    std::string text = transcribeOnceFor(life, std::move(samples), *fallback, stop);
    // whisper-cli hands back text alone, so after "auto" no language can be reported, and none is
    // remembered.
    if (*fallback == "auto") return logged({std::move(text), std::nullopt}, count, "whisper-cli");
    return logged({std::move(text), *fallback}, count, "whisper-cli");
}

std::string DictationRecognition::transcribeOnce(std::vector<float> samples, const std::string& language,
                                                 std::stop_token stop) {
    return transcribeOnceFor(life_, std::move(samples), language, std::move(stop));
}

std::string DictationRecognition::transcribeOnceFor(const Life& life, std::vector<float> samples,
                                                    const std::string& language, std::stop_token stop) {
    struct Run {
        std::optional<std::filesystem::path> cli;
        std::string model;
        std::string vad;
        bool gpu = false;
    };
    // Paths and device are collected in one visit to the main thread; the process itself then runs
    // on the worker without touching the models' state.
    const auto run = onMain(life, stop, [](DictationRecognition& recognition) {
        const WhisperModelManager& models = recognition.context_.models.whisperModels();
        return Run{HelperBinaries::path("whisper-cli"), (models.dir() / models.model().name).string(),
                   (models.dir() / models.vad().name).string(),
                   recognition.context_.models.modelDevices().starting(ModelEngine::recognition, models.model().name) ==
                       EngineDevice::gpu};
    });
    if (!run) throw CancellationError();
    if (!run->cli) throw ModelError::keyed("err.helperMissing", {{"name", "whisper-cli"}});
    return Dictation::transcribeWithCli(samples, *run->cli, run->model, run->vad, language, EngineThreads::count(),
                                        run->gpu, EngineEnvironment::of(DebugEnvironment::values()),
                                        Subprocess::disclaimed, stop);
}

// The first that applies: the installed factory, the cloud, the local server when recording will use it, or none
// (whisper-cli then recognises each piece).
bool DictationRecognition::choose(const Languages& spoken) {
    // The return value says whether there is a live preview; the recogniser itself is left in
    // server_.
    const bool wantsPreview = context_.settings.store().flag(SettingsKeys::dictationLivePreview);
    const WhisperModelManager& models = context_.models.whisperModels();
    const std::string vadPath = (models.dir() / models.vad().name).string();
    if (makeRecognizer) {
        server_ = makeRecognizer();
        // A factory that gives no recogniser also means no preview, whatever the setting says.
        return server_ && wantsPreview;
    }
    if (context_.models.speechSource(SettingsKeys::dictationAsrProvider) == SpeechSource::cloud) {
        server_ = std::make_shared<CloudSpeechRecognizer>(ModelFeature::dictation, HelperBinaries::path("vadscan"),
                                                          vadPath, [](const std::string&) {});
        return wantsPreview;
    }
    const auto program = HelperBinaries::path("whisper-server");
    const bool preview = program && wantsPreview;
    if (!program) return preview;
    WhisperServerPool& pool = context_.models.whisperPool();
    // A server is taken only if something will use it: the preview, the comparing of extra
    // languages, or a pool that keeps its servers loaded. "auto" has no extras either, so without
    // a preview and with a pool that does not keep servers, it too goes to whisper-cli stretch by
    // stretch.
    if (!preview && spoken.extras.empty() && !pool.keepsLoaded()) return preview;
    const auto server = pool.acquire(*program, (models.dir() / models.model().name).string(), vadPath);
    server_ = server;
    startServerEarly(server);
    return preview;
}

// The server starts while the user speaks. When it cannot, the session goes on without it and without a preview,
// silently. A start that outlived its session leaves the next one alone, even when the pool gave that one the same
// server.
void DictationRecognition::startServerEarly(const std::shared_ptr<WhisperServer>& server) {
    context_.spawn(
        [life = life_, server, session = context_.session(), ended = context_.sessionEnded()](std::stop_token stop) {
            // A start that has not begun when its session ends would start a process for nobody.
            std::stop_source either;
            const std::stop_callback serviceGone(stop, [&] { either.request_stop(); });
            const std::stop_callback sessionEnded(ended, [&] { either.request_stop(); });
            try {
                server->start(either.get_token());
            } catch (const CancellationError&) {
                // A cancelled start is not a failed one, so serverFailed is not called for it.
                throw;
            } catch (const std::exception&) {
                // Goes by the service's own stop token and not the combined one; an ended session
                // is caught by the comparison inside.
                onMain(life, stop, [server, session](DictationRecognition& recognition) {
                    if (recognition.context_.session() != session || recognition.server_ != server) return false;
                    recognition.serverFailed();
                    return true;
                });
            }
        });
}

// A local server goes back to the pool; a cloud recogniser is simply dropped.
void DictationRecognition::release() {
    // With server_ already empty the cast gives null and nothing is returned to the pool, so
    // releasing twice does no harm. That happens when a server fails to start and its session ends
    // later.
    if (const auto local = std::dynamic_pointer_cast<WhisperServer>(server_))
        context_.models.whisperPool().release(local);
    server_.reset();
}

}  // namespace tolvex
