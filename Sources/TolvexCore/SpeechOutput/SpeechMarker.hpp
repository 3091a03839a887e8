#pragma once

#include <stop_token>
#include <vector>

namespace tolvex {

// Embeds the system's audio watermark into speech before it is played. The local speech server's client is the
// one in use; speech made elsewhere (the cloud voice) passes through it too.
class SpeechMarker {
public:
    virtual ~SpeechMarker() = default;

    // 48 kHz mono samples → the same audio, same length, with the watermark embedded. May throw; `stop` cancels.
    virtual std::vector<float> mark(std::vector<float> samples, std::stop_token stop) = 0;
};

}  // namespace tolvex
