#include "outsound/Ducker.hpp"

#include <unistd.h>

#include <vector>

#include "outsound/DuckLevel.hpp"

namespace tolvex::outsound {

Ducker::Ducker(platform::PulseConnection& connection, const SinkInputs& inputs,
               std::function<bool(const SinkInput&)> isOther, std::optional<DuckRecordFiles> files, std::string server)
    : connection_(connection),
      inputs_(inputs),
      isOther_(std::move(isOther)),
      files_(std::move(files)),
      server_(std::move(server)),
      self_(::getpid()) {}

void Ducker::setFactor(std::optional<double> factor) {
    factor_ = factor;
    if (factor_) {
        for (const auto& input : inputs_.all()) {
            if (isOther_(input)) lower(input);
        }
    } else {
        loweredPrograms_.clear();
        std::vector<std::uint32_t> indices;
        for (const auto& [index, entry] : entries_) indices.push_back(index);
        for (const auto index : indices) restore(index);
    }
    save();
}

void Ducker::seen(const SinkInput& input) {
    const auto found = entries_.find(input.index);
    if (found == entries_.end()) {
        if (!factor_) return;
        lower(input);
    } else if (found->second.state == State::lowered && changedElsewhere(found->second, input)) {
        entries_.erase(found);
    } else {
        auto& entry = found->second;
        if (!entry.listedLowered && pa_cvolume_equal(&input.volume, &entry.lowered)) {
            entry.listedLowered = true;
            keepRememberedVolume(entry);
        }
        return;
    }
    save();
}

void Ducker::gone(std::uint32_t index) {
    if (entries_.erase(index) > 0) save();
}

float Ducker::gain(std::uint32_t index) const {
    const auto found = entries_.find(index);
    return found == entries_.end() ? 1.0f : found->second.gain;
}

void Ducker::restoreAll(platform::PulseConnection::Duration limit) {
    setFactor(std::nullopt);
    connection_.waitUntil([this] { return entries_.empty(); }, limit);
}

bool Ducker::restoreLeftovers(platform::PulseConnection::Duration limit) {
    if (!files_) return false;
    const auto leftovers = files_->leftovers(self_);
    if (leftovers.empty()) return false;
    bool setAny = false;
    const auto current = inputs_.all();
    const auto remembered = readRemembered(limit);
    for (const auto& [pid, record] : leftovers) {
        bool restored = remembered.has_value();
        for (const auto& [index, volume] : record.restorations(server_, current)) {
            auto* operation = pa_context_set_sink_input_volume(connection_.context(), index, &volume, nullptr, nullptr);
            restored = connection_.complete(operation, limit) && restored;
            setAny = true;
        }
        if (remembered) {
            for (const auto& [restoreId, volume] : record.rememberedRestorations(server_, volumesOf(*remembered))) {
                restored = writeRemembered(restoreId, remembered->at(restoreId), volume, limit) && restored;
            }
        }
        if (restored) files_->remove(pid);
    }
    return setAny;
}

// A server without the memory of program volumes answers the read with an error: there is nothing to repair.
std::optional<std::map<std::string, Ducker::RememberedEntry>> Ducker::readRemembered(
    platform::PulseConnection::Duration limit) {
    ReadingRemembered reading;
    auto* operation = pa_ext_stream_restore_read(connection_.context(), onRememberedEntry, &reading);
    if (!connection_.complete(operation, limit)) return std::nullopt;
    if (!reading.complete) return std::map<std::string, RememberedEntry>{};
    return std::move(reading.entries);
}

void Ducker::onRememberedEntry(pa_context*, const pa_ext_stream_restore_info* info, int eol, void* data) {
    auto& reading = *static_cast<ReadingRemembered*>(data);
    if (eol != 0) {
        reading.complete = eol > 0;
        return;
    }
    if (!info || !info->name) return;
    auto& entry = reading.entries[info->name];
    if (info->device) entry.device = info->device;
    entry.channelMap = info->channel_map;
    entry.volume = info->volume;
    entry.mute = info->mute;
}

std::map<std::string, pa_cvolume> Ducker::volumesOf(const std::map<std::string, RememberedEntry>& entries) {
    std::map<std::string, pa_cvolume> volumes;
    for (const auto& [name, entry] : entries) volumes[name] = entry.volume;
    return volumes;
}

// Keeps the entry's output and mute state.
bool Ducker::writeRemembered(const std::string& name, const RememberedEntry& entry, const pa_cvolume& volume,
                             platform::PulseConnection::Duration limit) {
    pa_ext_stream_restore_info info{};
    info.name = name.c_str();
    info.channel_map = entry.channelMap;
    info.volume = volume;
    info.device = entry.device ? entry.device->c_str() : nullptr;
    info.mute = entry.mute;
    return connection_.complete(
        pa_ext_stream_restore_write(connection_.context(), PA_UPDATE_REPLACE, &info, 1, 0, nullptr, nullptr), limit);
}

void Ducker::lower(const SinkInput& input) {
    const double factor = *factor_;
    const auto [found, added] = entries_.try_emplace(input.index);
    auto& entry = found->second;
    if (added) {
        entry.name = input.name;
        entry.restoreId = input.restoreId;
        entry.original = programLevel(input);
    } else if (entry.state != State::restoring && entry.factor == factor) {
        return;
    }
    entry.factor = factor;
    entry.lowered = DuckLevel::lowered(entry.original, factor);
    if (!entry.restoreId.empty()) loweredPrograms_[entry.restoreId] = {entry.original, entry.lowered};
    entry.state = State::lowering;
    entry.listedLowered = false;
    // Recorded before the server is asked: killed once the server lowered the stream, a later start still finds
    // what to give back. A record of a lowering that never happened changes nothing there.
    save();
    send(input.index, entry.lowered, false);
}

// A program's new stream that starts at the level this ducking gave its earlier stream got it from the
// server's memory, before the program's own level was written back there: its own level is the earlier one's.
pa_cvolume Ducker::programLevel(const SinkInput& input) const {
    const auto known = loweredPrograms_.find(input.restoreId);
    if (input.restoreId.empty() || known == loweredPrograms_.end() ||
        !pa_cvolume_equal(&input.volume, &known->second.lowered)) {
        return input.volume;
    }
    return known->second.original;
}

bool Ducker::changedElsewhere(const Entry& entry, const SinkInput& input) {
    return entry.listedLowered && !pa_cvolume_equal(&input.volume, &entry.lowered);
}

// A stream whose volume is no longer the one set here is left as it is.
void Ducker::restore(std::uint32_t index) {
    auto& entry = entries_.at(index);
    if (entry.state == State::restoring) return;
    if (entry.state == State::lowered) {
        const auto* input = inputs_.find(index);
        if (!input || changedElsewhere(entry, *input)) {
            entries_.erase(index);
            return;
        }
    }
    entry.state = State::restoring;
    send(index, entry.original, true);
}

void Ducker::send(std::uint32_t index, const pa_cvolume& volume, bool restoring) {
    auto& request = requests_.emplace_back(Request{this, index, volume, restoring});
    auto* operation = pa_context_set_sink_input_volume(connection_.context(), index, &volume, onDone, &request);
    if (operation) {
        pa_operation_unref(operation);
    } else {
        finish(request, false);
    }
}

void Ducker::onDone(pa_context*, int success, void* context) {
    auto& request = *static_cast<Request*>(context);
    request.owner->finish(request, success != 0);
}

// Only the answer to the latest request for a stream counts; an earlier one was overtaken.
void Ducker::finish(const Request& request, bool success) {
    const auto found = entries_.find(request.index);
    if (found != entries_.end()) {
        auto& entry = found->second;
        if (request.restoring && entry.state == State::restoring) {
            entries_.erase(found);
        } else if (!request.restoring && entry.state == State::lowering &&
                   pa_cvolume_equal(&entry.lowered, &request.volume)) {
            if (success) {
                entry.state = State::lowered;
                entry.gain = static_cast<float>(DuckLevel::compensation(entry.factor));
            } else {
                entries_.erase(found);
            }
        }
    }
    requests_.remove_if([&request](const Request& item) { return &item == &request; });
    save();
    connection_.wake();
}

void Ducker::save() const {
    if (!files_) return;
    if (entries_.empty()) {
        files_->remove(self_);
        return;
    }
    DuckRecord record{server_, {}};
    for (const auto& [index, entry] : entries_) {
        record.inputs.push_back({index, entry.name, entry.original, entry.lowered, entry.restoreId});
    }
    files_->save(self_, record);
}

// The server saves a stream's new volume as the program's before it tells its clients: once the lowering is
// listed, writing back the stream's own volume comes after that save.
void Ducker::keepRememberedVolume(const Entry& entry) {
    if (entry.restoreId.empty()) return;
    auto& request = remembering_.emplace_back(Remembered{this, entry.restoreId, entry.original});
    auto* operation = pa_ext_stream_restore_read(connection_.context(), onRemembered, &request);
    if (operation) {
        pa_operation_unref(operation);
    } else {
        remembering_.pop_back();
    }
}

// Reads the remembered entries one by one (none when the server remembers nothing); the one of the stream is
// written back with the stream's own volume, keeping its output and mute state.
void Ducker::onRemembered(pa_context* context, const pa_ext_stream_restore_info* info, int eol, void* data) {
    auto& request = *static_cast<Remembered*>(data);
    if (eol != 0) {
        request.owner->remembering_.remove_if([&request](const Remembered& item) { return &item == &request; });
        return;
    }
    if (!info || !info->name || request.restoreId != info->name ||
        info->channel_map.channels != request.volume.channels) {
        return;
    }
    pa_ext_stream_restore_info remembered = *info;
    remembered.volume = request.volume;
    if (auto* operation =
            pa_ext_stream_restore_write(context, PA_UPDATE_REPLACE, &remembered, 1, 0, nullptr, nullptr)) {
        pa_operation_unref(operation);
    }
}

}  // namespace tolvex::outsound
