#pragma once

#include <string>
#include <string_view>
#include <vector>

// Text and audio steps around the voice model: sentence chunks it can speak, each chunk prepared for its text
// indexer, silence trimmed from what it says, and the tempo changed without changing the pitch. Pure functions;
// none fails, and any thread may call them.
namespace tolvex::SupertonicText {

// The fastest speaking rate asked of the voice model itself; faster rates are reached by timeStretch().
inline constexpr double maxModelSpeed = 1.1;

// The trimmed text cut into sentence chunks of at most 120 characters for "ko" and "ja" and 300 otherwise, in
// order: paragraphs (at blank lines) are never joined, sentences are packed greedily, and a sentence that alone
// reaches the limit becomes a chunk of its own, uncut. Nothing for blank text.
std::vector<std::string> chunks(std::string_view text, std::string_view lang);

// One chunk as the voice model's indexer takes it: compatibility-decomposed, without emoji and pictographs,
// typographic marks replaced by plain ones, spaces before punctuation and doubled quotes removed, white space
// collapsed, ended with "." unless it already ends in punctuation, and wrapped as "<lang>…</lang>".
std::string prepare(std::string_view text, std::string_view lang);

// The samples cut to the stretch between the first and the last 10 ms frame louder than 0.0056 of the loudest one,
// widened by `lead` and `tail` seconds within the input and faded in and out over 5 ms (so the ends are 0). The
// input unchanged when it is shorter than four frames, silent, or nothing is left.
std::vector<float> trimSilence(std::vector<float> samples, int rate, double lead, double tail);

// The samples played `rate` times as fast (clamped to 0.5...2.5) at the same pitch, by waveform-similarity
// overlap-add with 25 ms frames; the input unchanged when the rate is within 0.02 of 1 or the input is shorter
// than two frames.
std::vector<float> timeStretch(std::vector<float> samples, double rate, int sampleRate);

}  // namespace tolvex::SupertonicText
