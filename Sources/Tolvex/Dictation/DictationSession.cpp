// The start and end of a dictation session: its languages and its recogniser.

#include <sched.h>

#include <algorithm>
#include <thread>

#include "App/HelperBinaries.hpp"
#include "Concurrency/Errors.hpp"
#include "Dictation/DictationService.hpp"
#include "Concurrency/OnMain.hpp"
#include "Recognition/CloudSpeechRecognizer.hpp"
#include "Recognition/DictationText.hpp"
#include "Recognition/WhisperServerPool.hpp"
#include "State/AppState.hpp"
#include "Localization/UILanguage.hpp"

namespace tolvex {

namespace {

// A setting that is exactly the Boolean true.
bool isOn(const SettingsStore& settings, std::string_view key) {
    const auto value = settings[key];
    return value && value->is_boolean() && value->get<bool>();
}

}  // namespace

DictationService::Languages DictationService::languages() const {
    const auto main = state_.settings().string("dictationLanguage");
    if (!main || main->empty() || *main == "auto") return {"auto", {}};
    Languages result{*main, {}};
    const auto extras = state_.settings()["dictationExtraLanguages"];
    if (extras && extras->is_array())
        for (const auto& extra : *extras)
            if (extra.is_string() && !extra.get<std::string>().empty() && extra.get<std::string>() != *main)
                result.extras.push_back(extra.get<std::string>());
    return result;
}

DictationService::KnownLanguages DictationService::knownLanguages() const {
    std::vector<std::string> supported;
    for (const auto& language : state_.languages()) supported.push_back(language.code);
    const auto [systemMain, systemMore] = Dictation::languagesFromSystem(UILanguages::systemPreferred(), supported);
    KnownLanguages result{{}, lastLanguage_.value_or(systemMain)};
    result.known = std::set<std::string>{result.guess, systemMain};
    result.known.insert(systemMore.begin(), systemMore.end());
    const auto extras = state_.settings()["dictationExtraLanguages"];
    if (extras && extras->is_array())
        for (const auto& extra : *extras)
            if (extra.is_string() && std::ranges::find(supported, extra.get<std::string>()) != supported.end())
                result.known.insert(extra.get<std::string>());
    return result;
}

int DictationService::recognitionThreads(int processors) { return std::min(8, std::max(2, processors - 2)); }

int DictationService::activeProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set);
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

void DictationService::startSession() {
    assign(session_, session_ + 1);
    dropCleanAhead();
    assign(recognisedUpTo_, std::int64_t{0});
    assign(previewText_, std::string());
    previewTask_.reset();
    dropPieceWork();
    warmedAt_.reset();
    const Languages spoken = languages();
    assign(previewLanguage_, Dictation::draftLanguage(spoken.main, spoken.extras, lastLanguage_));
    assign(detectedAt_, std::optional<std::int64_t>());
    assign(draftLanguageSettled_, previewLanguage_.has_value());
    chooseRecognizer(spoken);
    if (livePreview_) startPreviewLoop();
}

// The first that applies: the installed factory, the cloud, the local server when recording will use it, or none
// (whisper-cli then recognises each piece).
void DictationService::chooseRecognizer(const Languages& spoken) {
    const bool wantsPreview = isOn(state_.settings(), "dictationLivePreview");
    const WhisperModelManager& models = state_.whisperModels();
    const std::string vadPath = (models.dir() / models.vad().name).string();
    if (makeRecognizer) {
        server_ = makeRecognizer();
        assign(livePreview_, server_ && wantsPreview);
        return;
    }
    if (state_.speechSource("dictationAsrProvider") == SpeechSource::cloud) {
        assign(livePreview_, wantsPreview);
        server_ = std::make_shared<CloudSpeechRecognizer>(ModelFeature::dictation, HelperBinaries::path("vadscan"),
                                                          vadPath, [](const std::string&) {});
        return;
    }
    const auto program = HelperBinaries::path("whisper-server");
    assign(livePreview_, program && wantsPreview);
    if (!program) return;
    WhisperServerPool& pool = state_.whisperPool();
    if (!livePreview_ && spoken.extras.empty() && !pool.keepsLoaded()) return;
    const auto server = pool.acquire(*program, (models.dir() / models.model().name).string(), vadPath,
                                     recognitionThreads(activeProcessors()));
    server_ = server;
    startServerEarly(server);
}

// The server starts while the user speaks. When it cannot, the session goes on without it and without a preview,
// silently. A start that outlived its session leaves the next one alone, even when the pool gave that one the same
// server.
void DictationService::startServerEarly(const std::shared_ptr<WhisperServer>& server) {
    spawn([server, session = session_, ended = sessionStop_.get_token()](std::weak_ptr<DictationService> life,
                                                                         std::stop_token stop) {
        // A start that has not begun when its session ends would start a process for nobody.
        std::stop_source either;
        const std::stop_callback serviceGone(stop, [&] { either.request_stop(); });
        const std::stop_callback sessionEnded(ended, [&] { either.request_stop(); });
        try {
            server->start(either.get_token());
        } catch (const CancellationError&) {
            throw;
        } catch (const std::exception&) {
            onMain(life, stop, [server, session](DictationService& service) {
                if (service.session_ != session || service.server_ != server) return false;
                service.stopPreview();
                service.releaseServer();
                service.assign(service.livePreview_, false);
                return true;
            });
        }
    });
}

// A local server goes back to the pool; a cloud recogniser is simply dropped.
void DictationService::releaseServer() {
    if (const auto local = std::dynamic_pointer_cast<WhisperServer>(server_)) state_.whisperPool().release(local);
    server_.reset();
}

void DictationService::endSession() {
    assign(session_, session_ + 1);
    sessionStop_.request_stop();
    sessionStop_ = std::stop_source();
    stopPreview();
    dropInputRestart();
    releaseServer();
    dropPieceWork();
    assign(livePreview_, false);
    assign(previewText_, std::string());
}

}  // namespace tolvex
