/*
 * Mirrors the server's stream list in a map keyed by stream index. Both the full listing and
 * single queries end in store(), which updates the map and then tells the listener, while remove()
 * takes entries out. Answers arrive through static callbacks that get this object as a plain
 * pointer, so it must outlive its pending queries.
 */
#include "outsound/SinkInputs.hpp"

#include "Platform/PulseStreams.hpp"

namespace tolvex::outsound {

namespace {

SinkInput sinkInputOf(const pa_sink_input_info& info) {
    const char* program = pa_proplist_gets(info.proplist, PA_PROP_APPLICATION_NAME);
    const char* restoreId = pa_proplist_gets(info.proplist, "module-stream-restore.id");
    return SinkInput{info.index,
                     info.sink,
                     program ? program : (info.name ? info.name : ""),
                     platform::PulseStreams::processIdOf(info.proplist),
                     info.volume,
                     restoreId ? restoreId : ""};
}

}  // namespace

SinkInputs::SinkInputs(platform::PulseConnection& connection, Listener listener)
    : connection_(connection), listener_(std::move(listener)) {}

bool SinkInputs::load(platform::PulseConnection::Duration limit) {
    // Cleared first so that an earlier listing cannot count for this one. Only the end marker sets
    // it again, so a listing that ends in an error (negative eol) makes load() return false.
    listed_ = false;
    auto* operation = pa_context_get_sink_input_info_list(connection_.context(), onList, this);
    return connection_.complete(operation, limit) && listed_;
}

void SinkInputs::refresh(std::uint32_t index) {
    if (auto* operation = pa_context_get_sink_input_info(connection_.context(), index, onInfo, this)) {
        // This gives up only the caller's reference; the query goes on and onInfo receives the
        // answer later.
        pa_operation_unref(operation);
    }
}

void SinkInputs::remove(std::uint32_t index) {
    // The listener hears of an ending only for a stream it was told about, and a repeated removal
    // does nothing.
    if (inputs_.erase(index) > 0) listener_.gone(index);
}

std::vector<SinkInput> SinkInputs::all() const {
    std::vector<SinkInput> result;
    for (const auto& [index, input] : inputs_) result.push_back(input);
    return result;
}

const SinkInput* SinkInputs::find(std::uint32_t index) const {
    const auto found = inputs_.find(index);
    return found == inputs_.end() ? nullptr : &found->second;
}

void SinkInputs::onList(pa_context*, const pa_sink_input_info* info, int eol, void* self) {
    auto& inputs = *static_cast<SinkInputs*>(self);
    if (info) inputs.store(*info);
    if (eol > 0) inputs.listed_ = true;
}

// A stream that no longer exists answers with an error; its removal event follows, so it is left to that.
void SinkInputs::onInfo(pa_context*, const pa_sink_input_info* info, int, void* self) {
    if (info) static_cast<SinkInputs*>(self)->store(*info);
}

void SinkInputs::store(const pa_sink_input_info& info) {
    const auto input = sinkInputOf(info);
    // Stored before the listener is called, so that find() from within it already sees the new
    // state.
    inputs_[input.index] = input;
    listener_.seen(input);
}

}  // namespace tolvex::outsound
