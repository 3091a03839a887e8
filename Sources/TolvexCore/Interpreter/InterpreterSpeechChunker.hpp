#pragma once

#include <cstddef>
#include <iosfwd>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace tolvex {

// One piece of a translated sentence that the voice speaks on its own.
struct SpeechChunk {
    std::string text;
    bool isClauseContinuation = false;  // something of the same sentence was spoken or emitted before it
    bool endsMidSentence = false;       // it ends at a clause mark or a dash, not at the sentence's end

    bool operator==(const SpeechChunk&) const = default;
};

// Readable forms, for test failures.
std::ostream& operator<<(std::ostream& out, const SpeechChunk& speechChunk);

// The complete clauses of a growing sentence to speak now, and the prefix of the sentence that is spoken once
// they are.
struct OpenClauseEmission {
    std::vector<SpeechChunk> chunks;
    std::string spokenPrefix;

    bool operator==(const OpenClauseEmission&) const = default;
};

std::ostream& operator<<(std::ostream& out, const OpenClauseEmission& openClauseEmission);

// Cuts translated sentences into chunks the voice speaks one after another: only at clause marks, spaced dashes and
// sentence ends (Latin, Cyrillic, Arabic and CJK punctuation), never into pieces too short to stand alone, and for
// long texts as near to a target length as the boundaries allow. Finds what is left to say of a sentence whose
// beginning was spoken, also when the sentence was revised since. All functions are pure and thread-safe.
//
// Text positions are UTF-16 units into the UTF-8 text.
namespace InterpreterSpeechChunker {

// The chunks of one finished sentence, spoken from its start. Once `stop` is requested, the cutting of a long text
// ends early with the chunks so far, for a caller that no longer wants them.
std::vector<SpeechChunk> voicePieces(std::string_view text, std::stop_token stop = {});

// The chunks of what remains to be said of a finished sentence of which `alreadySpoken` was said; `stop` as for
// voicePieces().
std::vector<SpeechChunk> chunksForFinished(std::string_view full, std::string_view alreadySpoken,
                                           std::stop_token stop = {});

// The complete clauses of a sentence still growing, beyond what was spoken; the text after its last boundary waits.
OpenClauseEmission chunksForOpen(std::string_view full, std::string_view alreadySpoken);

// What remains of the sentence after its spoken part, trimmed; empty when everything was said.
std::string unspokenTail(std::string_view full, std::string_view spoken);

// One place where a sentence may be cut.
struct Boundary {
    std::size_t cutEnd = 0;     // where the chunk before it ends: after the marks and closers, before white space
    std::size_t nextStart = 0;  // where the text after it starts: after the white space that follows
    bool isClauseMark = false;  // a clause mark or a dash, not a sentence end
    bool isDash = false;        // a spaced dash

    bool operator==(const Boundary&) const = default;
};

// The places after `from` where the text may be cut, in order: clause marks, spaced dashes and sentence ends, not
// the full stop of an abbreviation or an initial, nor a mark inside a number or a hyphen inside a word.
std::vector<Boundary> findBoundaries(std::string_view text, std::size_t from);

// The nearest user-perceived character boundary at or before, respectively at or after, a UTF-16 position; a
// position past the end is taken as the end.
std::size_t characterStart(std::size_t index, std::string_view text);
std::size_t characterEnd(std::size_t index, std::string_view text);

}  // namespace InterpreterSpeechChunker

}  // namespace tolvex
