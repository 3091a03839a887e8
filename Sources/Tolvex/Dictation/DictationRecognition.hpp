#pragma once

#include <functional>
#include <memory>
#include <set>
#include <stop_token>
#include <string>
#include <vector>

#include "Recognition/SpeechRecognizer.hpp"

namespace tolvex {

class DictationService;
class WhisperServer;

// The session's recogniser, chosen at the session's start and let go at its end, and recognising one stretch of the
// dictation with it: the language it is recognised in, and whisper-cli when the session has no recogniser or the
// local one fails. Main-thread state of its service's session.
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
    using Recognised = SpeechRecognizer::DetectedText;
    using StillWanted = std::function<bool(const DictationService&)>;

    explicit DictationRecognition(DictationService& service) : service_(service) {}
    DictationRecognition(const DictationRecognition&) = delete;
    DictationRecognition& operator=(const DictationRecognition&) = delete;

    // Main thread, at a session's start: its recogniser (which decides whether the session has a live preview).
    void choose(const Languages& spoken);
    // Main thread: the recogniser goes; a local server goes back to the pool.
    void release();
    const std::shared_ptr<SpeechRecognizer>& server() const { return server_; }

    Languages languages() const;
    KnownLanguages knownLanguages() const;
    // The dictation terms that go to the recogniser; none when the clean-up will use them instead.
    std::vector<std::string> termsForWhisper() const;
    // The recogniser threads for this many usable processors: two left free, between 2 and 8.
    static int recognitionThreads(int processors);
    // The processors this process may run on.
    static int activeProcessors();

    // Recognises one stretch of the session on the calling worker: in the settled, fixed, main-plus-extras or
    // automatic language, with whisper-cli when there is no recogniser or the local one fails. `stillWanted` is
    // asked on the main thread, only after a failure; an unwanted result is empty. Throws a cloud failure and
    // whisper-cli's.
    Recognised recogniseOnce(std::vector<float> samples, StillWanted stillWanted, std::stop_token stop);
    // One whisper-cli run over the samples in `language` ("auto" to detect), on the calling worker.
    std::string transcribeOnce(std::vector<float> samples, const std::string& language, std::stop_token stop);
    // One recognition while recording or after the stop, with the dictation terms bound for the recogniser to read.
    // Reaches the service only through `life`, so it may outlive the service.
    static Recognised recognise(const std::weak_ptr<DictationService>& life, std::vector<float> samples,
                                StillWanted stillWanted, std::stop_token stop);

private:
    void startServerEarly(const std::shared_ptr<WhisperServer>& server);
    static Recognised recogniseOnceFor(const std::weak_ptr<DictationService>& life, std::vector<float> samples,
                                       StillWanted stillWanted, std::stop_token stop);
    static std::string transcribeOnceFor(const std::weak_ptr<DictationService>& life, std::vector<float> samples,
                                         const std::string& language, std::stop_token stop);

    DictationService& service_;
    std::shared_ptr<SpeechRecognizer> server_;
};

}  // namespace tolvex
