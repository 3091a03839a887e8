#pragma once

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>

#include "Concurrency/Promise.hpp"
#include "Concurrency/Task.hpp"
#include "Dictation/DictationContext.hpp"
#include "Dictation/DictationPieces.hpp"
#include "Dictation/DictationRecognition.hpp"
#include "Recognition/DictationAhead.hpp"
#include "TextEngine/Assist/AssistEngine.hpp"

namespace tolvex {

// The clean-up of dictated text by a language model: finished sentences are cleaned one part at a time while the
// user still speaks, and at the end only the text after those parts is sent. Main-thread state of the dictation.
class CleanupAhead {
public:
    CleanupAhead(DictationContext& context, const DictationRecognition& recognition, const DictationPieces& cutting)
        : context_(context), recognition_(recognition), cutting_(cutting), life_(context.lifeOf(*this)) {}
    CleanupAhead(const CleanupAhead&) = delete;
    CleanupAhead& operator=(const CleanupAhead&) = delete;

    // Whether the dictation is cleaned up by the dictation prompt (not merely proofread, not left as recognised).
    bool cleansUp() const;
    // Main thread: one step of cleaning up finished sentences before the stop.
    void step();
    // Main thread: forgets what was cleaned ahead; a part in flight drops its result.
    void drop();
    // On a worker: the whole dictation cleaned up, reusing what was cleaned ahead; no text when nothing came back.
    AssistEngine::CleanedDictation cleanedWhole(const std::string& text, const std::optional<std::string>& language,
                                                std::stop_token stop);

    const DictationAhead& ahead() const { return ahead_; }
    const std::optional<std::string>& part() const { return part_; }
    bool failed() const { return failed_; }

private:
    struct Request;
    Request request() const;
    void settlePart(const std::string& part, const AssistEngine::CleanedDictation& cleaned,
                    const std::optional<std::string>& language);

    DictationContext& context_;
    const DictationRecognition& recognition_;
    const DictationPieces& cutting_;
    const std::weak_ptr<CleanupAhead> life_;
    DictationAhead ahead_;
    struct PartTask {
        Task<void> work;
        Promise<void> settled;  // once the part is recorded, has failed or was dropped
    };
    std::optional<PartTask> task_;  // the part in flight
    std::optional<std::string> part_;
    bool failed_ = false;
    bool cutOff_ = false;  // a part taken is partly as dictated: an answer was cut off
    std::int64_t generation_ = 0;
};

}  // namespace tolvex
