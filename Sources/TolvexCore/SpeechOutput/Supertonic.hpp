#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ModelFiles/DeviceSpeed.hpp"
#include "ModelFiles/ModelMirror.hpp"
#include "Settings/SettingsNumber.hpp"
#include "Settings/SettingsNumbers.hpp"

namespace tolvex {

// One downloadable file of the local voice.
struct SupertonicFile {
    std::string name;  // path inside the model folder, parts separated by "/"
    std::int64_t bytes = 0;
    std::string sha256;  // lower-case hexadecimal
    std::string repo;    // hub repository: owner "/" name
    std::string revision;
    std::optional<std::string> remote{};          // path inside the repository when it is not the usual one
    std::optional<std::string> compiledMarker{};  // a file whose presence also counts as this one's

    bool operator==(const SupertonicFile&) const = default;
};

// The watermark model that marks everything the local voice (and the cloud voice on this machine) speaks.
namespace AudioSeal {

inline constexpr std::string_view repo = "kelvash/audioseal-onnx";
// The generator's pinned commit; like every model file, it is asked of the mirror too when the hub fails.
inline constexpr std::string_view revision = "5d0c6e2a9b41f8e37a6c10d4b2e95f7183c4a6e0";
// The generator inside the model folder.
inline constexpr std::string_view generatorPath = "watermark/audioseal_generator_16bits.onnx";

// The payload every mark carries and the detector expects: these two bytes, most significant bit first.
inline constexpr std::array<std::uint8_t, 2> messageBytes{0xB5, 0x4E};
// The payload as 16 bits, each 0 or 1.
const std::array<int, 16>& message();

}  // namespace AudioSeal

// The local voice model's catalogue.
namespace Supertonic {

inline constexpr std::string_view modelId = "supertonic-3";  // also the model folder's name
inline constexpr std::string_view repo = "Supertone/supertonic-3";
inline constexpr std::string_view revision = "3cadd1ee6394adea1bd021217a0e650ede09a323";
inline constexpr std::int64_t totalBytes = 460'245'568;

// The denoising steps the model may run, and runs without a setting (interpreterTtsSteps).
inline constexpr SettingsNumber::Range<std::int64_t> stepRange{std::int64_t(SettingsKeys::interpreterTtsSteps.lower),
                                                               std::int64_t(SettingsKeys::interpreterTtsSteps.upper)};
inline constexpr int defaultSteps = int(SettingsKeys::interpreterTtsSteps.otherwise);
inline constexpr double normalSpeed = 1.05;  // the speaking speed when none is chosen

inline constexpr std::array<std::string_view, 10> voices{"F1", "F2", "F3", "F4", "F5", "M1", "M2", "M3", "M4", "M5"};
// Each voice with the name the interface shows for it.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 10> voiceNames{{
    {"F1", "Ava"},
    {"F2", "Chloe"},
    {"F3", "Iris"},
    {"F4", "Luna"},
    {"F5", "Nora"},
    {"M1", "Leo"},
    {"M2", "Max"},
    {"M3", "Noah"},
    {"M4", "Owen"},
    {"M5", "Theo"},
}};

// The devices the model can run on (raw values and parsing as EngineDevices gives them).
using Device = EngineDevice;

// The model's files and the watermark generator, in download order.
const std::vector<SupertonicFile>& files();

// The 31 language codes the model speaks.
const std::vector<std::string_view>& languages();

// Whether the model speaks `code`, judged on its first two letters in lower case ("en-US" and "EN" do).
bool supports(const std::optional<std::string>& code);

// `hubBase` (ending in "/") + repo "/resolve/" revision "/" path. The path is `remote` when set, the last part of
// the name for the watermark generator (it lies at the top of its repository), else the name. None when the result
// is not a well-formed address.
std::optional<std::string> remoteURL(const SupertonicFile& file, std::string_view hubBase = ModelMirror::hubBase);

}  // namespace Supertonic

}  // namespace tolvex
