#include "Dictation/LivePreview.hpp"

#include <algorithm>

#include "Concurrency/Errors.hpp"
#include "Concurrency/OnMain.hpp"
#include "Dictation/DictationService.hpp"
#include "Recognition/DictationText.hpp"

namespace tolvex {

// One pass at a time: the loop waits for each pass before its next sleep, and stops with its session.
void LivePreview::start() {
    stop();
    loop_ = Task<void>::spawn([life = service_.weakLife_, session = service_.session_,
                               &clock = service_.clock_](std::stop_token stop) {
        try {
            while (!stop.stop_requested()) {
                clock.waitUntil(clock.now() + every, stop);
                const auto current =
                    onMain(life, stop, [session](DictationService& service) { return service.session_ == session; });
                if (!current || !*current) return;
                tick(life, stop);
            }
        } catch (const CancellationError&) {
        }
    });
}

void LivePreview::stop() {
    if (passTask_) passTask_->cancel();
    passTask_.reset();
    service_.retire(loop_);
}

void LivePreview::beginSession() {
    service_.assign(recognisedUpTo_, std::int64_t{0});
    clearText();
    passTask_.reset();
    const DictationRecognition::Languages spoken = service_.recognition_.languages();
    service_.assign(language_, Dictation::draftLanguage(spoken.main, spoken.extras, service_.lastLanguage_));
    service_.assign(detectedAt_, std::optional<std::int64_t>());
    service_.assign(languageSettled_, language_.has_value());
}

void LivePreview::setEnabled(bool enabled) { service_.assign(enabled_, enabled); }

void LivePreview::clearText() { service_.assign(text_, std::string()); }

void LivePreview::tick(const std::weak_ptr<DictationService>& life, std::stop_token stop) {
    struct Due {
        SharedTask<bool> pass;
        std::int64_t session;
    };
    const auto due = onMain(life, stop, [life](DictationService& service) -> std::optional<Due> {
        LivePreview& preview = service.preview_;
        const std::shared_ptr<SpeechRecognizer>& server = service.recognition_.server();
        if (service.phase_ != DictationService::Phase::recording || !preview.enabled_ || preview.passTask_ ||
            service.cutting_.aheadRange() || !server)
            return std::nullopt;
        const auto count = std::int64_t(service.recorder_->recordedCount());
        const std::int64_t fresh = count - preview.recognisedUpTo_;
        const bool cloud = server->isCloud();
        if (cloud ? fresh < cloudNeeds : fresh < Dictation::draftNeeds(preview.recognisedUpTo_)) return std::nullopt;
        const auto size = std::int64_t(cloud ? cloudWindow : localWindow);
        auto window =
            service.recorder_->recordedRange(std::size_t(std::max<std::int64_t>(0, count - size)), std::size_t(count));
        const auto pass = SharedTask<bool>::spawn(
            [life, server, window = std::move(window), count, session = service.session_](std::stop_token stop) {
                draftPass(life, server, window, count, session, stop);
                return true;
            });
        preview.passTask_ = pass;
        return Due{pass, service.session_};
    });
    if (!due || !*due) return;
    (*due)->pass.wait(stop);
    onMain(life, stop, [session = (*due)->session](DictationService& service) {
        if (service.session_ == session) service.preview_.passTask_.reset();
        return true;
    });
}

// Recognises the window in the draft language, or detects the language when it is not settled yet or has had
// time to change. The language is taken even after the stop; the text only while recording.
void LivePreview::draftPass(const std::weak_ptr<DictationService>& life, std::shared_ptr<SpeechRecognizer> server,
                            std::vector<float> window, std::int64_t count, std::int64_t session, std::stop_token stop) {
    struct View {
        DictationRecognition::Languages spoken;
        std::optional<std::string> language;
        bool settled;
        std::optional<std::int64_t> detectedAt;
    };
    const auto view = onMain(life, stop, [](DictationService& service) {
        const LivePreview& preview = service.preview_;
        return View{service.recognition_.languages(), preview.language_, preview.languageSettled_, preview.detectedAt_};
    });
    if (!view) return;
    const bool several = view->spoken.main == "auto" || !view->spoken.extras.empty();
    const bool detect = Dictation::draftDetects(view->language && view->settled, several, count, view->detectedAt,
                                                Dictation::sampleRate);
    std::string text;
    if (!view->language || detect) {
        auto [heard, language] =
            transcribeDetecting(*server, window, WhisperOptions{"auto", true, true, false, {}}, stop);
        onMain(life, stop, [language, count, session, spoken = view->spoken](DictationService& service) {
            if (service.session_ != session || count < 2 * Dictation::sampleRate) return false;
            LivePreview& preview = service.preview_;
            service.assign(preview.languageSettled_, true);
            const bool accepted =
                language &&
                (spoken.main == "auto"
                     ? service.recognition_.knownLanguages().known.contains(*language)
                     : *language == spoken.main || std::ranges::find(spoken.extras, *language) != spoken.extras.end());
            if (accepted) {
                service.assign(preview.language_, language);
                service.assign(service.lastLanguage_, language);
                service.assign(preview.detectedAt_, std::optional<std::int64_t>(count));
            } else if (spoken.main != "auto") {
                service.assign(preview.language_, std::optional<std::string>(spoken.main));
            }
            return true;
        });
        text = Dictation::trimRepetitions(heard);
    } else {
        text = transcribe(*server, window, WhisperOptions{*view->language, true, true, false, {}}, stop);
    }
    onMain(life, stop, [text = std::move(text), count, session](DictationService& service) {
        if (service.session_ != session || service.phase_ != DictationService::Phase::recording) return false;
        LivePreview& preview = service.preview_;
        service.assign(preview.recognisedUpTo_, count);
        if (!text.empty()) service.assign(preview.text_, text);
        return true;
    });
}

}  // namespace tolvex
