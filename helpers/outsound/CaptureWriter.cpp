#include "outsound/CaptureWriter.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace tolvex::outsound {

CaptureWriter::CaptureWriter(CaptureMixer& mixer, double captureRate, int fd, Instant start)
    : mixer_(mixer), captureRate_(captureRate), fd_(fd), start_(start), resampler_(captureRate) {
    chunk_.reserve(chunkSize);
}

void CaptureWriter::tick(Instant now) {
    const auto elapsed = std::chrono::duration<double>(now - start_).count();
    const auto due = static_cast<std::uint64_t>(std::max(0.0, elapsed) * captureRate_);
    if (due <= taken_) return;
    std::uint64_t count = due - taken_;
    const auto oneSecond = static_cast<std::uint64_t>(captureRate_);
    if (count > oneSecond) {
        // Count from one second ago, so that the skipped time is not owed later.
        start_ = now - std::chrono::seconds(1);
        taken_ = 0;
        count = oneSecond;
    }
    taken_ += count;
    while (count > 0) {
        const auto size = static_cast<std::size_t>(std::min<std::uint64_t>(count, chunkSize));
        chunk_.resize(size);
        mixer_.mix(chunk_);
        output_.clear();
        resampler_.process(chunk_, output_);
        writeOut(output_);
        count -= size;
    }
}

// A reader that went away is not an error: the samples are dropped and capture goes on.
void CaptureWriter::writeOut(const std::vector<float>& samples) const {
    const auto* bytes = reinterpret_cast<const char*>(samples.data());
    std::size_t left = samples.size() * sizeof(float);
    while (left > 0) {
        const ssize_t written = ::write(fd_, bytes, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            return;
        }
        bytes += written;
        left -= static_cast<std::size_t>(written);
    }
}

}  // namespace tolvex::outsound
