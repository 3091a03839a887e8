#include "Dictation/DictationPieces.hpp"

#include <algorithm>
#include <span>
#include <utility>

#include "Concurrency/Errors.hpp"
#include "Concurrency/OnMain.hpp"
#include "LanguageModels/ProviderChoice.hpp"
#include "ModelFiles/ModelDeviceResolver.hpp"
#include "Recognition/CloudSpeech.hpp"
#include "Recognition/DictationText.hpp"
#include "State/ModelsState.hpp"
#include "State/SettingsState.hpp"
#include "Text/CJK.hpp"
#include "Text/Trim.hpp"
#include "TextEngine/Translation/Translator.hpp"

namespace tolvex {

using Recognised = SpeechRecognizer::DetectedText;

void DictationPieces::start() {
    keepCloudWarm();
    aheadLoop_ = repeatWhileRecording(aheadEvery, [](DictationPieces& cutting) { cutting.recogniseAhead(); });
    pieceLoop_ = repeatWhileRecording(pieceEvery, [](DictationPieces& cutting) {
        cutting.cutPiece();
        cutting.eachSecond();
        cutting.keepCloudWarm();
    });
}

void DictationPieces::stopLoops() {
    context_.retire(pieceLoop_);
    context_.retire(aheadLoop_);
}

// Runs `tick` on the main thread every `period` while the session it began in records, until cancelled. A sleep
// cut short by the cancel still lets the loop look once more; the tick then sees the stop.
Task<void> DictationPieces::repeatWhileRecording(Clock::Duration period, std::function<void(DictationPieces&)> tick) {
    return Task<void>::spawn([life = life_, session = context_.session(), &clock = context_.clock, period,
                              tick = std::move(tick)](std::stop_token stop) {
        try {
            for (;;) {
                clock.waitUntil(clock.now() + period, stop);
                const auto ticked = onMain(life, stop, [session, tick, stop](DictationPieces& cutting) {
                    const DictationContext& context = cutting.context_;
                    if (stop.stop_requested() || context.session() != session ||
                        context.phase() != DictationContext::Phase::recording)
                        return false;
                    tick(cutting);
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
void DictationPieces::cutPiece() {
    if (pieceTask_) return;
    MicrophoneCapture& recorder = *context_.recorder;
    const auto count = std::int64_t(recorder.recordedCount());
    if (count - cutAt_ < pieceSamples) return;
    std::vector<float> window = recorder.recordedRange(std::size_t(cutAt_), std::size_t(cutAt_ + pieceSamples));
    const auto cut = std::max(
        std::int64_t(Dictation::quietCut(window, Dictation::pieceSearchSeconds, Dictation::sampleRate)), shortestPiece);
    const std::int64_t from = cutAt_;
    context_.assign(cutAt_, from + cut);
    dropAhead();
    pieces_.push_back(Piece{{from, from + cut}, std::nullopt, std::nullopt});
    window.resize(std::size_t(cut));
    const std::size_t index = pieces_.size() - 1;
    pieceTask_ = SharedTask<bool>::spawn([life = life_, recognition = recognition_.life(), samples = std::move(window),
                                          session = context_.session(), index](std::stop_token stop) {
        recognisePiece(life, recognition, samples, session, index, stop);
        return true;
    });
}

// The piece's text and language are written only in the session it was cut in; a failure leaves them absent for
// the final transcription to try again.
void DictationPieces::recognisePiece(const Life& life, const DictationRecognition::Life& recognition,
                                     std::vector<float> samples, std::int64_t session, std::size_t index,
                                     std::stop_token stop) {
    std::optional<Recognised> result;
    try {
        result = DictationRecognition::recognise(
            recognition, std::move(samples),
            [session](const DictationContext& context) { return context.session() == session; }, stop);
    } catch (const CancellationError&) {
        throw;
    } catch (const std::exception&) {
    }
    onMain(life, stop, [result = std::move(result), session, index](DictationPieces& cutting) {
        if (cutting.context_.session() != session) return false;
        if (result && index < cutting.pieces_.size()) {
            cutting.pieces_[index].text = result->first;
            cutting.pieces_[index].language = result->second;
        }
        cutting.pieceTask_.reset();
        return true;
    });
}

// Speculation pays only where recognition is fast: a local recogniser on the GPU, or one the checks installed.
bool DictationPieces::speculates() {
    const auto& server = recognition_.server();
    if (context_.phase() != DictationContext::Phase::recording || !server || server->isCloud()) return false;
    if (recognition_.installed()) return true;
    const WhisperModelManager& models = context_.models.whisperModels();
    return context_.models.modelDevices().starting(ModelEngine::recognition, models.model().name) == EngineDevice::gpu;
}

// While the speaker pauses, the uncut tail is recognised ahead; speech after it drops that result.
void DictationPieces::recogniseAhead() {
    if (!speculates() || pieceTask_) return;
    MicrophoneCapture& recorder = *context_.recorder;
    const auto count = std::int64_t(recorder.recordedCount());
    if (count - cutAt_ < shortestPiece) return;
    if (ahead_) {
        const std::int64_t lower = std::max(cutAt_, ahead_->range.upper - quietLookBack);
        if (ahead_->range.lower == cutAt_ &&
            Dictation::quietSince(ahead_->range.upper - lower,
                                  recorder.recordedRange(std::size_t(lower), std::size_t(count)),
                                  Dictation::sampleRate))
            return;
        ahead_->task.cancel();
        ahead_.reset();
    }
    const auto tail = recorder.recordedRange(std::size_t(std::max(cutAt_, count - quietLookBack)), std::size_t(count));
    if (!Dictation::endsQuiet(tail, Dictation::aheadPauseSeconds, Dictation::sampleRate)) return;
    auto samples = recorder.recordedRange(std::size_t(cutAt_), std::size_t(count));
    if (Dictation::isSilent(samples)) return;
    ahead_ = Ahead{{cutAt_, count},
                   SharedTask<Recognised>::spawn([life = recognition_.life(), samples = std::move(samples),
                                                  session = context_.session()](std::stop_token stop) {
                       return DictationRecognition::recognise(
                           life, samples,
                           [session, stop](const DictationContext& context) {
                               return context.session() == session && !stop.stop_requested();
                           },
                           stop);
                   })};
}

std::optional<Dictation::Piece> DictationPieces::aheadRange() const {
    if (!ahead_) return std::nullopt;
    return ahead_->range;
}

std::optional<Recognised> DictationPieces::takeAhead(const std::vector<float>& samples, std::stop_token stop) {
    struct Held {
        std::optional<Ahead> ahead;
        std::int64_t cutAt = 0;
    };
    const auto held = onMain(life_, stop, [](DictationPieces& cutting) {
        return Held{std::exchange(cutting.ahead_, std::nullopt), cutting.cutAt_};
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
void DictationPieces::keepCloudWarm() {
    const auto& server = recognition_.server();
    // A clean-up that waits for the sign-in sends nothing, so there is nothing to warm for it.
    const std::string cleanup = context_.models.translator().dictationProvider();
    const bool cleanupInCloud = context_.settings.store().text(SettingsKeys::dictationMode) == "proofread" &&
                                cleanup.starts_with("cloud") && !needsCloudSignIn(cleanup);
    if (recognition_.installed()
            ? !server || !server->isCloud()
            : context_.models.speechSource(SettingsKeys::dictationAsrProvider) != SpeechSource::cloud &&
                  !cleanupInCloud)
        return;
    const std::chrono::duration<double> every{CloudSpeech::warmEvery};
    const Clock::Instant now = context_.clock.now();
    if (warmedAt_ && now - *warmedAt_ < every) return;
    warmedAt_ = now;
    warmCloud();
}

void DictationPieces::startCloudWarmUp() {
    context_.spawn([](std::stop_token stop) { CloudSpeech::warm(stop); });
}

void DictationPieces::dropAhead() {
    if (ahead_) ahead_->task.cancel();
    ahead_.reset();
}

void DictationPieces::drop() {
    if (pieceTask_) pieceTask_->cancel();
    pieceTask_.reset();
    dropAhead();
    pieces_.clear();
    context_.assign(cutAt_, std::int64_t{0});
    warmedAt_.reset();
}

DictationPieces::SoFar DictationPieces::textSoFar() const {
    std::vector<std::string> texts;
    std::vector<std::optional<std::string>> languages;
    for (const Piece& piece : pieces_) {
        if (!piece.text) break;
        if (text::isBlank(*piece.text)) continue;
        texts.push_back(*piece.text);
        languages.push_back(piece.language);
    }
    const auto language = Dictation::spokenLanguage(languages);
    return {Dictation::capitalStart(CJK::join(texts), language), language};
}

}  // namespace tolvex
