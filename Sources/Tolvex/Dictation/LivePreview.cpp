// The live preview: while the user speaks, a draft of the latest audio, which also settles the language.

#include <algorithm>

#include "Concurrency/Errors.hpp"
#include "Dictation/DictationService.hpp"
#include "Concurrency/OnMain.hpp"
#include "Recognition/DictationText.hpp"

namespace tolvex {


// One pass at a time: the loop waits for each pass before its next sleep, and stops with its session.
void DictationService::startPreviewLoop() {
    stopPreview();
    previewLoop_ = Task<void>::spawn([life = weakLife_, session = session_, &clock = clock_](std::stop_token stop) {
        try {
            while (!stop.stop_requested()) {
                clock.waitUntil(clock.now() + previewEvery, stop);
                const auto current = onMain(life, stop, [session](DictationService& service) {
                    return service.session_ == session;
                });
                if (!current || !*current) return;
                previewTick(life, stop);
            }
        } catch (const CancellationError&) {
        }
    });
}

// Ends the loop and the pass under way. The loop is joined with the service's other workers, never here.
void DictationService::stopPreview() {
    if (previewTask_) previewTask_->cancel();
    previewTask_.reset();
    previewLoop_.cancel();
    if (!previewLoop_.done()) workers_.push_back(std::move(previewLoop_));
    previewLoop_ = {};
}

void DictationService::previewTick(const std::weak_ptr<DictationService>& life, std::stop_token stop) {
    struct Due {
        SharedTask<bool> pass;
        std::int64_t session;
    };
    const auto due = onMain(life, stop, [life](DictationService& service) -> std::optional<Due> {
        if (service.phase_ != Phase::recording || !service.livePreview_ || service.previewTask_ || service.ahead_ ||
            !service.server_)
            return std::nullopt;
        const auto count = std::int64_t(service.recorder_->recordedCount());
        const std::int64_t fresh = count - service.recognisedUpTo_;
        const bool cloud = service.server_->isCloud();
        if (cloud ? fresh < cloudPreviewNeeds : fresh < Dictation::draftNeeds(service.recognisedUpTo_))
            return std::nullopt;
        const auto size = std::int64_t(cloud ? cloudPreviewWindow : localPreviewWindow);
        auto window = service.recorder_->recordedRange(std::size_t(std::max<std::int64_t>(0, count - size)),
                                                       std::size_t(count));
        const auto pass = SharedTask<bool>::spawn([life, server = service.server_, window = std::move(window), count,
                                                   session = service.session_](std::stop_token stop) {
            draftPass(life, server, window, count, session, stop);
            return true;
        });
        service.previewTask_ = pass;
        return Due{pass, service.session_};
    });
    if (!due || !*due) return;
    (*due)->pass.wait(stop);
    onMain(life, stop, [session = (*due)->session](DictationService& service) {
        if (service.session_ == session) service.previewTask_.reset();
        return true;
    });
}

// Recognises the window in the draft language, or detects the language when it is not settled yet or has had
// time to change. The language is taken even after the stop; the text only while recording.
void DictationService::draftPass(const std::weak_ptr<DictationService>& life, std::shared_ptr<SpeechRecognizer> server,
                                 std::vector<float> window, std::int64_t count, std::int64_t session,
                                 std::stop_token stop) {
    struct View {
        Languages spoken;
        std::optional<std::string> language;
        bool settled;
        std::optional<std::int64_t> detectedAt;
    };
    const auto view = onMain(life, stop, [](DictationService& service) {
        return View{service.languages(), service.previewLanguage_, service.draftLanguageSettled_,
                    service.detectedAt_};
    });
    if (!view) return;
    const bool several = view->spoken.main == "auto" || !view->spoken.extras.empty();
    const bool detect = Dictation::draftDetects(view->language && view->settled, several, count, view->detectedAt,
                                                Dictation::sampleRate);
    std::string text;
    if (!view->language || detect) {
        auto [heard, language] = transcribeDetecting(*server, window, WhisperOptions{"auto", true, true, false, {}},
                                                     stop);
        onMain(life, stop, [language, count, session, spoken = view->spoken](DictationService& service) {
            if (service.session_ != session || count < 2 * Dictation::sampleRate) return false;
            service.assign(service.draftLanguageSettled_, true);
            const bool accepted =
                language && (spoken.main == "auto"
                                 ? service.knownLanguages().known.contains(*language)
                                 : *language == spoken.main || std::ranges::find(spoken.extras, *language) !=
                                                                   spoken.extras.end());
            if (accepted) {
                service.assign(service.previewLanguage_, language);
                service.assign(service.lastLanguage_, language);
                service.assign(service.detectedAt_, std::optional<std::int64_t>(count));
            } else if (spoken.main != "auto") {
                service.assign(service.previewLanguage_, std::optional<std::string>(spoken.main));
            }
            return true;
        });
        text = Dictation::trimRepetitions(heard);
    } else {
        text = transcribe(*server, window, WhisperOptions{*view->language, true, true, false, {}}, stop);
    }
    onMain(life, stop, [text = std::move(text), count, session](DictationService& service) {
        if (service.session_ != session || service.phase_ != Phase::recording) return false;
        service.assign(service.recognisedUpTo_, count);
        if (!text.empty()) service.assign(service.previewText_, text);
        return true;
    });
}

}  // namespace tolvex
