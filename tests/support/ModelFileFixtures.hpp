#pragma once

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "ModelFiles/DeviceSpeed.hpp"
#include "ModelFiles/FileDownload.hpp"
#include "Settings/SharedData.hpp"
#include "support/TestPaths.hpp"

namespace tolvex::test {

// `count` bytes that differ with `seed`.
inline std::string bytesOf(std::size_t count, char seed) {
    std::string bytes(count, '\0');
    for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<char>(seed + i % 23);
    return bytes;
}

// Writes `bytes` to `file`, creating its folders.
inline void writeFile(const std::filesystem::path& file, const std::string& bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

inline std::string digestOf(const std::string& bytes) {
    TempDir dir;
    writeFile(dir / "file", bytes);
    return sha256(dir / "file");
}

// Shared data with `root` as its top-level object.
inline SharedData sharedDataWith(const nlohmann::json& root) {
    TempDir dir;
    writeFile(dir / "shared.json", root.dump());
    return SharedData(dir / "shared.json");
}

// A measurement of `model`'s speed on `device`, with no date, version or runs.
inline DeviceSpeed speedOf(ModelEngine engine, const std::string& model, EngineDevice device, double figure,
                           bool failed = false) {
    DeviceSpeed speed;
    speed.engine = engine;
    speed.model = model;
    speed.device = device;
    speed.figure = figure;
    speed.failed = failed;
    return speed;
}

// Every status a manager reports, from any thread.
template <class Status>
class Reports {
public:
    void add(const Status& status) {
        std::lock_guard lock(mutex_);
        all_.push_back(status);
    }
    std::vector<Status> all() const {
        std::lock_guard lock(mutex_);
        return all_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<Status> all_;
};

using Phases = std::vector<std::optional<DownloadPhase>>;

// The phase of each status, in order.
template <class Status>
Phases phasesOf(const std::vector<Status>& statuses) {
    Phases phases;
    for (const auto& status : statuses) phases.push_back(status.phase);
    return phases;
}

}  // namespace tolvex::test
