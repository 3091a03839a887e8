/*
 * Carries out a speed check, one target at a time: a model is opened, run cold, warmed up on the
 * GPU, timed, closed and turned into a record. DeviceDiagnostics::run sets the measuring flag and
 * hands the targets to a SpeedCheck, where measureAll calls measure and that calls timings. An
 * error from opening or running becomes a failed record in measure, while CancellationError passes
 * through to the caller. Progress counts units across the whole check, so their sum is made before
 * the first report.
 */
#include "ModelFiles/DiagnosticsRun.hpp"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <typeinfo>
#include <utility>

#include "Concurrency/Errors.hpp"
#include "ModelFiles/LocalCapacity.hpp"
#include "Text/Decimal.hpp"

namespace tolvex {

namespace {

double secondsSince(Clock::Instant start, Clock& clock) {
    return std::chrono::duration<double>(clock.now() - start).count();
}

// "tolvex::ModelError" gives "ModelError"; qualifiers inside template arguments stay.
std::string_view withoutQualifier(std::string_view name) {
    // Only a "::" outside angle brackets moves the start: "a::B<c::D>" gives "B<c::D>", because
    // the second one is met at depth 1.
    std::size_t start = 0;
    int depth = 0;
    for (std::size_t i = 0; i + 1 < name.size(); ++i) {
        if (name[i] == '<') ++depth;
        if (name[i] == '>') --depth;
        if (depth == 0 && name[i] == ':' && name[i + 1] == ':') start = i + 2;
    }
    return name.substr(start);
}

// The name of the type of the exception being handled; call only inside a catch block.
std::string currentErrorTypeName() {
    const std::type_info* type = abi::__cxa_current_exception_type();
    if (!type) return "unknown";
    int status = 0;
    // The demangler allocates its result with malloc, hence std::free as the deleter. When it
    // fails, the mangled name is used instead.
    std::unique_ptr<char, decltype(&std::free)> demangled(abi::__cxa_demangle(type->name(), nullptr, nullptr, &status),
                                                          &std::free);
    return std::string(withoutQualifier(status == 0 ? demangled.get() : type->name()));
}

// One speed check over its targets.
class SpeedCheck {
public:
    SpeedCheck(const DeviceDiagnostics::OpenRun& open, DeviceSpeedStore& store, const std::string& appVersion,
               const DeviceDiagnostics::ProgressHandler& progress, Clock& clock,
               const DeviceDiagnostics::LogHandler& log, std::stop_token stop)
        : open_(open),
          store_(store),
          appVersion_(appVersion),
          progress_(progress),
          clock_(clock),
          log_(log),
          stop_(std::move(stop)) {}

    std::vector<DeviceSpeed> measureAll(const std::vector<DiagnosticsTarget>& targets) {
        total_ = 0;
        // With targets of 4 and 5 units the total is 9, and the second target's progress starts at
        // 4.
        for (const auto& target : targets) total_ += DeviceDiagnostics::units(target);
        std::vector<DeviceSpeed> results;
        for (const auto& target : targets) {
            if (stop_.stop_requested()) throw CancellationError();
            const int before = done_;
            report(before, target);
            auto record = measure(target, before);
            // Stored before the next target begins, so a later cancellation loses only the target
            // it interrupts.
            store_.record(record);
            results.push_back(record);
            if (record.failed)
                say("diagnostics: " + target.key() + ": failed");
            else
                say("diagnostics: " + target.key() + ": " + text::shortestDecimal(record.figure) + " (load " +
                    text::shortestDecimal(record.loadSeconds) + " s, " + std::to_string(record.runs) + " runs)");
            // Set from the planned units, not from the runs made: a warm-up can take fewer or more
            // runs than planned, and a failed target may have made none. Each target thus starts
            // at its proper offset.
            done_ = before + DeviceDiagnostics::units(target);
            report(done_, target);
        }
        return results;
    }

private:
    // The target's record; a failed one when opening or a run throws. Throws only CancellationError.
    DeviceSpeed measure(const DiagnosticsTarget& target, int before) {
        // Declared outside the try so that the handlers can close the run too. It stays null when
        // opening throws, and close() then does nothing.
        std::unique_ptr<DiagnosticsRun> opened;
        try {
            auto start = clock_.now();
            opened = open_(target, stop_);
            double loadSeconds = secondsSince(start, clock_);
            auto samples = timings(*opened, target, before);
            // Must be read before close(), which leaves `opened` null.
            double scale = opened->scale();
            close(opened);
            auto median = DeviceDiagnostics::median(samples);
            return speed(target, scale * median, false, loadSeconds, int(samples.size()));
        } catch (const CancellationError&) {
            close(opened);
            throw;
        } catch (...) {
            close(opened);
            // A stop can surface as some other error from the engine; it still counts as a
            // cancellation, so no failed record is stored for a model that was merely interrupted.
            if (stop_.stop_requested()) throw CancellationError();
            say("diagnostics: " + target.key() + " failed: " + currentErrorTypeName());
            return speed(target, 0, true, 0, 0);
        }
    }

    // The cold run, the warm-up runs on the GPU and the timed runs; answers the timed runs' durations. Each
    // duration includes the progress report after its run.
    std::vector<double> timings(DiagnosticsRun& run, const DiagnosticsTarget& target, int before) {
        const int units = DeviceDiagnostics::units(target);
        int finished = 0;
        auto runOnce = [&] {
            run.run(finished, stop_);
            ++finished;
            // Capped at the target's units, so extra runs never push progress into the next
            // target's share.
            report(before + std::min(units, finished), target);
        };
        // The cold run is never a sample; on the GPU its duration is the first value the warm-up
        // compares with.
        auto coldStart = clock_.now();
        runOnce();
        std::vector<double> samples;
        if (target.device == EngineDevice::gpu) {
            // A GPU is slow for its first runs; its warm-up ends when a run is no longer much faster than the
            // one before.
            double previous = secondsSince(coldStart, clock_);
            for (;;) {
                auto start = clock_.now();
                runOnce();
                double duration = secondsSince(start, clock_);
                // With a cold run of 3 s and a next run of 1 s, 1.5 * 1 is below 3 and the warm-up
                // goes on; a following run of 0.8 s gives 1.2, at least 1, and ends it. That last
                // run was already warm, so it is kept as the first sample.
                if (DeviceDiagnostics::coldFactor * duration >= previous) {
                    samples.push_back(duration);
                    break;
                }
                // `finished` includes the cold run, so at most two more runs are spent here.
                // Leaving this way keeps no sample, and all the timed runs are still to come.
                if (finished >= DeviceDiagnostics::maxWarmUps) break;
                previous = duration;
            }
        }
        // Fills up to the engine's number of timed runs, counting a sample the warm-up may have
        // left.
        while (int(samples.size()) < ModelEngines::timedRuns(target.engine)) {
            auto start = clock_.now();
            runOnce();
            samples.push_back(secondsSince(start, clock_));
        }
        return samples;
    }

    DeviceSpeed speed(const DiagnosticsTarget& target, double figure, bool failed, double loadSeconds, int runs) {
        return {target.engine, target.model, target.device, figure, failed,
                clock_.date(), appVersion_,  loadSeconds,   runs};
    }

    static void close(std::unique_ptr<DiagnosticsRun>& opened) {
        // Moving the pointer out first leaves `opened` null, so a second call from a handler
        // cannot close the run twice. The run is destroyed right after its close().
        if (auto run = std::move(opened)) run->close();
    }

    void report(int done, const DiagnosticsTarget& target) {
        if (progress_) progress_({done, total_, target});
    }

    void say(const std::string& line) {
        if (log_) log_(line);
    }

    const DeviceDiagnostics::OpenRun& open_;
    DeviceSpeedStore& store_;
    const std::string& appVersion_;
    const DeviceDiagnostics::ProgressHandler& progress_;
    Clock& clock_;
    const DeviceDiagnostics::LogHandler& log_;
    std::stop_token stop_;
    int total_ = 0;
    int done_ = 0;
};

}  // namespace

double DiagnosticsProgress::share() const {
    if (total <= 0) return 0;
    // Converted before dividing to keep the fraction: 3 of 8 gives 0.375.
    return std::min(1.0, double(done) / double(total));
}

namespace DeviceDiagnostics {

std::vector<DeviceSpeed> run(const std::vector<DiagnosticsTarget>& targets, const OpenRun& open,
                             DeviceSpeedStore& store, const std::string& appVersion, const ProgressHandler& progress,
                             Clock& clock, const LogHandler& log, std::stop_token stop) {
    if (targets.empty()) return {};
    // The engines' own timings during the check must not count as strain.
    return LocalCapacity::withMeasuring(true, [&] {
        // The SpeedCheck keeps references to these arguments, which is sound because it lives only
        // for this call.
        return SpeedCheck(open, store, appVersion, progress, clock, log, std::move(stop)).measureAll(targets);
    });
}

}  // namespace DeviceDiagnostics

}  // namespace tolvex
