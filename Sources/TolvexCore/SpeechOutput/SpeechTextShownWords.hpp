#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

// The word being spoken, estimated: the voice gives no word timings, so the shown sentence is cut into tokens, each
// token weighs about as much as it takes to say, and the time played is laid over the weights. Pure functions; the
// caller runs them while drawing.
namespace tolvex::SpeechText {

// The shown text cut into tokens by its language code (any form: "zh-Hans", "ja", "en-US"): one per character for
// Chinese without white space, the word breaker's pieces and the stretches between them for Japanese with CJK
// characters, otherwise the runs of white space and the stretches between them, so that the tokens join back into
// the text.
std::vector<std::string> splitShownWords(std::string_view text, std::string_view language);

// For each token, about how long it takes to say: its letters and numbers (as spoken, for a language with speech
// rules; a digit counts three times otherwise), its Chinese ideographs once more, 3 more after a clause mark and 5
// after a sentence end; at least 1, and 0 for white space.
std::vector<int> wordSpeechWeights(std::span<const std::string> tokens, std::string_view language);

// Whether the token holds anything but white space.
bool isWordToken(std::string_view token);

// The index of the token being spoken `elapsedMs` into a sentence of `totalMs` with these weights: the first 150 ms
// stay on the first token that weighs anything, the rest of the time is spread over the weights. -1 outside
// 0...totalMs or when nothing weighs anything; a token of weight 0 is never the answer.
int wordIndexAt(std::span<const int> weights, double elapsedMs, double totalMs);

}  // namespace tolvex::SpeechText
