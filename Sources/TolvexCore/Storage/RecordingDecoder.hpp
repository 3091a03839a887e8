#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <map>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "Processes/Subprocess.hpp"

// Replay of saved recordings through the `audio_decoder` helper program: the lengths and rates of
// part files, and their samples as 32-bit floats, every answer checked against fixed bounds. Each
// call runs its own child process; calls may run at the same time from any thread, block until the
// program ends, and never fail: a missing or unusable answer is nothing.
namespace tolvex::RecordingDecoder {

inline constexpr double maxSeconds = 86'400;      // longest part file accepted from an info answer
inline constexpr double maxRate = 48'000;         // highest sample rate accepted
inline constexpr double stretchSeconds = 180;     // length of a playback stretch
inline constexpr double maxStretchSeconds = 360;  // longest answer accepted from one decoding

struct Info {
    std::int64_t frames = 0;
    double rate = 0;

    double seconds() const { return static_cast<double>(frames) / rate; }
    bool operator==(const Info&) const = default;
};

// Readable forms, for test failures.
std::ostream& operator<<(std::ostream& out, const Info& info);

// One piece of a file to decode.
struct Stretch {
    std::filesystem::path url;
    std::int64_t start = 0;
    std::int64_t frames = 0;
    double rate = 0;

    double seconds() const { return static_cast<double>(frames) / rate; }
    bool operator==(const Stretch&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Stretch& stretch);

struct Decoded {
    std::vector<float> samples;
    double rate = 0;
};

std::ostream& operator<<(std::ostream& out, const Decoded& decoded);

// How the program is found and started; each function may be called from any thread.
struct Launcher {
    using Environment = std::map<std::string, std::string>;

    // HelperBinaries::path("audio_decoder").
    std::function<std::optional<std::filesystem::path>()> binary = defaultBinary;
    // Subprocess::disclaimed: through soloexec when it is present.
    std::function<Subprocess::Command(const std::filesystem::path&, const std::vector<std::string>&)> disclaim =
        Subprocess::disclaimed;
    // DebugEnvironment::values.
    std::function<Environment()> environment = defaultEnvironment;

    // The program's standard output for the arguments (the program not among them), run with the
    // helper environment of "audio_decoder" (shipped-build rules), no standard input, at most
    // `limit` bytes of output and `timeout`. Throws ModelError "err.helperMissing" (name
    // "audio_decoder") without the program, std::system_error when it cannot start,
    // SubprocessError when it fails, and CancellationError when `stop` is requested.
    std::string run(const std::vector<std::string>& arguments, std::int64_t limit, Subprocess::Seconds timeout,
                    std::stop_token stop = {}) const;

    static std::optional<std::filesystem::path> defaultBinary();
    static Environment defaultEnvironment();
};

// One info per file, in order, from a single run of "--info" with every path; nothing for a file
// whose line is missing or not a valid info, and for every file when the run fails.
std::vector<std::optional<Info>> infos(const std::vector<std::filesystem::path>& files, const Launcher& launcher = {},
                                       std::stop_token stop = {});

// `count` frames from `start` (start at least 0, count at least 1); without a count, the rest of
// the file from `start` (at most 17,280,000 frames when start is above 0).
std::optional<Decoded> decode(const std::filesystem::path& file, std::int64_t start, std::optional<std::int64_t> count,
                              const Launcher& launcher = {}, std::stop_token stop = {});

// The file cut into stretches of stretchSeconds from its start; none for a file without frames.
std::vector<Stretch> stretches(const std::filesystem::path& file, const Info& info);

// One answer line: a JSON object with the numbers "frames" (1 to maxSeconds × rate, cut to a whole
// number) and "rate" (1,000 to maxRate).
std::optional<Info> info(std::string_view line, double maxSeconds);

// A decode answer: an info line (maxStretchSeconds) then a non-empty body of little-endian floats,
// no more than the header's frames, each finite and within ±16.
std::optional<Decoded> decoded(std::string_view output);

}  // namespace tolvex::RecordingDecoder
