#include "Recognition/FLAC.hpp"

#include <FLAC/stream_encoder.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

namespace tolvex::FLAC {
namespace {

constexpr std::uint32_t frameSamples = 4096;
constexpr std::uint8_t marker[] = {'f', 'L', 'a', 'C'};
constexpr std::size_t blockHeaderBytes = 4;
constexpr std::size_t streamInfoBytes = 34;

// The encoder's output in memory. The encoder seeks back at the end to complete STREAMINFO (sizes, MD5), so
// writes go to the current position; `framesAt` is where the first frame began.
struct Sink {
    std::vector<std::uint8_t> bytes;
    std::size_t position = 0;
    std::optional<std::size_t> framesAt;
};

FLAC__StreamEncoderWriteStatus write(const FLAC__StreamEncoder*, const FLAC__byte buffer[], size_t count,
                                     uint32_t samples, uint32_t, void* data) {
    auto& sink = *static_cast<Sink*>(data);
    if (samples > 0 && !sink.framesAt) sink.framesAt = sink.position;
    if (sink.bytes.size() < sink.position + count) sink.bytes.resize(sink.position + count);
    std::memcpy(sink.bytes.data() + sink.position, buffer, count);
    sink.position += count;
    return FLAC__STREAM_ENCODER_WRITE_STATUS_OK;
}

FLAC__StreamEncoderSeekStatus seek(const FLAC__StreamEncoder*, FLAC__uint64 offset, void* data) {
    auto& sink = *static_cast<Sink*>(data);
    if (offset > sink.bytes.size()) return FLAC__STREAM_ENCODER_SEEK_STATUS_ERROR;
    sink.position = static_cast<std::size_t>(offset);
    return FLAC__STREAM_ENCODER_SEEK_STATUS_OK;
}

FLAC__StreamEncoderTellStatus tell(const FLAC__StreamEncoder*, FLAC__uint64* offset, void* data) {
    *offset = static_cast<const Sink*>(data)->position;
    return FLAC__STREAM_ENCODER_TELL_STATUS_OK;
}

struct EncoderDeleter {
    void operator()(FLAC__StreamEncoder* encoder) const { FLAC__stream_encoder_delete(encoder); }
};
using Encoder = std::unique_ptr<FLAC__StreamEncoder, EncoderDeleter>;

// An encoder for 16-bit mono at `rate` with frames of 4096 samples, or none when libFLAC refuses it.
Encoder makeEncoder(std::uint32_t rate, std::size_t count) {
    Encoder encoder(FLAC__stream_encoder_new());
    // The compression level sets the block size too, so the block size comes after it.
    const bool configured = encoder && FLAC__stream_encoder_set_channels(encoder.get(), 1) &&
                            FLAC__stream_encoder_set_bits_per_sample(encoder.get(), 16) &&
                            FLAC__stream_encoder_set_sample_rate(encoder.get(), rate) &&
                            FLAC__stream_encoder_set_compression_level(encoder.get(), 5) &&
                            FLAC__stream_encoder_set_blocksize(encoder.get(), frameSamples) &&
                            FLAC__stream_encoder_set_total_samples_estimate(encoder.get(), count);
    return configured ? std::move(encoder) : nullptr;
}

// The encoder's whole output for the samples, or none when it fails.
std::optional<Sink> run(const std::vector<float>& samples, std::uint32_t rate) {
    const Encoder encoder = makeEncoder(rate, samples.size());
    if (!encoder) return std::nullopt;
    Sink sink;
    if (FLAC__stream_encoder_init_stream(encoder.get(), write, seek, tell, nullptr, &sink) !=
        FLAC__STREAM_ENCODER_INIT_STATUS_OK) {
        return std::nullopt;
    }
    std::vector<FLAC__int32> converted(samples.size());
    std::transform(samples.begin(), samples.end(), converted.begin(), sample16);
    const FLAC__int32* channels[] = {converted.data()};
    const bool processed =
        FLAC__stream_encoder_process(encoder.get(), channels, static_cast<std::uint32_t>(converted.size()));
    const bool finished = FLAC__stream_encoder_finish(encoder.get());
    if (!processed || !finished) return std::nullopt;
    return sink;
}

std::optional<std::uint32_t> wholeRate(double rate) {
    if (!(rate >= 1 && rate <= FLAC__MAX_SAMPLE_RATE) || rate != std::floor(rate)) return std::nullopt;
    return static_cast<std::uint32_t>(rate);
}

}  // namespace

std::int16_t sample16(float sample) {
    if (std::isnan(sample)) return std::numeric_limits<std::int16_t>::max();
    const float scaled = sample * 32767.0f;
    if (scaled >= 32767.0f) return 32767;
    if (scaled <= -32768.0f) return -32768;
    return static_cast<std::int16_t>(std::lround(scaled));  // lround rounds halves away from zero
}

std::optional<std::vector<std::uint8_t>> encode(const std::vector<float>& samples, double rate) {
    const auto hertz = wholeRate(rate);
    if (samples.empty() || !hertz || samples.size() > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    auto sink = run(samples, *hertz);
    if (!sink || !sink->framesAt) return std::nullopt;

    // What the encoder gave must be the marker, metadata starting with a STREAMINFO block, then frames that
    // begin with the sync byte.
    auto& bytes = sink->bytes;
    const std::size_t framesAt = *sink->framesAt;
    const std::size_t metadataAt = sizeof marker;
    if (framesAt < metadataAt + blockHeaderBytes + streamInfoBytes || !std::equal(marker, marker + 4, bytes.begin())) {
        return std::nullopt;
    }
    const bool streamInfoFirst = (bytes[metadataAt] & 0x7F) == 0 && bytes[metadataAt + 1] == 0 &&
                                 bytes[metadataAt + 2] == 0 && bytes[metadataAt + 3] == streamInfoBytes;
    if (!streamInfoFirst || framesAt >= bytes.size() || bytes[framesAt] != 0xFF) return std::nullopt;

    return std::move(bytes);  // libFLAC writes the marker itself, so the checked output is the stream
}

}  // namespace tolvex::FLAC
