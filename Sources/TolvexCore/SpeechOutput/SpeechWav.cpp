#include "SpeechOutput/SpeechWav.hpp"

#include <climits>
#include <cmath>
#include <cstdint>
#include <exception>
#include <memory>
#include <system_error>
#include <utility>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include "Data/AtomicFile.hpp"
#include "Data/Wav.hpp"
#include "Platform/FFmpegHandles.hpp"
#include "SpeechOutput/SpeechPCM.hpp"

namespace tolvex::SpeechWav {

namespace {

using namespace platform;

// Appends the first channel of a decoded frame as floats; false for a sample format that is not plain PCM.
bool appendFirstChannel(const AVFrame& frame, std::vector<float>& samples) {
    const auto format = static_cast<AVSampleFormat>(frame.format);
    const std::size_t stride =
        av_sample_fmt_is_planar(format) ? 1 : static_cast<std::size_t>(frame.ch_layout.nb_channels);
    const std::uint8_t* data = frame.extended_data[0];
    const auto count = static_cast<std::size_t>(frame.nb_samples);
    auto each = [&](auto read) {
        for (std::size_t i = 0; i < count; ++i) samples.push_back(static_cast<float>(read(i * stride)));
    };
    switch (av_get_packed_sample_fmt(format)) {
        case AV_SAMPLE_FMT_U8: each([&](std::size_t at) { return (data[at] - 128) / 128.0; }); return true;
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
        default: return false;
    }
}

// Moves every frame the decoder has ready into `samples`; false on a decoding failure.
bool drain(AVCodecContext& codec, AVFrame& frame, std::vector<float>& samples) {
    while (true) {
        const int result = avcodec_receive_frame(&codec, &frame);
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return true;
        if (result < 0 || !appendFirstChannel(frame, samples)) return false;
    }
}

// A rate as the resampler takes it: whole hertz, at least 1.
std::optional<int> wholeRate(double rate) {
    if (!(rate >= 1 && rate <= INT_MAX)) return std::nullopt;
    return static_cast<int>(std::lround(rate));
}

}  // namespace

std::string data(std::span<const float> samples, double sampleRate) {
    const auto rateField = static_cast<std::uint32_t>(sampleRate);
    const auto dataSize = static_cast<std::uint32_t>(samples.size() * 4);
    std::string out;
    out.reserve(44 + dataSize);
    wav::appendMonoHeader(out, wav::ieeeFloat, rateField, 32, dataSize);
    out += SpeechPCM::bytes(samples);
    return out;
}

bool write(std::span<const float> samples, const std::filesystem::path& path) {
    if (samples.empty()) return false;
    try {
        writeFileAtomically(path, data(samples, rate));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

std::optional<FileAudio> read(const std::filesystem::path& path) {
    // Only the local file: no other protocol, also not one that a playlist inside the file names.
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    AVFormatContext* opened = nullptr;
    const int openResult = avformat_open_input(&opened, ("file:" + path.string()).c_str(), nullptr, &options);
    av_dict_free(&options);
    if (openResult < 0) return std::nullopt;
    std::unique_ptr<AVFormatContext, InputClose> format(opened);
    if (avformat_find_stream_info(format.get(), nullptr) < 0) return std::nullopt;

    const AVCodec* decoder = nullptr;
    const int stream = av_find_best_stream(format.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    if (stream < 0) return std::nullopt;
    std::unique_ptr<AVCodecContext, CodecFree> codec(avcodec_alloc_context3(decoder));
    if (!codec || avcodec_parameters_to_context(codec.get(), format->streams[stream]->codecpar) < 0 ||
        avcodec_open2(codec.get(), decoder, nullptr) < 0)
        return std::nullopt;
    std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
    std::unique_ptr<AVFrame, FrameFree> frame(av_frame_alloc());
    if (!packet || !frame) return std::nullopt;

    FileAudio audio{{}, static_cast<double>(codec->sample_rate)};
    int result = 0;
    while ((result = av_read_frame(format.get(), packet.get())) >= 0) {
        const bool ours = packet->stream_index == stream;
        const bool decoded =
            !ours || (avcodec_send_packet(codec.get(), packet.get()) >= 0 && drain(*codec, *frame, audio.samples));
        av_packet_unref(packet.get());
        if (!decoded) return std::nullopt;
    }
    if (result != AVERROR_EOF || avcodec_send_packet(codec.get(), nullptr) < 0 || !drain(*codec, *frame, audio.samples))
        return std::nullopt;
    return audio;
}

double durationMs(std::span<const float> samples) { return static_cast<double>(samples.size()) / rate * 1000; }

double durationMs(const std::filesystem::path& path) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error) return 0;
    const double dataBytes = size > 44 ? static_cast<double>(size - 44) : 0;
    return dataBytes * 0.25 / rate * 1000;
}

std::vector<float> resample(std::vector<float> samples, double from, double to) {
    if (from == to || samples.empty()) return samples;
    const auto inRate = wholeRate(from), outRate = wholeRate(to);
    const double capacity = std::floor(to * static_cast<double>(samples.size()) / from) + 1024;
    if (!inRate || !outRate || samples.size() > INT_MAX || capacity > INT_MAX) return samples;

    SwrContext* context = nullptr;
    AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
    const int made = swr_alloc_set_opts2(&context, &mono, AV_SAMPLE_FMT_FLT, *outRate, &mono, AV_SAMPLE_FMT_FLT,
                                         *inRate, 0, nullptr);
    if (made < 0) return samples;
    std::unique_ptr<SwrContext, ResamplerFree> resampler(context);
    // The SoX resampler at the largest precision the converter offers.
    if (av_opt_set_int(resampler.get(), "resampler", SWR_ENGINE_SOXR, 0) < 0 ||
        av_opt_set_double(resampler.get(), "precision", 33, 0) < 0 || swr_init(resampler.get()) < 0)
        return samples;

    std::vector<float> output(static_cast<std::size_t>(capacity));
    const auto* input = reinterpret_cast<const std::uint8_t*>(samples.data());
    int produced = 0;
    for (bool flushing = false;; flushing = true) {
        auto* out = reinterpret_cast<std::uint8_t*>(output.data() + produced);
        const int count = swr_convert(resampler.get(), &out, static_cast<int>(output.size()) - produced,
                                      flushing ? nullptr : &input, flushing ? 0 : static_cast<int>(samples.size()));
        if (count < 0) return samples;
        produced += count;
        if (flushing && count == 0) break;
    }
    output.resize(static_cast<std::size_t>(produced));
    return output;
}

std::vector<float> resample(std::vector<float> samples, double from) {
    return resample(std::move(samples), from, rate);
}

}  // namespace tolvex::SpeechWav
