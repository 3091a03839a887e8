#include "Storage/AacFileWriter.hpp"

#include <cerrno>
#include <system_error>

namespace tolvex {

namespace {

const FFmpegCodecs& codecs() {
    const auto* loaded = FFmpegCodecs::shared();
    if (!loaded) throw std::system_error(ENOTSUP, std::generic_category(), "FFmpeg cannot be loaded");
    return *loaded;
}

}  // namespace

bool AacFileWriter::supports(int sampleRate) {
    const auto* loaded = FFmpegCodecs::shared();
    return loaded && loaded->aacSupports(sampleRate);
}

AacFileWriter::AacFileWriter(const std::filesystem::path& path, int sampleRate, int bitRate)
    : encoder_(codecs().openAac(path, sampleRate, bitRate)) {}

AacFileWriter::~AacFileWriter() = default;

void AacFileWriter::append(std::span<const float> samples) { encoder_->append(samples); }

void AacFileWriter::finish() { encoder_->finish(); }

}  // namespace tolvex
