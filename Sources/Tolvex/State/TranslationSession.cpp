#include "State/TranslationSession.hpp"

#include <chrono>
#include <cmath>
#include <utility>

#include "Concurrency/Errors.hpp"
#include "LanguageModels/ProviderWait.hpp"
#include "Localization/ModelError.hpp"
#include "Text/Trim.hpp"
#include "TextEngine/Translation/Translator.hpp"

namespace tolvex {

namespace {

bool blank(std::string_view text) { return text::trimmed(text).empty(); }

// What the user reads of a failure: a model error's words in the interface language, else the error's own text.
std::string messageOf(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const ModelError& modelError) {
        return modelError.message();
    } catch (const std::exception& other) {
        return other.what();
    } catch (...) {
        return {};
    }
}

}  // namespace

TranslationSession::TranslationSession(Translator& translator, std::shared_ptr<MainQueue> queue, Clock& clock)
    : translator_(translator), queue_(std::move(queue)), clock_(clock) {}

TranslationSession::~TranslationSession() { task_.cancel(); }

template <class T>
void TranslationSession::assign(T& field, T value) {
    if (field == value) return;
    field = std::move(value);
    Q_EMIT changed();
}

void TranslationSession::setResult(std::string result) { assign(result_, std::move(result)); }

void TranslationSession::setError(std::optional<std::string> error) { assign(error_, std::move(error)); }

void TranslationSession::translate(const TranslationRequest& request) {
    if (blank(request.text)) return;
    start([&translator = translator_, request](const ProgressHandler& onProgress, std::stop_token stop) {
        return translator.translate(request, onProgress, {}, std::move(stop));
    });
}

void TranslationSession::fixGrammar(const std::string& text, std::optional<TranslationStyle> style) {
    if (blank(text)) return;
    start([&translator = translator_, text, style](const ProgressHandler& onProgress, std::stop_token stop) {
        std::string answer = translator.fixGrammar(text, style, onProgress, std::move(stop));
        if (answer.empty()) throw ModelError(std::string());
        return answer;
    });
}

void TranslationSession::cancel() {
    task_.cancel();
    task_ = {};
    assign(generation_, generation_ + 1);
    assign(isRunning_, false);
    progress_.reset();
    providerWait_.reset();
    Q_EMIT changed();
}

void TranslationSession::start(Work work) {
    cancel();
    const std::int64_t gen = generation_;
    assign(result_, std::string());
    assign(error_, std::optional<std::string>());
    assign(isRunning_, true);
    assign(took_, std::optional<double>());
    started_ = clock_.now();

    const std::weak_ptr<const bool> alive = alive_;
    auto onMain = [this, alive, queue = queue_](std::function<void(TranslationSession&)> step) {
        queue->post([this, alive, step = std::move(step)] {
            if (!alive.expired()) step(*this);
        });
    };
    ProgressHandler onProgress = [onMain, gen](const ChunkProgress& progress) {
        onMain([gen, progress](TranslationSession& session) { session.report(gen, progress); });
    };
    ProviderWait::Notice onWait = [onMain, gen](double seconds) {
        onMain([gen, seconds](TranslationSession& session) { session.waits(gen, seconds); });
    };
    task_ = SharedTask<bool>::spawn([work = std::move(work), onProgress, onWait, onMain, gen](std::stop_token stop) {
        const ProviderWait::Scope told(onWait);
        try {
            std::string answer = work(onProgress, stop);
            onMain([gen, answer = std::move(answer)](TranslationSession& session) mutable {
                session.succeed(gen, std::move(answer));
            });
        } catch (const CancellationError&) {
        } catch (...) {
            onMain([gen, error = std::current_exception()](TranslationSession& session) { session.fail(gen, error); });
        }
        return true;
    });
}

void TranslationSession::report(std::int64_t gen, ChunkProgress progress) {
    // A report can cross after its job's outcome; once the job has ended it must not raise the strip again.
    if (!current(gen) || !isRunning_) return;
    progress_ = std::move(progress);
    Q_EMIT changed();
}

void TranslationSession::waits(std::int64_t gen, double seconds) {
    if (!current(gen) || !isRunning_) return;
    assign(providerWait_, seconds > 0 ? std::optional(static_cast<int>(std::ceil(seconds))) : std::nullopt);
}

void TranslationSession::succeed(std::int64_t gen, std::string answer) {
    if (!current(gen)) return;
    assign(result_, std::move(answer));
    assign(took_, std::optional<double>(std::chrono::duration<double>(clock_.now() - started_).count()));
    finish(gen);
}

void TranslationSession::fail(std::int64_t gen, const std::exception_ptr& error) {
    if (!current(gen)) return;
    assign(error_, std::optional<std::string>(messageOf(error)));
    finish(gen);
}

void TranslationSession::finish(std::int64_t gen) {
    if (!current(gen)) return;
    assign(isRunning_, false);
    progress_.reset();
    providerWait_.reset();
    Q_EMIT changed();
}

}  // namespace tolvex
