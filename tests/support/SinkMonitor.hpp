#pragma once

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/ChildProcess.hpp"
#include "support/ProcessWatch.hpp"
#include "support/TestPaths.hpp"

namespace tolvex::test {

// What the private sound server's sink "one" plays, recorded from its monitor by parec at 16 kHz into a file, from
// start() until the monitor goes.
class SinkMonitor {
public:
    explicit SinkMonitor(std::filesystem::path file) : file_(std::move(file)) {}

    // Starts recording; answers whether the first tenth of a second came.
    bool start() {
        parec_ = std::make_unique<ChildProcess>(
            "sh", std::vector<std::string>{"-c",
                                           "exec parec --device=one.monitor --format=float32le --rate=16000 "
                                           "--channels=1 --latency-msec=20 > \"$0\"",
                                           file_.string()});
        return waitFor([&] { return readFile(file_).size() > 3200; });
    }

    std::vector<float> samples() const {
        const std::string bytes = readFile(file_);
        std::vector<float> samples(bytes.size() / sizeof(float));
        std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
        return samples;
    }

private:
    std::filesystem::path file_;
    std::unique_ptr<ChildProcess> parec_;
};

}  // namespace tolvex::test
