#include "Dictation/CleanupAhead.hpp"

#include <utility>

#include "Concurrency/Errors.hpp"
#include "Concurrency/OnMain.hpp"
#include "Recognition/DictationTerms.hpp"
#include "Settings/SharedData.hpp"
#include "State/ModelsState.hpp"
#include "State/SettingsState.hpp"
#include "Text/Trim.hpp"
#include "TextEngine/Assist/AssistEngine.hpp"
#include "TextEngine/PromptSettings.hpp"
#include "TextEngine/Translation/Translator.hpp"

namespace tolvex {

// What one clean-up request needs, read from the settings on the main thread and used on a worker. The engine
// belongs to the models, which outlive the dictation and so every worker of it.
struct CleanupAhead::Request {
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

bool CleanupAhead::cleansUp() const {
    const SettingsStore& settings = context_.settings.store();
    // The switch is off only when set to false: missing or of another kind, it counts as on.
    return settings.text(SettingsKeys::dictationMode) == "proofread" && settings.flag(SettingsKeys::dictationCleanup);
}

CleanupAhead::Request CleanupAhead::request() const {
    const SettingsStore& settings = context_.settings.store();
    return {&context_.models.assist(),
            PromptSettings::dictation(context_.models.translator().dictationProvider(), context_.shared),
            DictationTerms::list(settings.text(SettingsKeys::dictationTerms)),
            DictationWishes::clean(settings.text(SettingsKeys::dictationWishes))};
}

// One part at a time: the next goes out on a later tick, once this one has come back. A local model cleans ahead
// only when it runs on the GPU, so that it does not slow the recognition down.
void CleanupAhead::step() {
    if (context_.phase() != DictationContext::Phase::recording || task_ || failed_ || !cleansUp() ||
        cutting_.pieces().empty())
        return;
    if (context_.models.translator().dictationProvider().starts_with("local") && !recognition_.installed() &&
        !context_.models.translationOnGpu())
        return;
    const DictationPieces::SoFar soFar = cutting_.textSoFar();
    auto part = ahead_.next(soFar.text, soFar.language, DictationAhead::part);
    if (!part) return;
    context_.assign(part_, part);
    Promise<void> settled;
    auto work = Task<void>::spawn([life = life_, request = request(), part = *part, language = soFar.language, settled,
                                   generation = generation_](std::stop_token stop) {
        try {
            const auto cleaned = request.clean(part, language, stop);
            onMain(life, stop, [part, cleaned, language, generation](CleanupAhead& cleanup) {
                if (cleanup.generation_ != generation) return false;
                cleanup.settlePart(part, cleaned, language);
                return true;
            });
        } catch (const CancellationError&) {
        }
        settled.resolve();
    });
    task_ = PartTask{std::move(work), settled};
    context_.changed();
}

// The part's worker calls this as its last step, so its handle joins the other workers without being cancelled.
void CleanupAhead::settlePart(const std::string& part, const AssistEngine::CleanedDictation& cleaned,
                              const std::optional<std::string>& language) {
    if (cleaned.text) {
        ahead_.take(part, cleaned.text, language);
        cutOff_ = cutOff_ || cleaned.cutOff;
    } else {
        failed_ = true;  // the end cleans the part again
    }
    context_.keep(std::move(task_->work));
    task_.reset();
    part_.reset();
    context_.changed();
}

void CleanupAhead::drop() {
    if (task_) {
        context_.retire(task_->work);
        task_->settled.resolve();
        task_.reset();
    }
    part_.reset();
    ++generation_;
    ahead_ = {};
    failed_ = false;
    cutOff_ = false;
    context_.changed();
}

// With a part in flight at the stop, the rest is cleaned at the same time on the bet that the part succeeds; the
// bet is used only when the part was recorded exactly as assumed.
AssistEngine::CleanedDictation CleanupAhead::cleanedWhole(const std::string& text,
                                                          const std::optional<std::string>& language,
                                                          std::stop_token stop) {
    struct Ahead {
        DictationAhead taken;
        bool cutOff = false;
    };
    struct View {
        Request request;
        Ahead ahead;
        std::optional<std::string> part;
        std::optional<Promise<void>> settled;
    };
    const auto view = onMain(life_, stop, [](CleanupAhead& cleanup) {
        const bool inFlight = cleanup.task_ && cleanup.part_;
        return View{cleanup.request(),
                    {cleanup.ahead_, cleanup.cutOff_},
                    inFlight ? cleanup.part_ : std::nullopt,
                    inFlight ? std::optional(cleanup.task_->settled) : std::nullopt};
    });
    if (!view) return {};
    const Request& request = view->request;

    Ahead ahead = view->ahead;
    if (view->part) {
        DictationAhead assumed = ahead.taken;
        assumed.take(*view->part, std::nullopt, assumed.language ? assumed.language : language);
        const std::string guess = text::trimmed(assumed.rest(text, language).value_or(""));
        auto cleaning = Task<AssistEngine::CleanedDictation>::spawn([&](std::stop_token own) {
            return guess.empty() ? AssistEngine::CleanedDictation{} : request.clean(guess, language, own);
        });
        view->settled->wait(stop);
        ahead = onMain(life_, stop, [](CleanupAhead& cleanup) {
                    return Ahead{cleanup.ahead_, cleanup.cutOff_};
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
