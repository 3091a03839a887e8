/*
 * Keeps speed records in memory, backed by an optional JSON file, and tells observers when they
 * change. The file is read on first use, and the changing methods then work in a fixed order:
 * load, alter, save and copy the observers under mutex_, then call them after it is released.
 * Methods ending in Locked expect the caller to hold mutex_. Trouble reading or writing the file
 * is swallowed, so the store goes on working from memory.
 */
#include "ModelFiles/DeviceSpeedStore.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <nlohmann/json.hpp>
#include <system_error>
#include <utility>

#include "Files/AtomicFile.hpp"
#include "Files/FileBytes.hpp"

namespace tolvex {

namespace {

using nlohmann::json;

// Shared by the stores of the process, so an id from one store does not match an observer of
// another.
std::atomic<DeviceSpeedStore::ObservationId> nextObservationId{1};

// What a file may hold: a failed measurement, or a positive finite figure; always a model.
bool worthKeeping(const DeviceSpeed& speed) {
    return (speed.failed || (std::isfinite(speed.figure) && speed.figure > 0)) && !speed.model.empty();
}

std::vector<DeviceSpeed> decodedSpeeds(const std::string& bytes) {
    // The false argument makes bad JSON return a discarded value instead of throwing.
    json root = json::parse(bytes, nullptr, false);
    if (root.is_discarded() || !root.is_object()) return {};
    auto list = root.find("speeds");
    if (list == root.end() || !list->is_array()) return {};
    std::vector<DeviceSpeed> speeds;
    for (const auto& element : *list) {
        if (!element.is_object()) continue;
        try {
            auto speed = element.get<DeviceSpeed>();
            if (worthKeeping(speed)) speeds.push_back(std::move(speed));
        } catch (const json::exception&) {
            // A bad record costs only itself.
        }
    }
    return speeds;
}

}  // namespace

DeviceSpeedStore::DeviceSpeedStore(std::optional<std::filesystem::path> file) : file_(std::move(file)) {}

std::vector<DeviceSpeed> DeviceSpeedStore::all() {
    std::lock_guard lock(mutex_);
    loadLocked();
    return speeds_;
}

std::optional<DeviceSpeed> DeviceSpeedStore::of(ModelEngine engine, std::string_view model, EngineDevice device) {
    std::lock_guard lock(mutex_);
    loadLocked();
    // Searches from the end, so the later of two records for the same target wins; a file may hold
    // such duplicates, since loading does not merge them.
    auto found = std::find_if(speeds_.rbegin(), speeds_.rend(), [&](const DeviceSpeed& speed) {
        return speed.engine == engine && speed.model == model && speed.device == device;
    });
    if (found == speeds_.rend()) return std::nullopt;
    return *found;
}

bool DeviceSpeedStore::measured(ModelEngine engine, std::string_view model) {
    std::lock_guard lock(mutex_);
    loadLocked();
    return std::any_of(speeds_.begin(), speeds_.end(),
                       [&](const DeviceSpeed& speed) { return speed.engine == engine && speed.model == model; });
}

void DeviceSpeedStore::record(const DeviceSpeed& speed) {
    std::vector<Observer> observers;
    {
        std::lock_guard lock(mutex_);
        // Loading must come before the change; otherwise saving would overwrite the file's records
        // with this one alone.
        loadLocked();
        std::erase_if(speeds_, [&](const DeviceSpeed& old) {
            return old.engine == speed.engine && old.model == speed.model && old.device == speed.device;
        });
        speeds_.push_back(speed);
        saveLocked();
        // Copied under the lock and called after it, so an observer can call back into the store.
        // One removed in between is still called this time.
        observers = observersLocked();
    }
    notify(observers);
}

void DeviceSpeedStore::forget(ModelEngine engine, std::string_view model) {
    std::vector<Observer> observers;
    {
        std::lock_guard lock(mutex_);
        loadLocked();
        auto removed = std::erase_if(
            speeds_, [&](const DeviceSpeed& speed) { return speed.engine == engine && speed.model == model; });
        // Forgetting an unknown model writes nothing and notifies no one.
        if (removed == 0) return;
        saveLocked();
        observers = observersLocked();
    }
    notify(observers);
}

DeviceSpeedStore::ObservationId DeviceSpeedStore::observe(Observer observer) {
    auto id = nextObservationId.fetch_add(1);
    std::lock_guard lock(mutex_);
    observers_.emplace(id, std::move(observer));
    return id;
}

void DeviceSpeedStore::stopObserving(ObservationId id) {
    std::lock_guard lock(mutex_);
    observers_.erase(id);
}

void DeviceSpeedStore::loadLocked() {
    if (loaded_) return;
    loaded_ = true;  // first, so that a failed read is not retried
    if (!file_) return;
    try {
        speeds_ = decodedSpeeds(readFileBytes(*file_));
    } catch (const std::system_error&) {
        // Missing or unreadable: no records.
    }
}

void DeviceSpeedStore::saveLocked() const {
    if (!file_) return;
    std::string bytes;
    try {
        // nlohmann's objects keep their keys sorted, as the file wants them.
        bytes = json{{"speeds", speeds_}}.dump(2);
    } catch (const json::exception&) {
        // Nothing has been written yet, so the file keeps its earlier records.
        return;  // a text that is not UTF-8
    }
    std::error_code ignored;
    // A folder that cannot be made shows up as a failed write just below, so the error itself is
    // not looked at.
    std::filesystem::create_directories(file_->parent_path(), ignored);
    try {
        writeFileAtomically(*file_, bytes, 0600);
    } catch (const std::exception&) {
        // The records stay in memory; the next change writes them all again.
    }
}

std::vector<DeviceSpeedStore::Observer> DeviceSpeedStore::observersLocked() const {
    std::vector<Observer> copies;
    for (const auto& [id, observer] : observers_) copies.push_back(observer);
    return copies;
}

void DeviceSpeedStore::notify(const std::vector<Observer>& observers) {
    // Runs in the thread that made the change; an exception from an observer reaches the caller of
    // record or forget and skips the remaining observers.
    for (const auto& observer : observers) observer();
}

}  // namespace tolvex
