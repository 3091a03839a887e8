#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <map>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Processes/Subprocess.hpp"

// Pure helpers of dictated speech: the audio side (WAV bytes, loudness, quiet tests, cuts, the whisper.cpp
// command lines) here, the text and language side in DictationText.hpp. Samples are mono floats, full scale ±1.
namespace tolvex::Dictation {

inline constexpr int sampleRate = 16000;
inline constexpr int maxPieceSeconds = 28;
inline constexpr double pieceSearchSeconds = 10.0;
inline constexpr double tailSeconds = 0.35;
inline constexpr double aheadPauseSeconds = 0.45;
inline constexpr int vadPadMs = 400;
inline constexpr int vadSilenceMs = 1000;
inline constexpr std::string_view vadThreshold = "0.2";

using Samples = std::span<const float>;

// A half-open range [lower, upper) of sample indexes.
struct Piece {
    std::int64_t lower = 0;
    std::int64_t upper = 0;
    bool operator==(const Piece&) const = default;
};

// Readable forms, for test failures.
std::ostream& operator<<(std::ostream& out, const Piece& piece);

// A 16-bit PCM mono RIFF WAVE file. Throws std::length_error for a rate or a sample count that its 32-bit size
// fields cannot hold.
std::string encodeWav(Samples samples, std::int64_t sampleRate);

// A meter level in [0, 1]: 4 × RMS, capped.
float rmsLevel(Samples samples);

// No sample reaches 0.005 in magnitude.
bool isSilent(Samples samples);

// Whether the last `seconds` are quiet, against the loudest stretch of the last ten seconds.
bool endsQuiet(Samples samples, double seconds, int rate);

// Whether everything from `start` on is quiet compared with the loudest tenth of a second before it.
bool quietSince(std::int64_t start, Samples samples, int rate);

// The samples without their quiet start and end, with 200 ms of margin; unchanged when nothing is loud or the
// rate is too low for a 20 ms frame.
std::vector<float> trimSilence(Samples samples, int rate);

// The index at which to cut: the middle of the quietest pair of 50 ms frames in the quietest 300 ms of the last
// `search` seconds; the length when the stretch holds fewer than two frames.
std::size_t quietCut(Samples samples, double search, int rate);

// Pieces of at most 28 s that tile the recording, shifted by `offset`. A rate below 1 gives the whole recording
// as one piece.
std::vector<Piece> pieces(Samples samples, std::int64_t offset, int rate);

// How many new samples the live preview waits for.
std::int64_t draftNeeds(std::int64_t recognisedUpTo);

// The voice-activity arguments of whisper-cli and whisper-server.
std::vector<std::string> vadArgs(const std::string& model);

// whisper-cli's arguments for a WAV file.
std::vector<std::string> whisperArgs(const std::string& model, const std::string& vad, const std::string& wav,
                                     const std::string& language, int threads, bool gpu);

// "--prompt" and the prompt made of the terms bound to the calling work; nothing when that prompt is empty.
std::vector<std::string> wordsArgs(std::string_view language);

// Turns a program and its arguments into the command actually started.
using Launcher = std::function<Subprocess::Command(const std::filesystem::path&, const std::vector<std::string>&)>;

// Recognises the samples with whisper-cli, the WAV file on its standard input and the text on its standard
// output; the text comes back cleaned. Throws what Subprocess::output throws (180 s limit).
std::string transcribeWithCli(Samples samples, const std::filesystem::path& cli, const std::string& model,
                              const std::string& vad, const std::string& language, int threads, bool gpu,
                              const std::map<std::string, std::string>& environment,
                              const Launcher& disclaim = Subprocess::disclaimed, std::stop_token stop = {});

}  // namespace tolvex::Dictation
