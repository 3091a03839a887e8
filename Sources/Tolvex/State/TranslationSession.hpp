#pragma once

#include <QObject>

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

#include "Concurrency/Clock.hpp"
#include "Concurrency/MainQueue.hpp"
#include "Concurrency/SharedTask.hpp"
#include "LanguageModels/ModelClient.hpp"
#include "LanguageModels/Prompts.hpp"

namespace tolvex {

class Translator;

// One text translated or corrected at a time for a page or panel. The model work runs on a task; its progress and
// outcome cross to the main thread, where they apply only while their job is the current one: a new start or a
// cancel supersedes the job in flight, and nothing of a superseded job ever reaches the fields. Main thread only.
class TranslationSession : public QObject {
    Q_OBJECT

public:
    // The model work: given a progress handler callable from any thread and the job's stop token, the answer.
    using Work = std::function<std::string(const ProgressHandler&, std::stop_token)>;

    explicit TranslationSession(Translator& translator, std::shared_ptr<MainQueue> queue = MainQueue::shared(),
                                Clock& clock = Clock::real());
    ~TranslationSession() override;

    // Both do nothing at all for a text of white space only; otherwise they supersede the job in flight.
    void translate(const TranslationRequest& request);
    // An empty correction is a failure with an empty message.
    void fixGrammar(const std::string& text, std::optional<TranslationStyle> style);
    // Stops following the job in flight; safe when nothing runs. Keeps result, error and took.
    void cancel();
    void start(Work work);

    const std::string& result() const { return result_; }
    const std::optional<std::string>& error() const { return error_; }
    bool isRunning() const { return isRunning_; }
    const std::optional<ChunkProgress>& progress() const { return progress_; }
    // Seconds the last successful job took.
    std::optional<double> took() const { return took_; }
    // While the job waits for a busy provider: the whole seconds of that wait.
    const std::optional<int>& providerWait() const { return providerWait_; }
    std::int64_t generation() const { return generation_; }

    // The owning views write these two: the clear action and the language swap.
    void setResult(std::string result);
    void setError(std::optional<std::string> error);

Q_SIGNALS:
    // A field took a new value; every progress report tells it.
    void changed();

private:
    template <class T>
    void assign(T& field, T value);
    bool current(std::int64_t gen) const { return generation_ == gen; }
    void succeed(std::int64_t gen, std::string answer);
    void fail(std::int64_t gen, const std::exception_ptr& error);
    void report(std::int64_t gen, ChunkProgress progress);
    void waits(std::int64_t gen, double seconds);
    void finish(std::int64_t gen);

    Translator& translator_;
    std::shared_ptr<MainQueue> queue_;
    Clock& clock_;
    std::string result_;
    std::optional<std::string> error_;
    bool isRunning_ = false;
    std::optional<ChunkProgress> progress_;
    std::optional<double> took_;
    std::optional<int> providerWait_;
    Clock::Instant started_{};
    SharedTask<bool> task_;
    std::int64_t generation_ = 0;
    // Held only by the session: the job's posted steps check it to learn that the session still exists.
    std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
};

}  // namespace tolvex
