#pragma once

#include <cstdint>
#include <iosfwd>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "Interpreter/PhraseLoss.hpp"

namespace tolvex {

// One sentence of a live interpreter transcript with its translation.
struct InterpretedSentence {
    std::int64_t id = 0;  // from the transcript's nextId when first added; kept when a later turn revises it
    std::string source{};
    std::string translation{};
    std::int64_t rev = 0;  // how often the translation changed since the sentence was added
    bool done = false;     // the speaker finished it
    // True when it carries on the last final sentence, which the speaker's pause cut in two. A turn only ever sets
    // true; a stored false means absent everywhere but in equality.
    std::optional<bool> joins{};
    std::optional<PhraseLoss> lost = std::nullopt;  // set on a final line that stands for a phrase the run lost

    friend bool operator==(const InterpretedSentence&, const InterpretedSentence&) = default;
};

// Readable forms, for test failures.
std::ostream& operator<<(std::ostream& out, const InterpretedSentence& interpretedSentence);

// The transcript of one interpreter run: `final` no turn changes any more, `open` (after it in spoken order) the
// next turn may still revise. Ids are unique across both and below nextId; a dropped sentence's id is not reused.
struct InterpreterTranscript {
    std::vector<InterpretedSentence> final;
    std::vector<InterpretedSentence> open;
    std::int64_t nextId = 1;

    // `final` followed by `open`.
    std::vector<InterpretedSentence> all() const;

    friend bool operator==(const InterpreterTranscript&, const InterpreterTranscript&) = default;
};

std::ostream& operator<<(std::ostream& out, const InterpreterTranscript& interpreterTranscript);

// The JSON form has the field names as keys; "joins" and "lost" (its name) are written only when present, and a
// missing or null "joins" or "lost", or a name "lost" does not know, reads as absent. Other keys are ignored. Decoding
// throws nlohmann::json::exception when a required key is missing or of another JSON type (an integer field holding a
// fraction or a text included); one bad sentence fails the whole transcript.
void to_json(nlohmann::json& json, const InterpretedSentence& sentence);
void from_json(const nlohmann::json& json, InterpretedSentence& sentence);
void to_json(nlohmann::json& json, const InterpreterTranscript& transcript);
void from_json(const nlohmann::json& json, InterpreterTranscript& transcript);

}  // namespace tolvex
