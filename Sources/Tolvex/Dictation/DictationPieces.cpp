// While the user speaks: long recordings are cut into pieces at quiet points and recognised at once, a pause is
// recognised ahead on a fast local recogniser, and the cloud connection is kept open.

#include <algorithm>
#include <span>
#include <utility>

#include "Concurrency/Errors.hpp"
#include "Concurrency/TaskContext.hpp"
#include "Dictation/DictationService.hpp"
#include "Concurrency/OnMain.hpp"
#include "ModelFiles/ModelDeviceResolver.hpp"
#include "Recognition/CloudSpeech.hpp"
#include "Recognition/DictationText.hpp"
#include "State/AppState.hpp"
#include "TextEngine/Translator.hpp"

namespace tolvex {

using Recognised = SpeechRecognizer::DetectedText;

void DictationService::startPieceLoop() {
    keepCloudWarm();
    aheadLoop_ = repeatWhileRecording(aheadEvery, [](DictationService& service) { service.recogniseAhead(); });
    pieceLoop_ = repeatWhileRecording(pieceEvery, [](DictationService& service) {
        service.cutPiece();
        service.cleanUpAhead();
        service.keepCloudWarm();
    });
}

// Ends both loops; a piece recognition under way goes on for the final transcription.
void DictationService::clearRecordingGuards() {
    for (Task<void>* loop : {&pieceLoop_, &aheadLoop_}) {
        loop->cancel();
        if (!loop->done()) workers_.push_back(std::move(*loop));
        *loop = {};
    }
    unbindEscape();
}

// Runs `tick` on the main thread every `period` while the session it began in records, until cancelled. A sleep
// cut short by the cancel still lets the loop look once more; the tick then sees the stop.
Task<void> DictationService::repeatWhileRecording(Clock::Duration period, std::function<void(DictationService&)> tick) {
    return Task<void>::spawn([life = weakLife_, session = session_, &clock = clock_, period,
                              tick = std::move(tick)](std::stop_token stop) {
        try {
            for (;;) {
                clock.waitUntil(clock.now() + period, stop);
                const auto ticked = onMain(life, stop, [session, tick, stop](DictationService& service) {
                    if (stop.stop_requested() || service.session_ != session || service.phase_ != Phase::recording)
                        return false;
                    tick(service);
                    return true;
                });
                if (!ticked || !*ticked || stop.stop_requested()) return;
            }
        } catch (const CancellationError&) {
        }
    });
}

// Cuts 28 s once that much lies uncut, at the quietest point of its last 10 s, and recognises the piece. One piece
// is recognised at a time, so a stretch that grew meanwhile is cut again 28 s at a time.
void DictationService::cutPiece() {
    if (pieceTask_) return;
    const auto count = std::int64_t(recorder_->recordedCount());
    if (count - cutAt_ < pieceSamples) return;
    std::vector<float> window = recorder_->recordedRange(std::size_t(cutAt_), std::size_t(cutAt_ + pieceSamples));
    const auto cut = std::max(std::int64_t(Dictation::quietCut(window, Dictation::pieceSearchSeconds,
                                                               Dictation::sampleRate)),
                              shortestPiece);
    const std::int64_t from = cutAt_;
    assign(cutAt_, from + cut);
    if (ahead_) ahead_->task.cancel();
    ahead_.reset();
    pieces_.push_back(Piece{{from, from + cut}, std::nullopt, std::nullopt});
    window.resize(std::size_t(cut));
    pieceTask_ = SharedTask<bool>::spawn([life = weakLife_, samples = std::move(window), session = session_,
                                          index = pieces_.size() - 1](std::stop_token stop) {
        recognisePiece(life, samples, session, index, stop);
        return true;
    });
}

// The piece's text and language are written only in the session it was cut in; a failure leaves them absent for
// the final transcription to try again.
void DictationService::recognisePiece(const std::weak_ptr<DictationService>& life, std::vector<float> samples,
                                      std::int64_t session, std::size_t index, std::stop_token stop) {
    std::optional<Recognised> result;
    try {
        result = recognise(life, std::move(samples),
                           [session](const DictationService& service) { return service.session_ == session; }, stop);
    } catch (const CancellationError&) {
        throw;
    } catch (const std::exception&) {
    }
    onMain(life, stop, [result = std::move(result), session, index](DictationService& service) {
        if (service.session_ != session) return false;
        if (result && index < service.pieces_.size()) {
            service.pieces_[index].text = result->first;
            service.pieces_[index].language = result->second;
        }
        service.pieceTask_.reset();
        return true;
    });
}

// One recognition while recording, with the dictation terms bound for the recogniser to read.
Recognised DictationService::recognise(const std::weak_ptr<DictationService>& life, std::vector<float> samples,
                                       StillWanted stillWanted, std::stop_token stop) {
    const auto terms = onMain(life, stop, [](DictationService& service) { return service.termsForWhisper(); });
    if (!terms) throw CancellationError();
    TaskContext context = TaskContext::current();
    context.dictationTerms = *terms;
    TaskContext::Scope scope(std::move(context));
    auto [text, language] = recogniseOnceFor(life, std::move(samples), std::move(stillWanted), stop);
    return {Dictation::dropRepeatedEnd(text), std::move(language)};
}

// Speculation pays only where recognition is fast: a local recogniser on the GPU, or one the checks installed.
bool DictationService::speculates() {
    if (phase_ != Phase::recording || !server_ || server_->isCloud()) return false;
    if (makeRecognizer) return true;
    const WhisperModelManager& models = state_.whisperModels();
    return state_.modelDevices().starting(ModelEngine::recognition, models.model().name) == EngineDevice::gpu;
}

// While the speaker pauses, the uncut tail is recognised ahead; speech after it drops that result.
void DictationService::recogniseAhead() {
    if (!speculates() || pieceTask_) return;
    const auto count = std::int64_t(recorder_->recordedCount());
    if (count - cutAt_ < shortestPiece) return;
    if (ahead_) {
        const std::int64_t lower = std::max(cutAt_, ahead_->range.upper - quietLookBack);
        if (ahead_->range.lower == cutAt_ &&
            Dictation::quietSince(ahead_->range.upper - lower,
                                  recorder_->recordedRange(std::size_t(lower), std::size_t(count)),
                                  Dictation::sampleRate))
            return;
        ahead_->task.cancel();
        ahead_.reset();
    }
    const auto tail = recorder_->recordedRange(std::size_t(std::max(cutAt_, count - quietLookBack)),
                                               std::size_t(count));
    if (!Dictation::endsQuiet(tail, Dictation::aheadPauseSeconds, Dictation::sampleRate)) return;
    auto samples = recorder_->recordedRange(std::size_t(cutAt_), std::size_t(count));
    if (Dictation::isSilent(samples)) return;
    ahead_ = Ahead{{cutAt_, count},
                   SharedTask<Recognised>::spawn([life = weakLife_, samples = std::move(samples),
                                                  session = session_](std::stop_token stop) {
                       return recognise(life, samples,
                                        [session, stop](const DictationService& service) {
                                            return service.session_ == session && !stop.stop_requested();
                                        },
                                        stop);
                   })};
}

std::optional<Dictation::Piece> DictationService::aheadRange() const {
    if (!ahead_) return std::nullopt;
    return ahead_->range;
}

std::optional<Recognised> DictationService::takeAhead(const std::vector<float>& samples, std::stop_token stop) {
    struct Held {
        std::optional<Ahead> ahead;
        std::int64_t cutAt = 0;
    };
    const auto held = onMain(weakLife_, stop, [](DictationService& service) {
        return Held{std::exchange(service.ahead_, std::nullopt), service.cutAt_};
    });
    if (!held || !held->ahead) return std::nullopt;
    const Ahead& ahead = *held->ahead;
    const auto recorded = std::int64_t(samples.size());
    // Nothing may have been said after the stretch it recognised.
    if (ahead.range.lower == held->cutAt && recorded >= ahead.range.upper &&
        Dictation::quietSince(ahead.range.upper - held->cutAt, std::span(samples).subspan(std::size_t(held->cutAt)),
                              Dictation::sampleRate))
        return ahead.task.wait(stop);
    ahead.task.cancel();
    return std::nullopt;
}

// At the start of recording and then at most every 20 s, while recognition or the clean-up goes to the cloud.
void DictationService::keepCloudWarm() {
    const bool cleanupInCloud = state_.settings().string("dictationMode") == "proofread" &&
                                state_.translator().dictationProvider().starts_with("cloud");
    if (makeRecognizer ? !server_ || !server_->isCloud()
                       : state_.speechSource("dictationAsrProvider") != SpeechSource::cloud && !cleanupInCloud)
        return;
    const std::chrono::duration<double> every{CloudSpeech::warmEvery};
    if (warmedAt_ && clock_.now() - *warmedAt_ < every) return;
    warmedAt_ = clock_.now();
    warmCloud();
}

void DictationService::startCloudWarmUp() {
    spawn([](std::weak_ptr<DictationService>, std::stop_token stop) { CloudSpeech::warm(stop); });
}

// What a session's start and end clear of the pieces' work.
void DictationService::dropPieceWork() {
    if (pieceTask_) pieceTask_->cancel();
    pieceTask_.reset();
    if (ahead_) ahead_->task.cancel();
    ahead_.reset();
    pieces_.clear();
    assign(cutAt_, std::int64_t{0});
}

}  // namespace tolvex
