#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <span>
#include <vector>

namespace tolvex::outsound {

// Mixes the captured sound of several programs, each arriving on its own schedule, into one mono stream that
// the caller takes at its own pace. A source that has nothing waiting adds silence instead of holding the
// mix back; a source that was late starts again only once it has a small reserve, so that a stream that
// delivers in bursts plays smoothly. A source whose stream is replaced (its program moved to another output)
// keeps its place and what it had waiting. Safe from any thread.
class CaptureMixer {
public:
    struct Limits {
        std::size_t reserve;   // samples a source gathers before it joins the mix, and again after running dry
        std::size_t backlog;   // more than this waiting after a mix is cut back to `reserve` (clock drift)
        std::size_t capacity;  // samples beyond this are dropped on arrival
    };

    explicit CaptureMixer(Limits limits);

    // Starts a source; nothing happens when it is already open (it is no longer closing then).
    void open(std::uint32_t source);

    // Ends a source: what it has waiting is still mixed, then it is forgotten.
    void close(std::uint32_t source);

    // Mono samples of an open source.
    void push(std::uint32_t source, std::span<const float> samples);

    // Fills `out` with the next samples of the mix (the sum of the sources).
    void mix(std::span<float> out);

    std::size_t sourceCount() const;

private:
    struct Source {
        std::deque<float> waiting;
        bool playing = false;  // has its reserve and is being mixed
        bool closing = false;
    };

    void mixSource(Source& source, std::span<float> out) const;

    const Limits limits_;
    mutable std::mutex mutex_;
    std::map<std::uint32_t, Source> sources_;
};

// Averages each frame of `channels` interleaved samples into one sample, times `gain`, appended to `out`.
void downmix(std::span<const float> interleaved, std::size_t channels, float gain, std::vector<float>& out);

}  // namespace tolvex::outsound
