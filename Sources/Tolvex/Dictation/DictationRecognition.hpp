#pragma once

#include <functional>
#include <memory>
#include <set>
#include <stop_token>
#include <string>
#include <vector>

#include "Concurrency/SharedTask.hpp"
#include "Dictation/DictationContext.hpp"
#include "Recognition/SpeechRecognizer.hpp"

namespace tolvex {

class WhisperServer;

// The session's recogniser, chosen at the session's start and let go at its end, and recognising one stretch of the
// dictation with it: the language it is recognised in, and whisper-cli when the session has no recogniser or the
// local one fails. Main-thread state of the dictation's session.
class DictationRecognition {
public:
    // The dictation languages: the main one ("auto" to detect) and the extra ones the speaker uses.
    struct Languages {
        std::string main;
        std::vector<std::string> extras;
    };
    // The languages the speaker is known to use, and the likeliest of them.
    struct KnownLanguages {
        std::set<std::string> known;
        std::string guess;
    };
    // What the live preview has settled: its pass under way, its language and where it was detected.
    struct Draft {
        SharedTask<bool> pass;
        std::optional<std::string> language;
        std::optional<std::int64_t> detectedAt;
    };
    using Recognised = SpeechRecognizer::DetectedText;
    using StillWanted = std::function<bool(const DictationContext&)>;
    using Life = std::weak_ptr<DictationRecognition>;

    explicit DictationRecognition(DictationContext& context) : context_(context), life_(context.lifeOf(*this)) {}
    DictationRecognition(const DictationRecognition&) = delete;
    DictationRecognition& operator=(const DictationRecognition&) = delete;

    // The recogniser of every session when set (the self-checks install one); it may give none.
    std::function<std::shared_ptr<SpeechRecognizer>()> makeRecognizer;
    // Set by the service: the live preview's state, whether the clean-up takes the dictation terms, and what a
    // session does when its server cannot start.
    std::function<Draft()> draft = [] { return Draft{}; };
    std::function<bool()> cleansUp = [] { return false; };
    std::function<void()> serverFailed = [] {};

    // Main thread, at a session's start: its recogniser, and whether the session shows a live preview.
    bool choose(const Languages& spoken);
    // Main thread: the recogniser goes; a local server goes back to the pool.
    void release();
    const std::shared_ptr<SpeechRecognizer>& server() const { return server_; }
    // Whether the self-checks installed the recogniser.
    bool installed() const { return bool(makeRecognizer); }
    // The handle workers reach the recognition through.
    const Life& life() const { return life_; }

    Languages languages() const;
    KnownLanguages knownLanguages() const;
    // The dictation terms that go to the recogniser; none when the clean-up will use them instead.
    std::vector<std::string> termsForWhisper() const;

    // Recognises one stretch of the session on the calling worker: in the settled, fixed, main-plus-extras or
    // automatic language, with whisper-cli when there is no recogniser or the local one fails. `stillWanted` is
    // asked on the main thread, only after a failure; an unwanted result is empty. Throws a cloud failure and
    // whisper-cli's.
    Recognised recogniseOnce(std::vector<float> samples, StillWanted stillWanted, std::stop_token stop);
    // One whisper-cli run over the samples in `language` ("auto" to detect), on the calling worker.
    std::string transcribeOnce(std::vector<float> samples, const std::string& language, std::stop_token stop);
    // One recognition while recording or after the stop, with the dictation terms bound for the recogniser to read.
    // Reaches the recognition only through `life`, so it may outlive the dictation.
    static Recognised recognise(const Life& life, std::vector<float> samples, StillWanted stillWanted,
                                std::stop_token stop);

private:
    void startServerEarly(const std::shared_ptr<WhisperServer>& server);
    static Recognised recogniseOnceFor(const Life& life, std::vector<float> samples, StillWanted stillWanted,
                                       std::stop_token stop);
    static std::string transcribeOnceFor(const Life& life, std::vector<float> samples, const std::string& language,
                                         std::stop_token stop);

    DictationContext& context_;
    const Life life_;
    std::shared_ptr<SpeechRecognizer> server_;
};

}  // namespace tolvex
