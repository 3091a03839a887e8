// The clean-up of dictated text by a language model: finished sentences are cleaned one part at a time while the
// user still speaks, and at the end only the text after those parts is sent.

#include <utility>

#include "Concurrency/Errors.hpp"
#include "Dictation/DictationService.hpp"
#include "Concurrency/OnMain.hpp"
#include "Recognition/DictationText.hpp"
#include "State/AppState.hpp"
#include "Text/CJK.hpp"
#include "Text/Trim.hpp"
#include "TextEngine/AssistEngine.hpp"
#include "TextEngine/DictationTerms.hpp"
#include "TextEngine/PromptSettings.hpp"
#include "TextEngine/Translator.hpp"

namespace tolvex {


// What one clean-up request needs, read from the settings on the main thread and used on a worker. The engine
// belongs to the app state, which outlives the service and so every worker of it.
struct DictationService::CleanRequest {
    AssistEngine* engine;
    std::string prompt;
    std::vector<std::string> terms;
    std::string wishes;

    // The cleaned text, none when the model gave nothing usable or the request failed; and whether an answer was
    // cut off.
    AssistEngine::CleanedDictation clean(const std::string& text, const std::optional<std::string>& language,
                                         std::stop_token stop) const {
        try {
            return engine->cleanDictation(text, prompt, std::nullopt, language, terms, wishes, stop);
        } catch (const CancellationError&) {
            throw;
        } catch (const std::exception&) {
            return {};
        }
    }
};

bool DictationService::cleansUp() const {
    const auto cleanup = state_.settings()["dictationCleanup"];
    return state_.settings().string("dictationMode") == "proofread" &&
           !(cleanup && cleanup->is_boolean() && !cleanup->get<bool>());
}

DictationService::SoFar DictationService::textSoFar() const {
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

DictationService::CleanRequest DictationService::cleanRequest() const {
    const auto setting = [&](std::string_view key) { return state_.settings().string(key).value_or(""); };
    return {&state_.assist(), PromptSettings::dictation(state_.translator().dictationProvider(), state_.shared()),
            DictationTerms::list(setting("dictationTerms")), DictationWishes::clean(setting("dictationWishes"))};
}

// One part at a time: the next goes out on a later tick, once this one has come back. A local model cleans ahead
// only when it runs on the GPU, so that it does not slow the recognition down.
void DictationService::cleanUpAhead() {
    if (phase_ != Phase::recording || cleanTask_ || cleanAheadFailed_ || !cleansUp() || pieces_.empty()) return;
    if (state_.translator().dictationProvider().starts_with("local") && !makeRecognizer && !state_.translationOnGpu())
        return;
    const SoFar soFar = textSoFar();
    auto part = cleanAhead_.next(soFar.text, soFar.language, DictationAhead::part);
    if (!part) return;
    assign(cleanPart_, part);
    Promise<void> settled;
    auto work = Task<void>::spawn([life = weakLife_, request = cleanRequest(), part = *part, language = soFar.language,
                                   settled, session = cleanSession_](std::stop_token stop) {
        try {
            const auto cleaned = request.clean(part, language, stop);
            onMain(life, stop, [part, cleaned, language, session](DictationService& service) {
                if (service.cleanSession_ != session) return false;
                service.settleCleanPart(part, cleaned, language);
                return true;
            });
        } catch (const CancellationError&) {
        }
        settled.resolve();
    });
    cleanTask_ = CleanTask{std::move(work), settled};
    changed();
}

// The part's worker calls this as its last step, so its handle joins the other workers without being cancelled.
void DictationService::settleCleanPart(const std::string& part, const AssistEngine::CleanedDictation& cleaned,
                                       const std::optional<std::string>& language) {
    if (cleaned.text) {
        cleanAhead_.take(part, cleaned.text, language);
        cleanAheadCutOff_ = cleanAheadCutOff_ || cleaned.cutOff;
    } else {
        cleanAheadFailed_ = true;  // the end cleans the part again
    }
    workers_.push_back(std::move(cleanTask_->work));
    cleanTask_.reset();
    cleanPart_.reset();
    changed();
}

void DictationService::dropCleanAhead() {
    if (cleanTask_) {
        retire(cleanTask_->work);
        cleanTask_->settled.resolve();
        cleanTask_.reset();
    }
    cleanPart_.reset();
    ++cleanSession_;
    cleanAhead_ = {};
    cleanAheadFailed_ = false;
    cleanAheadCutOff_ = false;
    changed();
}

// With a part in flight at the stop, the rest is cleaned at the same time on the bet that the part succeeds; the
// bet is used only when the part was recorded exactly as assumed.
AssistEngine::CleanedDictation DictationService::cleanedWhole(const std::string& text,
                                                              const std::optional<std::string>& language,
                                                              std::stop_token stop) {
    struct Ahead {
        DictationAhead taken;
        bool cutOff = false;
    };
    struct View {
        CleanRequest request;
        Ahead ahead;
        std::optional<std::string> part;
        std::optional<Promise<void>> settled;
    };
    const auto view = onMain(weakLife_, stop, [](DictationService& service) {
        const bool inFlight = service.cleanTask_ && service.cleanPart_;
        return View{service.cleanRequest(), {service.cleanAhead_, service.cleanAheadCutOff_},
                    inFlight ? service.cleanPart_ : std::nullopt,
                    inFlight ? std::optional(service.cleanTask_->settled) : std::nullopt};
    });
    if (!view) return {};
    const CleanRequest& request = view->request;

    Ahead ahead = view->ahead;
    if (view->part) {
        DictationAhead assumed = ahead.taken;
        assumed.take(*view->part, std::nullopt, assumed.language ? assumed.language : language);
        const std::string guess = text::trimmed(assumed.rest(text, language).value_or(""));
        auto cleaning = Task<AssistEngine::CleanedDictation>::spawn([&](std::stop_token own) {
            return guess.empty() ? AssistEngine::CleanedDictation{} : request.clean(guess, language, own);
        });
        view->settled->wait(stop);
        ahead = onMain(weakLife_, stop, [](DictationService& service) {
                    return Ahead{service.cleanAhead_, service.cleanAheadCutOff_};
                }).value_or(Ahead{});
        const auto cleanedGuess = cleaning.get();
        if (!guess.empty() && text::trimmed(ahead.taken.rest(text, language).value_or("")) == guess)
            return {ahead.taken.cleaned + cleanedGuess.text.value_or(guess), ahead.cutOff || cleanedGuess.cutOff};
    }
    if (const auto rest = ahead.taken.rest(text, language)) {
        const std::string remaining = text::trimmed(*rest);
        if (remaining.empty()) return {ahead.taken.cleaned, ahead.cutOff};
        const auto cleanedRest = request.clean(remaining, language, stop);
        return {ahead.taken.cleaned + cleanedRest.text.value_or(remaining), ahead.cutOff || cleanedRest.cutOff};
    }
    return request.clean(text, language, stop);
}

}  // namespace tolvex
