// audio_decoder --info <file>...
// audio_decoder --decode <file> [<start frame> <frame count>]
//
// Reads recordings with FFmpeg for the app's recording player, which does not decode them itself.
//
// --info prints one line per file, in argument order: {"frames":<n>,"rate":<hz>}, the number of mono
// sample frames that --decode can return and the sample rate. A file that cannot be read gets an
// empty line, so that line i always belongs to file i, and a message on standard error.
//
// --decode prints a header line of the same form for the decoded range, then its samples as raw
// little-endian 32-bit floats, one per frame (channels are mixed down to mono), at the header's
// rate. Without start and count the whole file is decoded. The samples are held in memory until
// the header, which gives their exact number, has been written.
//
// Both modes count frames the same way: the decoder drops the encoder's priming (the edit list or
// the stream's skip samples), and the stream's own duration, when the container states it, cuts the
// padding of the last packet. The frame count that --info prints is therefore exactly what --decode
// returns, and equals what a writer put into the file.
//
// Only local regular files are read, and only as MP4 (m4a): FFmpeg would otherwise take a path as a URL of any
// protocol it knows (the network, concat:, playlists) and wait forever on a FIFO, a device or a silent server.
// Such a path is unreadable like a missing file.
//
// Exit codes: 0 done (--info also when some files could not be read); 1 --decode could not read
// the file; 2 bad arguments.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include "Platform/FFmpegHandles.hpp"

namespace {

using namespace tolvex::platform;

static_assert(std::endian::native == std::endian::little, "samples are written in the host's byte order");

constexpr int exitUnreadable = 1;
constexpr int exitUsage = 2;

void check(int code, const std::string& what) {
    if (code < 0) throw std::runtime_error(what + ": " + ffmpegReason(code));
}

// Opens `path` when it is a local regular file; FFmpeg then reads that very file through /proc/self/fd, so it
// cannot be swapped for something else in between.
int openRegularFile(const std::string& path) {
    const auto refuse = [&](const std::string& reason) {
        return std::runtime_error("cannot open " + path + ": " + reason);
    };
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) throw refuse(std::strerror(errno));
    if (!S_ISREG(info.st_mode)) throw refuse("not a regular file");
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);  // never waits, whatever it meets
    if (fd < 0) throw refuse(std::strerror(errno));
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        throw refuse("not a regular file");
    }
    return fd;
}

// Receives mono samples in order; answers false when it wants no more.
using Sink = std::function<bool(const float* samples, std::int64_t count)>;

// The first audio stream of a file, decoded to mono floats at the stream's own rate.
class MonoDecoder {
public:
    explicit MonoDecoder(const std::string& path) {
        const int fd = openRegularFile(path);
        AVDictionary* options = nullptr;
        av_dict_set(&options, "protocol_whitelist", "file", 0);
        AVFormatContext* opened = nullptr;
        const int result = avformat_open_input(&opened, ("file:/proc/self/fd/" + std::to_string(fd)).c_str(),
                                               av_find_input_format("mp4"), &options);
        av_dict_free(&options);
        close(fd);
        check(result, "cannot open " + path);
        input_.reset(opened);
        check(avformat_find_stream_info(input_.get(), nullptr), "cannot read " + path);
        const AVCodec* codec = nullptr;
        stream_ = av_find_best_stream(input_.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
        check(stream_, "no audio in " + path);
        codec_.reset(avcodec_alloc_context3(codec));
        if (!codec_) throw std::runtime_error("out of memory");
        check(avcodec_parameters_to_context(codec_.get(), input_->streams[stream_]->codecpar), "cannot decode " + path);
        check(avcodec_open2(codec_.get(), codec, nullptr), "cannot decode " + path);
        frame_.reset(av_frame_alloc());
        packet_.reset(av_packet_alloc());
        if (!frame_ || !packet_) throw std::runtime_error("out of memory");
        path_ = path;
    }

    // The sample rate of the decoded audio (the stream header's until a frame has been decoded).
    int rate() const { return rate_ > 0 ? rate_ : codec_->sample_rate; }

    // Decodes from the start and hands every sample to `sink`, up to the stream's stated length.
    // Answers the number of samples handed over.
    std::int64_t run(const Sink& sink) {
        std::int64_t delivered = 0;
        bool wanted = true;
        auto deliver = [&](const float* samples, std::int64_t count) {
            if (const auto limit = statedFrames()) count = std::min(count, *limit - delivered);
            if (count <= 0) return false;
            delivered += count;
            return sink(samples, count);
        };
        while (wanted) {
            const int read = av_read_frame(input_.get(), packet_.get());
            if (read == AVERROR_EOF) break;
            check(read, "cannot read " + path_);
            const bool ours = packet_->stream_index == stream_;
            // A damaged packet is skipped alike in every mode, so counts stay the same.
            const int sent = ours ? avcodec_send_packet(codec_.get(), packet_.get()) : 0;
            av_packet_unref(packet_.get());
            if (sent < 0 && sent != AVERROR_INVALIDDATA) check(sent, "cannot decode " + path_);
            if (ours) wanted = drain(deliver);
        }
        if (wanted) {
            check(avcodec_send_packet(codec_.get(), nullptr), "cannot decode " + path_);
            wanted = drain(deliver);
        }
        if (wanted && resampler_) flushResampler(deliver);
        return delivered;
    }

private:
    // The stream's duration in samples when the container states it (an MP4 edit list does).
    std::optional<std::int64_t> statedFrames() const {
        const AVStream* stream = input_->streams[stream_];
        if (input_->duration_estimation_method != AVFMT_DURATION_FROM_STREAM || stream->duration == AV_NOPTS_VALUE ||
            stream->duration < 0 || rate_ <= 0) {
            return std::nullopt;
        }
        return av_rescale_q(stream->duration, stream->time_base, AVRational{1, rate_});
    }

    template <typename Deliver>
    bool drain(Deliver& deliver) {
        for (;;) {
            const int received = avcodec_receive_frame(codec_.get(), frame_.get());
            if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return true;
            check(received, "cannot decode " + path_);
            const bool more = convert(deliver);
            av_frame_unref(frame_.get());
            if (!more) return false;
        }
    }

    template <typename Deliver>
    bool convert(Deliver& deliver) {
        if (!resampler_) startResampler();
        const int room = swr_get_out_samples(resampler_.get(), frame_->nb_samples);
        check(room, "cannot convert " + path_);
        buffer_.resize(static_cast<std::size_t>(room));
        auto* out = reinterpret_cast<uint8_t*>(buffer_.data());
        const int count = swr_convert(resampler_.get(), &out, room, const_cast<const uint8_t**>(frame_->extended_data),
                                      frame_->nb_samples);
        check(count, "cannot convert " + path_);
        return count == 0 || deliver(buffer_.data(), count);
    }

    template <typename Deliver>
    void flushResampler(Deliver& deliver) {
        buffer_.resize(4096);
        auto* out = reinterpret_cast<uint8_t*>(buffer_.data());
        const int count = swr_convert(resampler_.get(), &out, static_cast<int>(buffer_.size()), nullptr, 0);
        if (count > 0) deliver(buffer_.data(), count);
    }

    // From the first frame's layout, format and rate (which may differ from the stream's header) to
    // mono floats at the same rate.
    void startResampler() {
        AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
        SwrContext* made = nullptr;
        check(swr_alloc_set_opts2(&made, &mono, AV_SAMPLE_FMT_FLT, frame_->sample_rate, &frame_->ch_layout,
                                  static_cast<AVSampleFormat>(frame_->format), frame_->sample_rate, 0, nullptr),
              "cannot convert " + path_);
        resampler_.reset(made);
        check(swr_init(resampler_.get()), "cannot convert " + path_);
        rate_ = frame_->sample_rate;
    }

    std::string path_;
    std::unique_ptr<AVFormatContext, InputClose> input_;
    int stream_ = -1;
    std::unique_ptr<AVCodecContext, CodecFree> codec_;
    std::unique_ptr<AVFrame, FrameFree> frame_;
    std::unique_ptr<AVPacket, PacketFree> packet_;
    std::unique_ptr<SwrContext, ResamplerFree> resampler_;
    std::vector<float> buffer_;
    int rate_ = 0;
};

std::string header(std::int64_t frames, int rate) {
    return "{\"frames\":" + std::to_string(frames) + ",\"rate\":" + std::to_string(rate) + "}\n";
}

bool writeOut(const void* data, std::size_t size) { return std::fwrite(data, 1, size, stdout) == size; }

int info(const std::vector<std::string>& files) {
    for (const std::string& file : files) {
        std::string line = "\n";
        try {
            MonoDecoder decoder(file);
            const std::int64_t frames = decoder.run([](const float*, std::int64_t) { return true; });
            line = header(frames, decoder.rate());
        } catch (const std::exception& error) {
            std::fprintf(stderr, "audio_decoder: %s\n", error.what());
        }
        if (!writeOut(line.data(), line.size())) return exitUnreadable;
    }
    return std::fflush(stdout) == 0 ? 0 : exitUnreadable;
}

int decode(const std::string& file, std::int64_t start, std::int64_t count) {
    std::vector<float> samples;
    int rate = 0;
    try {
        MonoDecoder decoder(file);
        std::int64_t position = 0;  // of the next sample handed over
        decoder.run([&](const float* block, std::int64_t size) {
            const std::int64_t from = std::max<std::int64_t>(start - position, 0);
            const std::int64_t to = std::min<std::int64_t>(size, start + count - position);
            if (from < to) samples.insert(samples.end(), block + from, block + to);
            position += size;
            return position < start + count;
        });
        rate = decoder.rate();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "audio_decoder: %s\n", error.what());
        return exitUnreadable;
    }
    const std::string line = header(static_cast<std::int64_t>(samples.size()), rate);
    const bool written = writeOut(line.data(), line.size()) && writeOut(samples.data(), samples.size() * sizeof(float));
    return written && std::fflush(stdout) == 0 ? 0 : exitUnreadable;
}

// A non-negative decimal integer, nothing else.
std::optional<std::int64_t> frameNumber(std::string_view text) {
    if (text.empty() || text.size() > 18) return std::nullopt;
    std::int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

int usage() {
    std::fputs(
        "usage: audio_decoder --info <file>...\n"
        "       audio_decoder --decode <file> [<start frame> <frame count>]\n",
        stderr);
    return exitUsage;
}

}  // namespace

int main(int argc, char** argv) {
    av_log_set_level(AV_LOG_ERROR);
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() >= 2 && args[0] == "--info") return info({args.begin() + 1, args.end()});
    if (args.size() == 2 && args[0] == "--decode") {
        return decode(args[1], 0, std::numeric_limits<std::int64_t>::max());
    }
    if (args.size() == 4 && args[0] == "--decode") {
        const auto start = frameNumber(args[2]);
        const auto count = frameNumber(args[3]);
        if (!start || !count) return usage();
        return decode(args[1], *start, *count);
    }
    return usage();
}
