#pragma once

#include <gtest/gtest.h>

#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "support/ChildProcess.hpp"

namespace tolvex::test {

// A server program started on 127.0.0.1 at a free port ("--host 127.0.0.1 --port N" follow the
// given arguments), its output kept in a log file for failure messages. Stopped when destroyed.
class LocalServer {
public:
    LocalServer(const std::filesystem::path& program, std::vector<std::string> arguments,
                const std::filesystem::path& logFile);

    int port() const { return port_; }

    // A client for this server that waits up to `readTimeout` for an answer.
    httplib::Client client(std::chrono::seconds readTimeout = std::chrono::seconds(60)) const;

    // Polls GET /health until it answers 200; fails when the server exits or `limit` passes first.
    testing::AssertionResult waitUntilHealthy(std::chrono::seconds limit);

    // The end of what the server has written so far.
    std::string logTail() const;

private:
    std::filesystem::path program_;
    std::filesystem::path logFile_;
    int port_;
    ChildProcess process_;
};

}  // namespace tolvex::test
