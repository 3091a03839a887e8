#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "Concurrency/Clock.hpp"
#include "Concurrency/Errors.hpp"
#include "Concurrency/TaskContext.hpp"
#include "Localization/ModelError.hpp"
#include "Recognition/SpeechRecognizer.hpp"

namespace tolvex::test {

// A recogniser that answers each call with the next scripted answer (an empty text when none is left) and notes
// what it was asked. A held answer waits until released or until its call is stopped; a delayed one sleeps on the
// recogniser's clock first. A scripted error is thrown as it is.
class ScriptedRecognizer final : public SpeechRecognizer {
public:
    struct Answer {
        Answer(std::string text = {}, std::optional<std::string> language = {}, LanguageScores scores = {},
               bool fails = false, bool held = false, bool deaf = false)
            : text(std::move(text)),
              language(std::move(language)),
              scores(std::move(scores)),
              fails(fails),
              held(held),
              deaf(deaf) {}

        std::string text;
        std::optional<std::string> language;
        LanguageScores scores;
        bool fails = false;
        bool held = false;
        bool deaf = false;                       // a held answer that its stop does not end
        std::string error = "scripted failure";  // the text of a failure
        Clock::Duration delay{};                 // slept on the recogniser's clock before answering
        std::exception_ptr thrown;               // thrown instead of answering

        template <class Error>
        static Answer throwing(Error error) {
            Answer answer;
            answer.thrown = std::make_exception_ptr(std::move(error));
            return answer;
        }

        static Answer failure(std::string error = "scripted failure") {
            Answer answer;
            answer.fails = true;
            answer.error = std::move(error);
            return answer;
        }
    };
    struct Call {
        std::string kind;  // "transcribe", "detecting" or "languages"
        WhisperOptions options;
        std::size_t samples = 0;
        std::vector<std::string> terms;
        bool stopped = false;  // the call ended by its stop token
        Clock::Instant at{};   // when it was asked, on the recogniser's clock
    };

    explicit ScriptedRecognizer(bool cloud = false, Clock* clock = nullptr) : cloud_(cloud), clock_(clock) {}

    void script(std::vector<Answer> answers) {
        std::lock_guard lock(mutex_);
        answers_.insert(answers_.end(), answers.begin(), answers.end());
    }
    std::vector<Call> calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    void forget() {
        std::lock_guard lock(mutex_);
        calls_.clear();
    }
    // How often its server was asked to stop.
    int stops() const {
        std::lock_guard lock(mutex_);
        return stops_;
    }
    // Calls waiting on a held answer.
    int waiting() const {
        std::lock_guard lock(mutex_);
        return waiting_;
    }
    void release() {
        std::lock_guard lock(mutex_);
        ++releases_;
        changed_.notify_all();
    }

    bool isCloud() const override { return cloud_; }
    void prepare(std::stop_token) override {}
    void stop() override {
        std::lock_guard lock(mutex_);
        ++stops_;
    }
    std::string transcribe(Dictation::Samples samples, const WhisperOptions& options, Timeout,
                           std::stop_token stop) override {
        return next("transcribe", samples, options, stop).text;
    }
    DetectedText transcribeDetecting(Dictation::Samples samples, const WhisperOptions& options, Timeout,
                                     std::stop_token stop) override {
        auto answer = next("detecting", samples, options, stop);
        return {answer.text, answer.language};
    }
    std::pair<std::string, LanguageScores> transcribeWithLanguages(Dictation::Samples samples,
                                                                   const WhisperOptions& options, Timeout,
                                                                   std::stop_token stop) override {
        auto answer = next("languages", samples, options, stop);
        return {answer.text, answer.scores};
    }
    LanguageScores detectLanguage(Dictation::Samples, Timeout, std::stop_token) override { return {}; }

private:
    Answer next(const std::string& kind, Dictation::Samples samples, const WhisperOptions& options,
                std::stop_token stop) {
        std::unique_lock lock(mutex_);
        const std::size_t index = calls_.size();
        calls_.push_back({kind, options, samples.size(), TaskContext::current().dictationTerms, false,
                          clock_ ? clock_->now() : Clock::Instant{}});
        Answer answer;
        if (!answers_.empty()) {
            answer = answers_.front();
            answers_.pop_front();
        }
        if (answer.held) {
            ++waiting_;
            const int releases = releases_;
            if (answer.deaf)
                changed_.wait(lock, [&] { return releases_ != releases; });
            else
                changed_.wait(lock, stop, [&] { return releases_ != releases; });
            --waiting_;
            if (!answer.deaf && stop.stop_requested()) {
                calls_[index].stopped = true;
                throw CancellationError();
            }
        }
        if (answer.delay > Clock::Duration::zero() && clock_) {
            ++waiting_;
            lock.unlock();
            const bool slept = clock_->waitUntil(clock_->now() + answer.delay, stop);
            lock.lock();
            --waiting_;
            if (!slept) {
                calls_[index].stopped = true;
                throw CancellationError();
            }
        }
        if (answer.thrown) std::rethrow_exception(answer.thrown);
        if (answer.fails) throw ModelError(answer.error);
        return answer;
    }

    const bool cloud_;
    Clock* const clock_;
    mutable std::mutex mutex_;
    std::condition_variable_any changed_;
    std::deque<Answer> answers_;
    std::vector<Call> calls_;
    int waiting_ = 0;
    int releases_ = 0;
    int stops_ = 0;
};

}  // namespace tolvex::test
