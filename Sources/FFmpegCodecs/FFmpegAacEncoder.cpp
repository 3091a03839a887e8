#include "FFmpegCodecs/FFmpegAacEncoder.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include "Platform/FFmpegHandles.hpp"

namespace tolvex {

namespace {

using namespace platform;

// FFmpeg reports errno values negated and its own failures as tags; the latter count as I/O errors.
std::system_error ffmpegError(int code, const std::string& what) {
    const int error = code < 0 && code > -4096 ? -code : EIO;
    return std::system_error(error, std::generic_category(), what + ": " + platform::ffmpegReason(code));
}

void check(int code, const std::string& what) {
    if (code < 0) throw ffmpegError(code, what);
}

// The muxer writes through our own descriptor, so that the file gets its mode at creation.
int writeToFd(void* opaque, uint8_t* data, int size) {
    const int fd = *static_cast<int*>(opaque);
    for (int done = 0; done < size;) {
        const ssize_t count = ::write(fd, data + done, static_cast<std::size_t>(size - done));
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return AVERROR(errno);
        done += static_cast<int>(count);
    }
    return size;
}

int64_t seekFd(void* opaque, int64_t offset, int whence) {
    const int fd = *static_cast<int*>(opaque);
    if (whence & AVSEEK_SIZE) {
        struct stat status {};
        return ::fstat(fd, &status) == 0 ? status.st_size : AVERROR(errno);
    }
    const off_t at = ::lseek(fd, offset, whence & ~AVSEEK_FORCE);
    return at < 0 ? AVERROR(errno) : at;
}

// How much of a part being written a crash of the app may cost: the live file gets a fragment this long.
constexpr int64_t fragmentMicroseconds = 1'000'000;

// One MPEG-4 audio file the muxer writes through our own descriptor, so that the file gets its mode at creation.
struct Output {
    std::string path;
    int fd = -1;
    std::unique_ptr<AVIOContext, IOFree> io;
    std::unique_ptr<AVFormatContext, FormatFree> format;

    ~Output() {
        if (fd >= 0) ::close(fd);
    }

    // Creates `file` and writes the header for the encoder's stream. `name` is the part's own name, whose
    // extension the muxer checks.
    void open(const std::string& file, const std::string& name, const AVCodecContext& codec, AVDictionary** options) {
        path = file;
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0) throw std::system_error(errno, std::generic_category(), "cannot create " + path);
        ::fchmod(fd, 0600);  // an older file of that name keeps its mode through O_TRUNC

        AVFormatContext* made = nullptr;
        check(avformat_alloc_output_context2(&made, nullptr, "ipod", nullptr), "no MPEG-4 audio muxer");
        format.reset(made);
        format->url = av_strdup(name.c_str());
        constexpr int bufferSize = 64 * 1024;
        auto* buffer = static_cast<unsigned char*>(av_malloc(bufferSize));
        if (!buffer) throw std::system_error(ENOMEM, std::generic_category(), "cannot write " + path);
        io.reset(avio_alloc_context(buffer, bufferSize, 1, &fd, nullptr, writeToFd, seekFd));
        if (!io) {
            av_free(buffer);
            throw std::system_error(ENOMEM, std::generic_category(), "cannot write " + path);
        }
        format->pb = io.get();
        format->flags |= AVFMT_FLAG_CUSTOM_IO;

        AVStream* stream = avformat_new_stream(format.get(), nullptr);
        if (!stream) throw std::system_error(ENOMEM, std::generic_category(), "cannot write " + path);
        check(avcodec_parameters_from_context(stream->codecpar, &codec), "cannot write " + path);
        stream->time_base = codec.time_base;

        // With the default movie time scale of 1,000 the edit list would round the length up to
        // whole milliseconds; at the sample rate it counts every sample.
        av_dict_set_int(options, "movie_timescale", codec.sample_rate, 0);
        const int started = avformat_write_header(format.get(), options);
        av_dict_free(options);
        check(started, "cannot write " + path);
        checkOutput();
    }

    // The write callback's failures surface in the I/O context, not in the muxer's results.
    void checkOutput() {
        if (io->error < 0) check(io->error, "cannot write " + path);
    }

    // Writes a packet timed in `timeBase`; the packet itself is left as it was.
    void write(const AVPacket& packet, AVRational timeBase) {
        std::unique_ptr<AVPacket, PacketFree> copy(av_packet_clone(&packet));
        if (!copy) throw std::system_error(ENOMEM, std::generic_category(), "cannot write " + path);
        av_packet_rescale_ts(copy.get(), timeBase, format->streams[0]->time_base);
        copy->stream_index = 0;
        check(av_interleaved_write_frame(format.get(), copy.get()), "cannot write " + path);
        checkOutput();
    }

    void finish() {
        check(av_write_trailer(format.get()), "cannot write " + path);
        avio_flush(io.get());
        checkOutput();
        // A finished file takes the place of one that is already on the disk: it has to be there first.
        if (::fsync(fd) != 0) throw std::system_error(errno, std::generic_category(), "cannot write " + path);
        const int fdToClose = std::exchange(fd, -1);
        if (::close(fdToClose) != 0 && errno != EINTR) {
            throw std::system_error(errno, std::generic_category(), "cannot write " + path);
        }
    }
};

}  // namespace

// While a part is written, its file is a fragmented MP4 whose fragments reach the disk as they are made, so that a
// crash keeps all but its last second. The packets are also kept (a part of three minutes takes about a megabyte),
// and finish() writes them once more as a plain MP4 with its index and edit list in a file beside the part, which
// then takes the part's place: a finished part is the same file as one written in a single pass.
class FFmpegAacEncoder final : public FFmpegCodecs::AacEncoder {
public:
    FFmpegAacEncoder(const std::filesystem::path& file, int sampleRate, int bitRate) : path(file.string()) {
        open(sampleRate, bitRate);
    }

    ~FFmpegAacEncoder() override {
        if (finished) return;
        try {
            finishFile();
        } catch (const std::exception&) {
            // Nothing to report to: the owner is gone.
        }
    }

    void append(std::span<const float> samples) override {
        if (finished) return;
        const std::size_t frameSize = static_cast<std::size_t>(codec->frame_size);
        std::size_t used = 0;
        if (!pending.empty()) {
            used = std::min(samples.size(), frameSize - pending.size());
            pending.insert(pending.end(), samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(used));
            if (pending.size() < frameSize) return;
            encode(pending.data(), static_cast<int>(frameSize));
            pending.clear();
        }
        for (; samples.size() - used >= frameSize; used += frameSize) {
            encode(samples.data() + used, static_cast<int>(frameSize));
        }
        pending.assign(samples.begin() + static_cast<std::ptrdiff_t>(used), samples.end());
    }

    void finish() override {
        if (!finished) finishFile();
    }

private:
    std::string path;
    Output live;
    std::unique_ptr<AVCodecContext, CodecFree> codec;
    std::unique_ptr<AVFrame, FrameFree> frame;
    std::unique_ptr<AVPacket, PacketFree> packet;
    std::vector<std::unique_ptr<AVPacket, PacketFree>> packets;  // every packet of the part, in the codec's time
    std::vector<float> pending;                                  // samples short of a whole encoder frame
    int64_t nextPts = 0;
    bool finished = false;

    void open(int sampleRate, int bitRate) {
        // The encoder's statistics and notes would go to the app's standard error.
        static std::once_flag quiet;
        std::call_once(quiet, [] { av_log_set_level(AV_LOG_ERROR); });
        const AVCodec* aac = avcodec_find_encoder(AV_CODEC_ID_AAC);
        if (!aac) throw std::system_error(ENOTSUP, std::generic_category(), "no AAC encoder");

        codec.reset(avcodec_alloc_context3(aac));
        if (!codec) throw std::system_error(ENOMEM, std::generic_category(), "cannot encode " + path);
        codec->sample_fmt = AV_SAMPLE_FMT_FLTP;
        codec->sample_rate = sampleRate;
        av_channel_layout_default(&codec->ch_layout, 1);
        codec->bit_rate = bitRate;
        codec->time_base = {1, sampleRate};
        codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;  // the MPEG-4 muxer keeps the decoder's setup in its index
        check(avcodec_open2(codec.get(), aac, nullptr), "cannot start the AAC encoder for " + path);

        AVDictionary* options = nullptr;
        av_dict_set(&options, "movflags", "empty_moov+default_base_moof", 0);
        av_dict_set_int(&options, "frag_duration", fragmentMicroseconds, 0);
        av_dict_set_int(&options, "flush_packets", 1, 0);
        live.open(path, path, *codec, &options);

        frame.reset(av_frame_alloc());
        packet.reset(av_packet_alloc());
        if (!frame || !packet) throw std::system_error(ENOMEM, std::generic_category(), "cannot encode " + path);
        frame->format = codec->sample_fmt;
        frame->sample_rate = sampleRate;
        frame->nb_samples = codec->frame_size;
        check(av_channel_layout_copy(&frame->ch_layout, &codec->ch_layout), "cannot encode " + path);
        check(av_frame_get_buffer(frame.get(), 0), "cannot encode " + path);
    }

    void drainPackets() {
        for (;;) {
            const int received = avcodec_receive_packet(codec.get(), packet.get());
            if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return;
            check(received, "cannot encode " + path);
            std::unique_ptr<AVPacket, PacketFree> kept(av_packet_alloc());
            if (!kept) throw std::system_error(ENOMEM, std::generic_category(), "cannot encode " + path);
            av_packet_move_ref(kept.get(), packet.get());
            live.write(*kept, codec->time_base);
            packets.push_back(std::move(kept));
        }
    }

    void encode(const float* samples, int count) {
        // The encoder may still hold the previous frame's buffer: copy-on-write at full size.
        frame->nb_samples = codec->frame_size;
        check(av_frame_make_writable(frame.get()), "cannot encode " + path);
        frame->nb_samples = count;
        std::memcpy(frame->data[0], samples, sizeof(float) * static_cast<std::size_t>(count));
        frame->pts = nextPts;
        nextPts += count;
        check(avcodec_send_frame(codec.get(), frame.get()), "cannot encode " + path);
        drainPackets();
    }

    // The plain file beside the part, then in its place. A failure leaves the live file, which holds every packet.
    void writePlainFile() {
        const std::string beside = path + ".finishing";
        try {
            Output plain;
            AVDictionary* options = nullptr;
            plain.open(beside, path, *codec, &options);
            for (const auto& kept : packets) plain.write(*kept, codec->time_base);
            plain.finish();
            if (::rename(beside.c_str(), path.c_str()) != 0) {
                throw std::system_error(errno, std::generic_category(), "cannot write " + path);
            }
        } catch (...) {
            ::unlink(beside.c_str());
            throw;
        }
    }

    void finishFile() {
        finished = true;
        if (!pending.empty()) encode(pending.data(), static_cast<int>(pending.size()));
        pending.clear();
        check(avcodec_send_frame(codec.get(), nullptr), "cannot encode " + path);
        drainPackets();
        live.finish();
        writePlainFile();
    }
};

bool aacSupports(int sampleRate) {
    const AVCodec* aac = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!aac || !aac->supported_samplerates) return false;
    for (const int* rate = aac->supported_samplerates; *rate != 0; ++rate) {
        if (*rate == sampleRate) return true;
    }
    return false;
}

std::unique_ptr<FFmpegCodecs::AacEncoder> openAac(const std::filesystem::path& path, int sampleRate, int bitRate) {
    if (!aacSupports(sampleRate)) {
        throw std::system_error(ENOTSUP, std::generic_category(),
                                "unsupported sample rate " + std::to_string(sampleRate) + " for AAC");
    }
    return std::make_unique<FFmpegAacEncoder>(path, sampleRate, bitRate);
}

}  // namespace tolvex
