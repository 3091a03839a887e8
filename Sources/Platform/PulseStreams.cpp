#include "Platform/PulseStreams.hpp"

#include <charconv>
#include <cstring>

namespace tolvex::platform::PulseStreams {

namespace {

struct Listing {
    std::vector<Stream> streams;
    bool complete = false;
};

std::string property(const pa_proplist* properties, const char* key) {
    const char* value = pa_proplist_gets(properties, key);
    return value ? value : "";
}

void add(Listing& listing, bool output, const pa_proplist* properties) {
    listing.streams.push_back({output, processIdOf(properties), property(properties, PA_PROP_APPLICATION_ID),
                               property(properties, PA_PROP_APPLICATION_PROCESS_BINARY)});
}

void onSinkInput(pa_context*, const pa_sink_input_info* info, int eol, void* listing) {
    if (info) add(*static_cast<Listing*>(listing), true, info->proplist);
    if (eol > 0) static_cast<Listing*>(listing)->complete = true;
}

void onSourceOutput(pa_context*, const pa_source_output_info* info, int eol, void* listing) {
    if (info) add(*static_cast<Listing*>(listing), false, info->proplist);
    if (eol > 0) static_cast<Listing*>(listing)->complete = true;
}

}  // namespace

std::optional<std::vector<Stream>> list(PulseConnection& connection, PulseConnection::Duration limit) {
    Listing playing;
    Listing recording;
    PulseConnection::Lock lock(connection);
    auto* context = connection.context();
    if (!connection.complete(pa_context_get_sink_input_info_list(context, onSinkInput, &playing), limit) ||
        !playing.complete ||
        !connection.complete(pa_context_get_source_output_info_list(context, onSourceOutput, &recording), limit) ||
        !recording.complete) {
        return std::nullopt;
    }
    playing.streams.insert(playing.streams.end(), recording.streams.begin(), recording.streams.end());
    return std::move(playing.streams);
}

std::optional<pid_t> processIdOf(const pa_proplist* properties) {
    const char* text = pa_proplist_gets(properties, PA_PROP_APPLICATION_PROCESS_ID);
    if (!text) return std::nullopt;
    pid_t pid = 0;
    const char* end = text + std::strlen(text);
    const auto [last, error] = std::from_chars(text, end, pid);
    if (error != std::errc() || last != end || pid <= 0) return std::nullopt;
    return pid;
}

}  // namespace tolvex::platform::PulseStreams
