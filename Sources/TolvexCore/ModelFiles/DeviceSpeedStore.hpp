#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ModelFiles/DeviceSpeed.hpp"

namespace tolvex {

// The speed records, one per engine, model and device, kept in device-speed.json and watched by observers.
// The file is read once, on first use; from then on the records in memory are the truth and the file is
// rewritten in full after every change. No operation reports an error: a missing or malformed file gives an
// empty store, a malformed record is dropped alone, a failed write keeps the records in memory.
// Any thread may call any member; observers run on the changing thread, never under the store's lock.
class DeviceSpeedStore {
public:
    static constexpr std::string_view fileName = "device-speed.json";

    using Observer = std::function<void()>;
    using ObservationId = std::uint64_t;  // unique in the process

    // Without a file the store lives in memory only and never touches the disk.
    explicit DeviceSpeedStore(std::optional<std::filesystem::path> file = std::nullopt);

    DeviceSpeedStore(const DeviceSpeedStore&) = delete;
    DeviceSpeedStore& operator=(const DeviceSpeedStore&) = delete;

    // The records, oldest first.
    std::vector<DeviceSpeed> all();

    // The last record of that engine, model and device, failed or not.
    std::optional<DeviceSpeed> of(ModelEngine engine, std::string_view model, EngineDevice device);

    // Whether the engine and model have any record on any device, failed ones included.
    bool measured(ModelEngine engine, std::string_view model);

    // Replaces the records of the same engine, model and device with `speed`, saves and tells the observers.
    void record(const DeviceSpeed& speed);

    // Removes the engine and model's records on all devices; saves and tells the observers only when there were.
    void forget(ModelEngine engine, std::string_view model);

    // Keeps `observer` until stopObserving() with the answered id; an unknown id is ignored.
    ObservationId observe(Observer observer);
    void stopObserving(ObservationId id);

private:
    void loadLocked();
    void saveLocked() const;
    std::vector<Observer> observersLocked() const;
    static void notify(const std::vector<Observer>& observers);

    const std::optional<std::filesystem::path> file_;
    std::mutex mutex_;
    std::vector<DeviceSpeed> speeds_;
    bool loaded_ = false;
    std::map<ObservationId, Observer> observers_;
};

}  // namespace tolvex
