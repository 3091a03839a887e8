#pragma once

#include <string>
#include <string_view>
#include <vector>

// Pending recognised speech cut into pieces that a translator takes one at a time: each piece closes a sentence
// or is a clause long enough to translate early; the rest waits for more speech.
namespace tolvex::Interpreter {

struct LocalSegment {
    std::string text;     // trimmed, never empty
    bool closesSentence;  // false for an early clause of a sentence that goes on

    bool operator==(const LocalSegment&) const = default;
};

struct LocalSplit {
    std::vector<LocalSegment> segments;  // in spoken order
    std::string rest;                    // trimmed; may be empty

    bool operator==(const LocalSplit&) const = default;
};

// Cuts after the last sentence end, and cuts an early clause from what follows. With `hasOpenSentence` a sentence
// already being translated is still open, so the first sentence end finishes it as a segment of its own. Once the
// text has waited `waitSeconds` of 3.2 or more, a shorter early chunk is accepted. With `finish` the speaker has
// stopped and the whole text closes a sentence.
LocalSplit splitLocalSpeech(std::string_view text, bool hasOpenSentence, double waitSeconds, bool finish);

}  // namespace tolvex::Interpreter
