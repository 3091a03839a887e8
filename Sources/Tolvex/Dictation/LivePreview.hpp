#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "Concurrency/SharedTask.hpp"
#include "Concurrency/Task.hpp"
#include "Dictation/DictationContext.hpp"
#include "Dictation/DictationPieces.hpp"
#include "Dictation/DictationRecognition.hpp"
#include "Recognition/SpeechRecognizer.hpp"

namespace tolvex {

// The live preview: while the user speaks, a draft of the latest audio, which also settles the language the
// session's pieces are recognised in. Main-thread state of the dictation's session.
class LivePreview {
public:
    static constexpr std::chrono::milliseconds every{250};
    static constexpr std::size_t localWindow = 448'000;  // the last 28 s go to a local recogniser
    static constexpr std::size_t cloudWindow = 192'000;  // and the last 12 s to the cloud
    static constexpr std::int64_t cloudNeeds = 48'000;   // new samples before the next cloud draft

    LivePreview(DictationContext& context, const DictationRecognition& recognition, const DictationPieces& cutting)
        : context_(context), recognition_(recognition), cutting_(cutting), life_(context.lifeOf(*this)) {}
    LivePreview(const LivePreview&) = delete;
    LivePreview& operator=(const LivePreview&) = delete;

    // A new session: no draft yet, and the draft language as the languages and the last one suggest.
    void beginSession();
    // Whether this session shows a draft; the session's recogniser decides.
    void setEnabled(bool enabled);
    // Starts drafting for the current session.
    void start();
    // Ends the loop and the pass under way. The loop is joined with the dictation's other workers, never here.
    void stop();
    // Main thread: the draft shown goes.
    void clearText();

    bool enabled() const { return enabled_; }
    const std::string& text() const { return text_; }
    const std::optional<std::string>& language() const { return language_; }
    bool languageSettled() const { return languageSettled_; }
    std::optional<std::int64_t> detectedAt() const { return detectedAt_; }
    std::int64_t recognisedUpTo() const { return recognisedUpTo_; }
    // The draft pass under way, else an empty task.
    SharedTask<bool> passUnderWay() const { return passTask_.value_or(SharedTask<bool>()); }
    // What the recognition of a piece takes from the draft.
    DictationRecognition::Draft draft() const { return {passUnderWay(), language_, detectedAt_}; }

private:
    using Life = std::weak_ptr<LivePreview>;
    static void tick(const Life& life, std::stop_token stop);
    static void draftPass(const Life& life, std::shared_ptr<SpeechRecognizer> server, std::vector<float> window,
                          std::int64_t count, std::int64_t session, std::stop_token stop);

    DictationContext& context_;
    const DictationRecognition& recognition_;
    const DictationPieces& cutting_;
    const Life life_;
    bool enabled_ = false;
    std::string text_;
    std::optional<std::string> language_;
    std::optional<std::int64_t> detectedAt_;
    bool languageSettled_ = false;
    std::int64_t recognisedUpTo_ = 0;
    std::optional<SharedTask<bool>> passTask_;  // the draft pass under way
    Task<void> loop_;
};

}  // namespace tolvex
