/*
 * Plans the measurements of a speed check and turns the bytes of a WAV file into float samples.
 * samples checks the file's opening, lets chunks walk to the audio data and then compares the
 * format found on the way. Both read numbers through littleEndian, whose empty result for a
 * missing format field ends in a refused file.
 */
#include "ModelFiles/DeviceDiagnostics.hpp"

#include <cstdint>
#include <ostream>

#include "Settings/SharedData.hpp"
#include "Text/FieldPrinter.hpp"

namespace tolvex {

namespace {

// Little-endian numbers at `at`; none when the field does not lie wholly inside the data.
std::optional<std::uint32_t> littleEndian(std::string_view data, std::size_t at, std::size_t bytes) {
    // Subtracting after the first test keeps the bounds check from wrapping, which at + bytes
    // could do for a huge at.
    if (at > data.size() || data.size() - at < bytes) return std::nullopt;
    std::uint32_t value = 0;
    // Runs from the highest byte down: the bytes 80 3E give 0x3E, then 0x3E80, which is 16000.
    for (std::size_t i = bytes; i-- > 0;) value = (value << 8) | static_cast<unsigned char>(data[at + i]);
    return value;
}

struct WavFormat {
    std::optional<std::uint32_t> channels, sampleRate, bitsPerSample;
};

// The bytes of the "data" chunk (cut at the end of the file) and the format of the "fmt " chunk before it.
struct WavChunks {
    std::optional<WavFormat> format;
    std::string_view data;
};

std::optional<WavChunks> chunks(std::string_view wav) {
    WavChunks found;
    for (std::size_t at = 12;;) {
        if (at > wav.size() || wav.size() - at < 8) return std::nullopt;
        auto id = wav.substr(at, 4);
        // Eight bytes are known to remain, so the number is there; 64 bits keep the sum for next
        // from wrapping at the largest chunk size.
        std::uint64_t size = *littleEndian(wav, at + 4, 4);
        if (id == "data") {
            found.data = wav.substr(at + 8, size);
            return found;
        }
        if (id == "fmt ")
            found.format =
                WavFormat{littleEndian(wav, at + 10, 2), littleEndian(wav, at + 12, 4), littleEndian(wav, at + 22, 2)};
        // A 17-byte chunk at 12 ends at 37, so the next one is sought at 38.
        std::uint64_t next = at + 8 + size + size % 2;  // odd chunks carry a pad byte
        if (next > wav.size()) return std::nullopt;
        at = static_cast<std::size_t>(next);
    }
}

}  // namespace

std::string DiagnosticsTarget::key() const {
    return std::string(rawValue(engine)) + "/" + model + "/" + std::string(rawValue(device));
}

namespace DeviceDiagnostics {

std::filesystem::path samplePath() { return SharedData::resourceFile().parent_path() / sampleFile; }

std::vector<DiagnosticsTarget> plan(const std::vector<PlannedModel>& models) {
    std::vector<DiagnosticsTarget> targets;
    for (const auto& model : models) {
        for (auto device : model.devices) targets.push_back({model.engine, model.model, model.name, device});
    }
    return targets;
}

int units(const DiagnosticsTarget& target) {
    // A GPU translation target counts 1 + 5 + 2 = 8, a CPU recognition target 1 + 3 = 4.
    return 1 + ModelEngines::timedRuns(target.engine) + (target.device == EngineDevice::gpu ? 2 : 0);
}

std::optional<std::vector<float>> samples(std::string_view wav) {
    if (wav.size() < 45 || wav.substr(0, 4) != "RIFF" || wav.substr(8, 4) != "WAVE") return std::nullopt;
    auto found = chunks(wav);
    if (!found || !found->format) return std::nullopt;
    const auto& format = *found->format;
    // The format tag is not checked: the samples are read as 16-bit integers whatever it says.
    if (format.channels != 1u || format.sampleRate != 16000u || format.bitsPerSample != 16u) return std::nullopt;
    std::vector<float> values;
    values.reserve(found->data.size() / 2);
    // A lone last byte is left out. The cast restores the sign: 0x8000 becomes -32768 and then
    // -1.0.
    for (std::size_t at = 0; at + 1 < found->data.size(); at += 2) {
        auto value = static_cast<std::int16_t>(*littleEndian(found->data, at, 2));
        values.push_back(static_cast<float>(value) / 32768.0f);
    }
    if (values.empty()) return std::nullopt;
    return values;
}

}  // namespace DeviceDiagnostics

std::ostream& operator<<(std::ostream& out, const DiagnosticsTarget& diagnosticsTarget) {
    return FieldPrinter(out)("engine", diagnosticsTarget.engine)("model", diagnosticsTarget.model)(
               "name", diagnosticsTarget.name)("device", diagnosticsTarget.device)
        .done();
}

}  // namespace tolvex

std::size_t std::hash<tolvex::DiagnosticsTarget>::operator()(const tolvex::DiagnosticsTarget& target) const noexcept {
    // Built from the fields that equality compares, so equal targets hash alike, as unordered
    // containers require.
    return std::hash<std::string>{}(target.key() + "/" + target.name);
}
