/*
 * Decodes one audio stream of a local file to float samples, keeping the first channel and
 * dropping the others. decodeAudio opens the container and its decoder, then feeds packets one at
 * a time; drain empties the decoder after each, and appendFirstChannel converts every frame that
 * comes out. A false from either helper ends the decoding and becomes the result.
 */
#include "FFmpegCodecs/FFmpegAudio.hpp"

#include <cstdint>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "Platform/FFmpegHandles.hpp"

namespace tolvex {

namespace {

using namespace platform;

// Appends the first channel of a decoded frame as floats; false for a sample format that is not plain PCM.
bool appendFirstChannel(const AVFrame& frame, std::vector<float>& samples) {
    const auto format = static_cast<AVSampleFormat>(frame.format);
    // Planar formats keep each channel in its own plane, packed ones interleave them: in packed
    // stereo, sample 3 of the first channel is at index 6, in planar at 3.
    const std::size_t stride =
        av_sample_fmt_is_planar(format) ? 1 : static_cast<std::size_t>(frame.ch_layout.nb_channels);
    const std::uint8_t* data = frame.extended_data[0];
    const auto count = static_cast<std::size_t>(frame.nb_samples);
    auto each = [&](auto read) {
        for (std::size_t i = 0; i < count; ++i) samples.push_back(static_cast<float>(read(i * stride)));
    };
    // The planar variant maps to its packed twin, so each case serves both layouts; `stride`
    // already holds the difference.
    switch (av_get_packed_sample_fmt(format)) {
        case AV_SAMPLE_FMT_U8:
            // Unsigned with silence at 128: 0 becomes -1.0 and 255 becomes 127/128.
            each([&](std::size_t at) { return (data[at] - 128) / 128.0; });
            return true;
        case AV_SAMPLE_FMT_S16:
            each([&](std::size_t at) { return reinterpret_cast<const std::int16_t*>(data)[at] / 32768.0; });
            return true;
        case AV_SAMPLE_FMT_S32:
            each([&](std::size_t at) { return reinterpret_cast<const std::int32_t*>(data)[at] / 2147483648.0; });
            return true;
        case AV_SAMPLE_FMT_S64:
            each([&](std::size_t at) {
                return static_cast<double>(reinterpret_cast<const std::int64_t*>(data)[at]) / 9223372036854775808.0;
            });
            return true;
        case AV_SAMPLE_FMT_FLT:
            each([&](std::size_t at) { return reinterpret_cast<const float*>(data)[at]; });
            return true;
        case AV_SAMPLE_FMT_DBL:
            each([&](std::size_t at) { return reinterpret_cast<const double*>(data)[at]; });
            return true;
        default:
            return false;
    }
}

// Moves every frame the decoder has ready into `samples`; false on a decoding failure.
bool drain(AVCodecContext& codec, AVFrame& frame, std::vector<float>& samples) {
    // One packet may yield no frame or several, so frames are taken until the decoder wants input
    // (EAGAIN) or is flushed (EOF).
    while (true) {
        const int result = avcodec_receive_frame(&codec, &frame);
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return true;
        if (result < 0 || !appendFirstChannel(frame, samples)) return false;
    }
}

}  // namespace

bool decodeAudio(const std::filesystem::path& path, std::vector<float>& samples, double& rate) {
    // Only the local file: no other protocol, also not one that a playlist inside the file names.
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    AVFormatContext* opened = nullptr;
    // The explicit "file:" keeps a path with a colon in it from being read as a protocol name.
    const int openResult = avformat_open_input(&opened, ("file:" + path.string()).c_str(), nullptr, &options);
    av_dict_free(&options);
    if (openResult < 0) return false;
    std::unique_ptr<AVFormatContext, InputClose> format(opened);
    if (avformat_find_stream_info(format.get(), nullptr) < 0) return false;

    const AVCodec* decoder = nullptr;
    const int stream = av_find_best_stream(format.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    if (stream < 0) return false;
    std::unique_ptr<AVCodecContext, CodecFree> codec(avcodec_alloc_context3(decoder));
    if (!codec || avcodec_parameters_to_context(codec.get(), format->streams[stream]->codecpar) < 0 ||
        avcodec_open2(codec.get(), decoder, nullptr) < 0)
        return false;
    std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
    std::unique_ptr<AVFrame, FrameFree> frame(av_frame_alloc());
    if (!packet || !frame) return false;

    // Up to here a failure leaves `samples` and `rate` untouched; after it, a false return may
    // leave part of the audio behind.
    samples.clear();
    rate = codec->sample_rate;
    int result = 0;
    while ((result = av_read_frame(format.get(), packet.get())) >= 0) {
        const bool ours = packet->stream_index == stream;
        const bool decoded =
            !ours || (avcodec_send_packet(codec.get(), packet.get()) >= 0 && drain(*codec, *frame, samples));
        // The packet's reference is dropped before the early return and before the next read
        // reuses it.
        av_packet_unref(packet.get());
        if (!decoded) return false;
    }
    // Only the end of the file counts as success, not another read error. The null packet then
    // makes the decoder release frames it still holds back.
    return result == AVERROR_EOF && avcodec_send_packet(codec.get(), nullptr) >= 0 && drain(*codec, *frame, samples);
}

}  // namespace tolvex
