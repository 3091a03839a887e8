/*
 * Answers device questions by listing the sound server's sources anew and filtering or searching
 * that list, so nothing is cached between calls. Changes instead keeps a watch open and passes its
 * events to the main queue, sharing a flag with them that silences those still queued when it is
 * destroyed.
 */
#include "Audio/AudioDevices.hpp"

#include <algorithm>
#include <chrono>

#include "Concurrency/MainQueue.hpp"
#include "Platform/PulseConnection.hpp"
#include "Platform/PulseSources.hpp"

namespace tolvex::AudioDevices {

namespace {

using platform::PulseConnection;
namespace PulseSources = platform::PulseSources;

// Given to connecting and to listing separately, so it does not bound the two together.
constexpr auto serverLimit = std::chrono::seconds(5);

std::vector<PulseSources::Source> allSources() {
    PulseConnection connection;
    // A failed connection and a failed listing both become an empty list, so callers cannot tell
    // them from a machine without sources.
    if (connection.connect(serverLimit) != 0) return {};
    return PulseSources::list(connection, serverLimit).value_or(std::vector<PulseSources::Source>());
}

}  // namespace

std::vector<Input> inputs() {
    std::vector<Input> result;
    for (auto& source : allSources()) {
        // Sources of this system's own making are no microphones.
        if (source.monitor || source.name.empty() || source.description.empty() ||
            source.description.starts_with("Tolvex")) {
            continue;
        }
        result.push_back({std::move(source.name), std::move(source.description)});
    }
    return result;
}

std::optional<std::uint32_t> id(const std::string& uid) {
    const auto sources = allSources();
    const auto found = std::ranges::find(sources, uid, &PulseSources::Source::name);
    if (found == sources.end()) return std::nullopt;
    return found->index;
}

Changes::Changes(std::function<void()> changed)
    : watch_(std::make_unique<PulseSources::Watch>(
          [dropped = dropped_, changed = std::move(changed)] {
              // The flag is captured as a shared pointer, so a queued event can still read it
              // after Changes is gone. It is checked when the event runs, not when it is posted.
              MainQueue::shared()->post([dropped, changed] {
                  if (!*dropped) changed();
              });
          },
          serverLimit)) {}

Changes::~Changes() {
    *dropped_ = true;  // events already on their way to the main thread end there
    watch_.reset();
}

std::unique_ptr<Changes> changes(std::function<void()> changed) {
    return std::make_unique<Changes>(std::move(changed));
}

}  // namespace tolvex::AudioDevices
