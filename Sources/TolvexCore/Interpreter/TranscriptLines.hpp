#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Interpreter/InterpreterTranscript.hpp"

// How the sentences of a transcript become display lines: which sentence carries on the line of the
// one before it, and how the pieces of one line are glued into one text. Also the word rules the
// interpreter's turns share, and the checks it applies to recognised text.
namespace tolvex::Interpreter {

// Words after the last sentence end of pending local speech above which completeSentences() cuts at a
// clause boundary, and above which it hands everything on.
inline constexpr std::size_t localRunOnWords = 20;
inline constexpr std::size_t localMaxWords = 40;

// For text with a CJK character, the number of CJK::words; otherwise the number of pieces between runs
// of white space ("a — b" has three).
std::size_t wordCount(std::string_view text);

// How far two sentences share words, from 0 to 1: the lower-cased CJK::words both hold, divided by the
// size of the smaller word set; 0 when either has no word.
double sentenceOverlap(std::string_view a, std::string_view b);

// Whether the two texts have the same letters and numbers in order, ignoring case, spaces and
// punctuation; canonically equivalent letters are the same.
bool sameWords(std::string_view a, std::string_view b);

// Whether a recognised text of more than five words came back without any punctuation mark and
// without a capital at its start.
bool lacksAllMarks(std::string_view text);

// A well-punctuated recognised text to show the recogniser as an example: the trimmed text when it
// ends in a sentence mark, holds a letter and has marks; at most its last 200 characters, starting at
// a word. Nothing otherwise.
std::optional<std::string> markedExample(std::string_view text);

// True when `joins` is true; otherwise when the trimmed source begins with a lowercase letter and
// its first word holds no uppercase character ("and then" continues, "iPhone sales" does not).
bool continuesPrevious(std::string_view source, std::optional<bool> joins);

// The sentences in order, grouped into display lines: a sentence joins the line before it when
// continuesPrevious() holds for its source and `joins`. The first sentence always starts a line, and a lost
// phrase is a line of its own.
std::vector<std::vector<InterpretedSentence>> lines(const std::vector<InterpretedSentence>& sentences);

// Every text trimmed; every piece but the last also loses a final "." or "。" when the next piece is
// empty or does not begin with an uppercase character ("..." and "…" are kept).
std::vector<std::string> linePieces(const std::vector<std::string>& texts);

// The non-empty pieces joined into one line: a piece that begins with ",", ";" or ":" is appended
// directly, others through CJK::join. With `closed`, a line ending in a letter or a number gets
// "。" after a CJK character and "." otherwise.
std::string lineText(const std::vector<std::string>& texts, bool closed);

// Pending recognised text cut into the complete sentences that are ready to translate and the rest
// that waits for more speech.
struct ReadySpeech {
    std::string ready;
    std::string rest;

    bool operator==(const ReadySpeech&) const = default;
};

// Cuts after the last sentence end. A rest of more than localRunOnWords words moves up to its last
// usable clause boundary into `ready`; a rest of more than localMaxWords words moves there whole.
ReadySpeech completeSentences(std::string_view text);

}  // namespace tolvex::Interpreter
