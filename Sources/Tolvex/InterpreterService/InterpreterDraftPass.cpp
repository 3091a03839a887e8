/*
 * Shows a draft of the phrase still being spoken by recognising its sound so far. Each run makes
 * at most one pass: a main-queue job decides and copies the samples, the worker transcribes them,
 * and a second job shows the text and frees the recogniser. A local pass claims the shared asrBusy
 * flag, a cloud pass its own, and at_ remembers how long the phrase was at the last pass.
 */
#include "InterpreterService/InterpreterDraftPass.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Concurrency/Errors.hpp"
#include "InterpreterService/InterpreterIntake.hpp"
#include "InterpreterService/InterpreterObserved.hpp"
#include "InterpreterService/InterpreterRecognition.hpp"
#include "InterpreterService/InterpreterRun.hpp"
#include "InterpreterService/InterpreterTranslation.hpp"
#include "Recognition/Hallucinations.hpp"
#include "State/SettingsState.hpp"
#include "Text/CJK.hpp"

namespace tolvex {

InterpreterDraftPass::InterpreterDraftPass(InterpreterRun& run, InterpreterObserved& shown,
                                           const SettingsState& settings, const InterpreterIntake& intake,
                                           const InterpreterTranslation& translation)
    : run_(run), shown_(shown), settings_(settings), intake_(intake), translation_(translation) {}

void InterpreterDraftPass::run(std::stop_token stop) {
    struct Draft {
        std::int64_t token = 0;
        bool cloud = false;
        std::int64_t phraseCount = 0;
        std::vector<float> samples;
        std::shared_ptr<SpeechRecognizer> server;
        WhisperOptions options;
        ModelFeature feature = ModelFeature::interpreter;
    };
    const auto draft = run_.onMain(stop, [this]() -> std::optional<Draft> {
        if (!settings_.store().flag(SettingsKeys::interpreterShowDraft)) return std::nullopt;
        if (!shown_.server() || !shown_.language()) return std::nullopt;
        const bool cloud = shown_.server()->isCloud();
        if (cloud ? cloudBusy_ : shown_.asrBusy()) return std::nullopt;
        // Phrases already waiting in the queue go before a cloud draft.
        if (cloud && !intake_.queue().empty()) return std::nullopt;
        auto phrase = intake_.segmenter().current();
        if (!phrase) {
            shown_.draft.set(translation_.localPending());
            at_ = 0;
            return std::nullopt;
        }
        const std::size_t growth = cloud ? cloudGrowth : localGrowth;
        // The first pass needs localGrowth samples even for the cloud; later ones need the full
        // growth since at_. If growth were 8000 and at_ 16000, the next pass would come at 24000.
        if (phrase->size() < localGrowth || phrase->size() < at_ + growth) return std::nullopt;
        if (cloud)
            cloudBusy_ = true;
        else
            shown_.asrBusy.set(true);
        // Stored before the cut below; the shortened length would make a phrase beyond the limit
        // seem to have grown every time.
        at_ = phrase->size();
        if (phrase->size() > limit) phrase->erase(phrase->begin(), phrase->end() - limit);
        WhisperOptions options{.language = *shown_.language(), .fast = true, .vad = true, .greedy = false};
        return Draft{shown_.session(),   cloud,    intake_.phraseCount(), std::move(*phrase), shown_.server(),
                     std::move(options), feature()};
    });
    if (!draft || !*draft) return;
    const Draft& asked = **draft;
    std::optional<std::string> heard;
    try {
        ModelFeatures::Scope feature(asked.feature);
        heard =
            asked.server->transcribe(asked.samples, asked.options,
                                     std::chrono::duration<double>(InterpreterRecognition::transcribeTimeout()), stop);
    } catch (const CancellationError&) {
        throw;
    } catch (const std::exception&) {
    }
    run_.onMain(stop, [token = asked.token, cloud = asked.cloud, phrases = asked.phraseCount, heard, this]() {
        const bool current = shown_.session() == token;
        // The phrase may have closed or given way to another during the transcription, so the text
        // is shown only while the same phrase is open.
        if (heard && current && intake_.segmenter().current() && intake_.phraseCount() == phrases &&
            !isLikelyHallucination(*heard))
            shown_.draft.set(CJK::join({translation_.localPending(), *heard}));
        // The flags now belong to a newer run, so an outdated pass must not clear them.
        if (!current) return false;
        if (cloud)
            cloudBusy_ = false;
        else
            shown_.asrBusy.set(false);
        return true;
    });
    // The local pass held asrBusy, so recognition gets its turn now.
    if (!asked.cloud) pumpAsr(stop);
    run_.onMain(stop, [this]() {
        if (!intake_.segmenter().current()) at_ = 0;
        return true;
    });
}

}  // namespace tolvex
