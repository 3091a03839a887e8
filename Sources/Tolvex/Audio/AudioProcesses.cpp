/*
 * Folds the sound server's streams into one entry per process and turns such entries into a line
 * of text. Each call of active makes its own connection, so nothing is shared between calls.
 */
#include "Audio/AudioProcesses.hpp"

#include <algorithm>
#include <chrono>

#include "Platform/ProcessTable.hpp"
#include "Platform/PulseConnection.hpp"
#include "Platform/PulseStreams.hpp"

namespace tolvex::AudioProcesses {

namespace {

constexpr auto serverLimit = std::chrono::seconds(5);

}  // namespace

std::vector<Entry> active() {
    platform::PulseConnection connection;
    if (connection.connect(serverLimit) != 0) return {};
    const auto streams = platform::PulseStreams::list(connection, serverLimit);
    if (!streams) return {};
    std::vector<Entry> entries;
    for (const auto& stream : *streams) {
        if (!stream.processId) continue;
        auto entry = std::ranges::find(entries, *stream.processId, &Entry::pid);
        if (entry == entries.end()) {
            // Only the first stream of a process sets the id; later ones just add their direction,
            // so an id that starts empty stays empty.
            entries.push_back({*stream.processId, stream.applicationId.empty() ? stream.binary : stream.applicationId});
            // The push may reallocate the vector and invalidates the end iterator that the search
            // returned, so the entry is looked up anew.
            entry = entries.end() - 1;
        }
        (stream.output ? entry->output : entry->input) = true;
    }
    return entries;
}

std::string describe(const std::vector<Entry>& entries) {
    std::string text;
    for (const auto& entry : entries) {
        if (!text.empty()) text += ", ";
        text += entry.bundleID.empty() ? platform::ProcessTable::commandName(entry.pid) : entry.bundleID;
        text += " (pid " + std::to_string(entry.pid) + ", ";
        if (entry.output) text += "out";
        if (entry.output && entry.input) text += "+";
        if (entry.input) text += "in";
        text += ")";
    }
    return text;
}

}  // namespace tolvex::AudioProcesses
