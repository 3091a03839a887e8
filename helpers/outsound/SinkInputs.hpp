#pragma once

#include <pulse/pulseaudio.h>

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "Platform/PulseConnection.hpp"
#include "outsound/SinkInput.hpp"

namespace tolvex::outsound {

// The streams playing on the sound server, kept current from its change events. All with the mainloop lock
// held; the listener runs on the mainloop thread.
class SinkInputs {
public:
    struct Listener {
        std::function<void(const SinkInput&)> seen;  // a stream appeared or changed
        std::function<void(std::uint32_t)> gone;     // a stream ended
    };

    SinkInputs(platform::PulseConnection& connection, Listener listener);

    // Reads every stream now playing, waiting up to `limit`; false when the server did not answer.
    bool load(platform::PulseConnection::Duration limit);

    // Asks the server about one stream again (after it changed, or to learn whether it still exists).
    void refresh(std::uint32_t index);

    // The server says the stream ended.
    void remove(std::uint32_t index);

    std::vector<SinkInput> all() const;
    const SinkInput* find(std::uint32_t index) const;

private:
    static void onList(pa_context* context, const pa_sink_input_info* info, int eol, void* self);
    static void onInfo(pa_context* context, const pa_sink_input_info* info, int eol, void* self);
    void store(const pa_sink_input_info& info);

    platform::PulseConnection& connection_;
    Listener listener_;
    std::map<std::uint32_t, SinkInput> inputs_;
    bool listed_ = false;  // the answer to load() is complete
};

}  // namespace tolvex::outsound
