#pragma once

#include <deque>
#include <functional>
#include <iosfwd>
#include <map>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "Concurrency/Clock.hpp"
#include "Concurrency/TaskContext.hpp"
#include "Text/RawValue.hpp"

namespace tolvex {

// A kind of local work that strains the machine, with the figure that crossed its limit.
struct CapacityStrain {
    enum class Task {
        memory,       // memory events in the last 600 s: any critical, or at least 3
        interpreter,  // median lag of the interpreter in seconds, above 8
        recognition,  // median seconds of recognition per second of audio, above 0.6
        voice,        // median seconds of synthesis per second of audio at the reference rate, above 0.8
        translation   // median characters per second of language-model answers, below 30
    };

    Task task = Task::memory;
    double figure = 0;

    bool operator==(const CapacityStrain&) const = default;
};

// Readable forms, for test failures.
std::ostream& operator<<(std::ostream& out, const CapacityStrain& capacityStrain);

std::string_view rawValue(CapacityStrain::Task task);

// Judges whether the local models strain the machine from what the local engines report, and tells the
// handler when a strain first comes up or the strained task changes. Any thread may report; the handler runs
// on the reporting thread, never under the lock.
class LocalCapacity {
public:
    struct Limit {
        static constexpr double recognition = 0.6;
        static constexpr double translationCharsPerSecond = 30;
        static constexpr double voice = 0.8;
        static constexpr double interpreterLag = 8;
        static constexpr int memoryWarnings = 3;
    };

    using StrainHandler = std::function<void(const CapacityStrain& strain)>;

    // The app's one instance, on the real clock.
    static LocalCapacity& shared();

    explicit LocalCapacity(Clock& clock = Clock::real());

    LocalCapacity(const LocalCapacity&) = delete;
    LocalCapacity& operator=(const LocalCapacity&) = delete;

    StrainHandler onStrain() const;
    void setOnStrain(StrainHandler handler);

    // Whether the calling task runs a speed check; its reports are then ignored.
    static bool measuring();

    // Runs `work` with the measuring flag set to `value` for it and every task it spawns, and restores the
    // flag on every way out.
    template <class Work>
    static decltype(auto) withMeasuring(bool value, Work&& work) {
        auto context = TaskContext::current();
        context.measuring = value;
        TaskContext::Scope scope(std::move(context));
        return std::forward<Work>(work)();
    }

    // The reports. Each is dropped unless its figures are meaningful (see the .cpp).
    void recordRecognition(double seconds, double audioSeconds);
    void recordAnswer(int characters, double seconds);
    void recordVoice(double seconds, double audioSeconds, double speed);
    void recordInterpreterLag(double seconds);
    void recordMemoryPressure(bool critical);

    // The current judgement; records, remembers and calls nothing.
    std::optional<CapacityStrain> verdict() const;

    // The median of every task with at least 5 figures.
    std::map<CapacityStrain::Task, double> medians() const;

    // Forgets the task's figures (memory: its events), or everything; clears the remembered verdict when it
    // is of that task. Calls nothing.
    void reset(std::optional<CapacityStrain::Task> task = std::nullopt);

private:
    struct MemoryEvent {
        Clock::Instant at;
        bool critical = false;
    };

    void add(CapacityStrain::Task task, double figure);
    std::optional<CapacityStrain> judgedLocked(Clock::Instant now) const;
    void report(const std::optional<CapacityStrain>& judgement);

    Clock& clock_;
    mutable std::mutex mutex_;  // guards everything below
    std::map<CapacityStrain::Task, std::deque<double>> samples_;
    std::vector<MemoryEvent> memoryEvents_;
    std::optional<Clock::Instant> lastLocalUse_;
    std::optional<CapacityStrain> lastVerdict_;
    StrainHandler handler_;
};

}  // namespace tolvex
