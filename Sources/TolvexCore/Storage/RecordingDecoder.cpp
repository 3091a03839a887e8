/*
 * Runs the helper program and turns its standard output into lengths, rates and samples, accepting
 * nothing that is out of bounds. infos() describes many files in one run and reads one line per
 * file; decode() handles one file and gets a header line followed by raw samples. Both go through
 * Launcher::run() and turn its exceptions into a log line and an empty result. info() judges the
 * header of either answer, with the longest duration given by its caller. stretches() starts no
 * process: it cuts a known length into pieces whose start and frames fit a decode() call.
 */
#include "Storage/RecordingDecoder.hpp"

#include <cmath>
#include <nlohmann/json.hpp>
#include <ostream>

#include "App/DebugEnvironment.hpp"
#include "App/DebugLog.hpp"
#include "App/HelperBinaries.hpp"
#include "Localization/ModelError.hpp"
#include "Processes/EngineEnvironment.hpp"
#include "SpeechOutput/SpeechPCM.hpp"
#include "Text/FieldPrinter.hpp"

namespace tolvex::RecordingDecoder {

namespace {

constexpr std::string_view program = "audio_decoder";
constexpr std::int64_t infoBytesPerFile = 256;
constexpr std::int64_t infoBytesExtra = 65'536;
constexpr double infoTimeout = 60;
// 360 s at 48 kHz of 4-byte samples, and room for the header.
constexpr std::int64_t maxStretchFrames = 17'280'000;
constexpr std::int64_t decodeLimit = maxStretchFrames * 4 + 4'096;
constexpr double decodeTimeout = 120;
constexpr float maxMagnitude = 16;

void logFailure(std::string_view what, const std::exception& error) {
    debugLog(
        "recording", [&] { return std::string(what) + ": " + error.what(); }, true);
}

}  // namespace

std::optional<std::filesystem::path> Launcher::defaultBinary() { return HelperBinaries::path(program); }

Launcher::Environment Launcher::defaultEnvironment() { return DebugEnvironment::values(); }

std::string Launcher::run(const std::vector<std::string>& arguments, std::int64_t limit, Subprocess::Seconds timeout,
                          std::stop_token stop) const {
    // The program is looked up anew on each run, before anything else, so nothing is started when
    // it is missing.
    const auto path = binary();
    if (!path) throw ModelError::keyed("err.helperMissing", {{"name", std::string(program)}});
    const Subprocess::Command command = disclaim(*path, arguments);
    const auto childEnvironment = EngineEnvironment::forHelper(program, environment(), true);
    return Subprocess::outputData(command.executable, command.arguments, timeout, childEnvironment, std::nullopt, limit,
                                  stop);
}

std::vector<std::optional<Info>> infos(const std::vector<std::filesystem::path>& files, const Launcher& launcher,
                                       std::stop_token stop) {
    std::vector<std::optional<Info>> result(files.size());
    if (files.empty()) return result;
    std::vector<std::string> arguments{"--info"};
    for (const auto& file : files) arguments.push_back(file.string());
    const auto count = static_cast<std::int64_t>(files.size());
    std::string output;
    try {
        output =
            launcher.run(arguments, infoBytesPerFile * count + infoBytesExtra, Subprocess::Seconds(infoTimeout), stop);
    } catch (const std::exception& error) {
        logFailure("cannot describe recordings", error);
        return result;
    }
    // Lines are matched to files by position, so a bad line costs only its own file. When the last
    // line has no newline, lineEnd is the output's size and lineStart ends up one past it, which
    // stops the loop before substr() could throw.
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < files.size() && lineStart <= output.size(); ++i) {
        std::size_t lineEnd = output.find('\n', lineStart);
        if (lineEnd == std::string::npos) lineEnd = output.size();
        result[i] = info(std::string_view(output).substr(lineStart, lineEnd - lineStart), maxSeconds);
        lineStart = lineEnd + 1;
    }
    return result;
}

std::optional<Decoded> decode(const std::filesystem::path& file, std::int64_t start, std::optional<std::int64_t> count,
                              const Launcher& launcher, std::stop_token stop) {
    std::vector<std::string> arguments{"--decode", file.string()};
    // A start of -5 with a count of 0 is sent as 0 and 1. Without a count, a start of 0 or below
    // sends the path alone.
    if (count) {
        arguments.push_back(std::to_string(std::max<std::int64_t>(start, 0)));
        arguments.push_back(std::to_string(std::max<std::int64_t>(*count, 1)));
    } else if (start > 0) {
        arguments.push_back(std::to_string(start));
        arguments.push_back(std::to_string(maxStretchFrames));
    }
    try {
        // An answer that decoded() turns down gives nothing and leaves no log line here; only
        // exceptions are logged.
        return decoded(launcher.run(arguments, decodeLimit, Subprocess::Seconds(decodeTimeout), stop));
    } catch (const std::exception& error) {
        logFailure("cannot decode a recording", error);
        return std::nullopt;
    }
}

std::vector<Stretch> stretches(const std::filesystem::path& file, const Info& info) {
    // At 16,000 Hz a step is 180 × 16,000 = 2,880,000 frames, so 6,400,000 frames give starts 0,
    // 2,880,000 and 5,760,000, the last with 640,000 frames. The step is at least 1 because the
    // loop would never end with 0.
    const auto step = std::max<std::int64_t>(static_cast<std::int64_t>(stretchSeconds * info.rate), 1);
    std::vector<Stretch> result;
    for (std::int64_t start = 0; start < info.frames; start += step) {
        result.push_back({file, start, std::min(step, info.frames - start), info.rate});
    }
    return result;
}

std::optional<Info> info(std::string_view line, double maxSeconds) {
    // With exceptions turned off, text that is not JSON gives a discarded value, which is not an
    // object and so fails the next test.
    const nlohmann::json object = nlohmann::json::parse(line, nullptr, false);
    if (!object.is_object()) return std::nullopt;
    const auto frames = object.find("frames");
    const auto rate = object.find("rate");
    if (frames == object.end() || rate == object.end() || !frames->is_number() || !rate->is_number()) {
        return std::nullopt;
    }
    const double frameCount = frames->get<double>();
    const double sampleRate = rate->get<double>();
    // Both range tests are negated so that NaN fails them too, and they come before the cast,
    // which is undefined for a double that int64_t cannot hold. A count of 1.5 becomes 1, while
    // 0.5 is refused.
    if (!(sampleRate >= 1'000 && sampleRate <= maxRate)) return std::nullopt;
    if (!(frameCount >= 1 && frameCount <= maxSeconds * sampleRate)) return std::nullopt;
    return Info{static_cast<std::int64_t>(frameCount), sampleRate};
}

std::optional<Decoded> decoded(std::string_view output) {
    // Only the first newline separates header and body: the sample bytes after it may contain the
    // same byte value.
    const std::size_t newline = output.find('\n');
    if (newline == std::string_view::npos) return std::nullopt;
    const auto header = info(output.substr(0, newline), maxStretchSeconds);
    if (!header) return std::nullopt;
    const std::string_view body = output.substr(newline + 1);
    // The body may be shorter than the header says but not longer: with 3 frames, 4, 8 or 12 bytes
    // pass, 16 are too many and 10 are not whole samples.
    if (body.empty() || body.size() % 4 != 0 || static_cast<std::int64_t>(body.size() / 4) > header->frames) {
        return std::nullopt;
    }
    Decoded result{SpeechPCM::floats(body), header->rate};
    // NaN compares false with any limit, so the magnitude test alone would let it through. One bad
    // sample discards the whole answer.
    for (float sample : result.samples) {
        if (!std::isfinite(sample) || std::fabs(sample) > maxMagnitude) return std::nullopt;
    }
    return result;
}

std::ostream& operator<<(std::ostream& out, const Decoded& decoded) {
    return FieldPrinter(out)("samples", decoded.samples)("rate", decoded.rate).done();
}

std::ostream& operator<<(std::ostream& out, const Info& info) {
    return FieldPrinter(out)("frames", info.frames)("rate", info.rate).done();
}

std::ostream& operator<<(std::ostream& out, const Stretch& stretch) {
    return FieldPrinter(out)("url", stretch.url)("start", stretch.start)("frames", stretch.frames)("rate", stretch.rate)
        .done();
}

}  // namespace tolvex::RecordingDecoder
