/*
 * Drafts the newest audio again and again while a recording runs. A worker loop wakes every 250
 * ms; tick decides on the main thread whether a pass is due and takes the audio window, then
 * draftPass recognises it in a task of its own and hands language and text back through
 * main-thread jobs. Each job that stores a result first compares the session number, so a late
 * answer cannot reach a newer session.
 */
#include "Dictation/LivePreview.hpp"

#include <algorithm>

#include "Concurrency/Errors.hpp"
#include "Concurrency/OnMain.hpp"
#include "Recognition/DictationText.hpp"

namespace tolvex {

// One pass at a time: the loop waits for each pass before its next sleep, and stops with its session.
void LivePreview::start() {
    // Ends an earlier loop first, so that two loops do not draft side by side.
    stop();
    loop_ =
        Task<void>::spawn([life = life_, session = context_.session(), &clock = context_.clock](std::stop_token stop) {
            try {
                while (!stop.stop_requested()) {
                    clock.waitUntil(clock.now() + every, stop);
                    const auto current = onMain(
                        life, stop, [session](LivePreview& preview) { return preview.context_.session() == session; });
                    if (!current || !*current) return;
                    tick(life, stop);
                }
            } catch (const CancellationError&) {
            }
        });
}

void LivePreview::stop() {
    // Cancelling only asks the pass to end; it may still run for a while, and its jobs check
    // session and phase themselves.
    if (passTask_) passTask_->cancel();
    passTask_.reset();
    context_.retire(loop_);
}

void LivePreview::beginSession() {
    context_.assign(recognisedUpTo_, std::int64_t{0});
    clearText();
    passTask_.reset();
    const DictationRecognition::Languages spoken = recognition_.languages();
    context_.assign(language_, Dictation::draftLanguage(spoken.main, spoken.extras, context_.lastLanguage()));
    context_.assign(detectedAt_, std::optional<std::int64_t>());
    // With a draft language known from the start the first pass can use it; without one, passes
    // detect the language until one is set.
    context_.assign(languageSettled_, language_.has_value());
}

void LivePreview::setEnabled(bool enabled) { context_.assign(enabled_, enabled); }

void LivePreview::clearText() { context_.assign(text_, std::string()); }

void LivePreview::tick(const Life& life, std::stop_token stop) {
    struct Due {
        SharedTask<bool> pass;
        std::int64_t session;
    };
    // The check of passTask_ and its setting share one main-thread job, so no second pass can slip
    // in between.
    const auto due = onMain(life, stop, [life](LivePreview& preview) -> std::optional<Due> {
        const DictationContext& context = preview.context_;
        const std::shared_ptr<SpeechRecognizer>& server = preview.recognition_.server();
        if (context.phase() != DictationContext::Phase::recording || !preview.enabled_ || preview.passTask_ ||
            preview.cutting_.aheadRange() || !server)
            return std::nullopt;
        MicrophoneCapture& recorder = *context.recorder;
        const auto count = std::int64_t(recorder.recordedCount());
        const std::int64_t fresh = count - preview.recognisedUpTo_;
        const bool cloud = server->isCloud();
        // At 16,000 samples a second the cloud waits for 3 s of new audio; a local recogniser's
        // need depends on how far the draft has come.
        if (cloud ? fresh < cloudNeeds : fresh < Dictation::draftNeeds(preview.recognisedUpTo_)) return std::nullopt;
        const auto size = std::int64_t(cloud ? cloudWindow : localWindow);
        // The window ends at the newest sample: a local one at count 500,000 covers 52,000 to
        // 500,000, and at count 100,000 it starts at 0.
        auto window = recorder.recordedRange(std::size_t(std::max<std::int64_t>(0, count - size)), std::size_t(count));
        const auto pass = SharedTask<bool>::spawn(
            [life, server, window = std::move(window), count, session = context.session()](std::stop_token stop) {
                draftPass(life, server, window, count, session, stop);
                return true;
            });
        preview.passTask_ = pass;
        return Due{pass, context.session()};
    });
    if (!due || !*due) return;
    (*due)->pass.wait(stop);
    // By now a new session may have put its own pass here, which must stay.
    onMain(life, stop, [session = (*due)->session](LivePreview& preview) {
        if (preview.context_.session() == session) preview.passTask_.reset();
        return true;
    });
}

// Recognises the window in the draft language, or detects the language when it is not settled yet or has had
// time to change. The language is taken even after the stop; the text only while recording.
void LivePreview::draftPass(const Life& life, std::shared_ptr<SpeechRecognizer> server, std::vector<float> window,
                            std::int64_t count, std::int64_t session, std::stop_token stop) {
    struct View {
        DictationRecognition::Languages spoken;
        std::optional<std::string> language;
        bool settled;
        std::optional<std::int64_t> detectedAt;
    };
    // Copies all the settings in one job, so they belong together and the slow recognition needs
    // no access to main-thread state.
    const auto view = onMain(life, stop, [](LivePreview& preview) {
        return View{preview.recognition_.languages(), preview.language_, preview.languageSettled_, preview.detectedAt_};
    });
    if (!view) return;
    const bool several = view->spoken.main == "auto" || !view->spoken.extras.empty();
    const bool detect = Dictation::draftDetects(view->language && view->settled, several, count, view->detectedAt,
                                                Dictation::sampleRate);
    std::string text;
    if (!view->language || detect) {
        auto [heard, language] =
            transcribeDetecting(*server, window, WhisperOptions{"auto", true, true, false, {}}, stop);
        onMain(life, stop, [language, count, session, spoken = view->spoken](LivePreview& preview) {
            DictationContext& context = preview.context_;
            // Under two seconds of audio the detected language is not taken and stays unsettled,
            // but the text heard can still be shown.
            if (context.session() != session || count < 2 * Dictation::sampleRate) return false;
            context.assign(preview.languageSettled_, true);
            // With "auto" any known language counts; otherwise only the main language or one of
            // the extras does.
            const bool accepted =
                language &&
                (spoken.main == "auto"
                     ? preview.recognition_.knownLanguages().known.contains(*language)
                     : *language == spoken.main || std::ranges::find(spoken.extras, *language) != spoken.extras.end());
            if (accepted) {
                context.assign(preview.language_, language);
                context.setLastLanguage(language);
                context.assign(preview.detectedAt_, std::optional<std::int64_t>(count));
            } else if (spoken.main != "auto") {
                // A language outside the user's choice falls back to the main one. detectedAt_
                // keeps its value, as no detection was accepted.
                context.assign(preview.language_, std::optional<std::string>(spoken.main));
            }
            return true;
        });
        text = Dictation::trimRepetitions(heard);
    } else {
        text = transcribe(*server, window, WhisperOptions{*view->language, true, true, false, {}}, stop);
    }
    onMain(life, stop, [text = std::move(text), count, session](LivePreview& preview) {
        DictationContext& context = preview.context_;
        if (context.session() != session || context.phase() != DictationContext::Phase::recording) return false;
        // Moves on even when the text is empty, so the same audio does not make another pass due;
        // the previous draft then stays visible.
        context.assign(preview.recognisedUpTo_, count);
        if (!text.empty()) context.assign(preview.text_, text);
        return true;
    });
}

}  // namespace tolvex
