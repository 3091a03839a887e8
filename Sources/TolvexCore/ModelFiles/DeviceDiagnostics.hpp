#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ModelFiles/DeviceSpeed.hpp"

namespace tolvex {

// One measurement of a speed check: a model of an engine on a device.
struct DiagnosticsTarget {
    ModelEngine engine = ModelEngine::translation;
    std::string model;  // as stored in speed records
    std::string name;   // for display
    EngineDevice device = EngineDevice::cpu;

    // "<engine>/<model>/<device>", naming the target in log lines and bookkeeping.
    std::string key() const;

    bool operator==(const DiagnosticsTarget&) const = default;
};

// Readable forms, for test failures.
std::ostream& operator<<(std::ostream& out, const DiagnosticsTarget& diagnosticsTarget);

// The planning of a speed check and the material its runs work on; the run itself is in DiagnosticsRun.hpp.
namespace DeviceDiagnostics {

// The translation check translates English into German.
inline constexpr std::string_view translationSource = "en";
inline constexpr std::string_view translationTarget = "de";

// Run i of the translation check translates sentence i % 6.
inline constexpr std::array<std::string_view, 6> sentences{
    "The meeting has been moved to Thursday afternoon.",
    "Please send me the latest version of the report before you leave.",
    "We tested the new design with twelve users last week, and most of them found the settings faster than "
    "before.",
    "Thank you for your help.",
    "If the train is late again, I will take a taxi from the station to the hotel.",
    "The museum is closed on Mondays, but the garden stays open until sunset.",
};

// Run i of the voice check speaks phrase i % 6.
inline constexpr std::array<std::string_view, 6> phrases{
    "Good morning, everyone.",
    "Today we will look at the results of the last quarter.",
    "Sales grew in every region, and the new product did better than we expected.",
    "Let us start with the first chart.",
    "Are there any questions so far?",
    "Thank you, that is all for today.",
};

// The speech sample among the app's resources that the recognition check transcribes on every run.
inline constexpr std::string_view sampleFile = "ornel.wav";

// Where the sample lies: next to shared.json (see SharedData::resourceFile).
std::filesystem::path samplePath();

// A model to measure, with the devices this build offers (the CPU first).
struct PlannedModel {
    ModelEngine engine = ModelEngine::translation;
    std::string model;
    std::string name;
    std::vector<EngineDevice> devices;
};

// One target per model and offered device, in the given orders: the order of measuring.
std::vector<DiagnosticsTarget> plan(const std::vector<PlannedModel>& models);

// The target's share of the progress total: the cold run, the timed runs, and 2 warm-up runs on the GPU.
int units(const DiagnosticsTarget& target);

// The samples of a RIFF/WAVE file of mono 16-bit PCM at 16,000 Hz, scaled to [-1, 1); none for any other
// file. A "data" chunk longer than the file gives the samples present.
std::optional<std::vector<float>> samples(std::string_view wav);

}  // namespace DeviceDiagnostics

}  // namespace tolvex

template <>
struct std::hash<tolvex::DiagnosticsTarget> {
    std::size_t operator()(const tolvex::DiagnosticsTarget& target) const noexcept;
};
