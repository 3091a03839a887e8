#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "App/DebugEnvironment.hpp"
#include "Concurrency/Clock.hpp"
#include "InterpreterService/DemoTimeline.hpp"

namespace tolvex {

class InterpreterObserved;
class InterpreterService;
class ModelsState;
class RecordsState;

// The development run over an audio file: it drives the whole pipeline of a service from the file instead of live
// capture, and prints a plain report on standard output. Blocking, on a worker; it touches the service only in
// main-queue jobs.
class InterpreterDebugRun {
public:
    InterpreterDebugRun(InterpreterService& service, const ModelsState& models, const RecordsState& records);

    // The demo recording the run writes into, set before it starts; none outside demo runs.
    std::shared_ptr<DemoTimeline> demo;

    void run(const std::filesystem::path& file, const std::string& target, const std::string& provider,
             std::stop_token stop);
    // The pause after the run's `count`-th block: to its due time on the run's clock in real time, else 20 ms.
    static void pace(Clock& clock, std::int64_t& count, bool realtime, Clock::Instant start, std::stop_token stop);
    // Write straight into the shown sentences, for the transcript views' checks (main thread).
    static void append(InterpreterObserved& shown, const std::optional<std::string>& sentence, const std::string& draft,
                       bool done);
    static void revise(InterpreterObserved& shown, const std::string& text, bool done);

private:
    void warmUp(const std::vector<float>& samples, const std::string& target, std::stop_token stop);
    void mark(const std::string& event, std::stop_token stop);
    void drain(Clock::Instant limit, bool realtime, std::stop_token stop);
    void report(const std::string& provider, const std::string& target, Clock::Instant runStart,
                const DebugEnvironment::Values& values, std::stop_token stop);
    void stopEarly(const std::string& provider, double stopAt, bool now, std::stop_token stop);
    // Main thread: the service as it was before the run.
    static void restore(InterpreterService& service);

    InterpreterService& service_;
    const ModelsState& models_;
    const RecordsState& records_;
    Clock& clock_;
};

}  // namespace tolvex
