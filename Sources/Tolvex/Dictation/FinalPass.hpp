#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "Dictation/CleanupAhead.hpp"
#include "Dictation/DictationContext.hpp"
#include "Dictation/DictationInsertion.hpp"
#include "Dictation/DictationPieces.hpp"
#include "Dictation/DictationRecognition.hpp"

namespace tolvex {

// The end of a dictation after the stop: what was not recognised while recording is recognised now, the texts are
// joined, cleaned up when the user asked for it and handed to the insertion, and the pill shows how it went. Runs
// on a worker of the dictation; it reads and changes the dictation only in main-queue jobs, and after each wait it
// goes on only while its run is still the current one.
class FinalPass {
public:
    // The parts whose work of the recording it takes over.
    struct Parts {
        const DictationRecognition& recognition;
        DictationPieces& cutting;
        CleanupAhead& cleanup;
        DictationInsertion& insertion;
    };

    FinalPass(DictationContext& context, Parts parts)
        : context_(context), parts_(parts), life_(context.lifeOf(*this)) {}
    FinalPass(const FinalPass&) = delete;
    FinalPass& operator=(const FinalPass&) = delete;

    // Set by the service: the session ends, the phase goes back to idle, the run fails with a message, a message
    // is shown for some seconds.
    std::function<void()> endSession = [] {};
    std::function<void()> backToIdle = [] {};
    std::function<void(const std::string& message)> fail = [](const std::string&) {};
    std::function<void(const std::string& message, double seconds)> showError = [](const std::string&, double) {};

    // On a worker: ends the run `run` over its recorded samples.
    void run(std::vector<float> samples, std::int64_t run, std::stop_token stop);

private:
    static constexpr std::size_t shortestRecording = 4'800;  // 0.3 s: shorter recordings and tail ranges are dropped
    static constexpr double noticeSeconds = 6;
    static constexpr std::size_t livePrintLength = 60;
    struct Transcript {
        std::string text;
        std::exception_ptr failure;  // the first recognition that failed, held while others gave text
        std::optional<std::string> language;
    };
    Transcript transcribeAll(const std::vector<float>& samples, std::stop_token stop);
    // The text to insert, and whether the clean-up left some of it as dictated because an answer was cut off.
    struct Cleaned {
        std::string text;
        bool cutOff = false;
    };
    Cleaned cleanedUp(const Transcript& transcript, std::stop_token stop);
    static std::string describe(const std::exception_ptr& error);

    DictationContext& context_;
    const Parts parts_;
    const std::weak_ptr<FinalPass> life_;
};

}  // namespace tolvex
