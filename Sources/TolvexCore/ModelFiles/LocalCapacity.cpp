/*
 * Turns raw timings from local engines into a judgement of whether the machine copes, and signals
 * a handler when that judgement changes. The record methods filter and normalise a measurement,
 * add() keeps the latest few per task, judgedLocked() compares medians with the limits, and
 * report() decides whether the handler hears of it. Memory pressure takes its own way in: it is
 * kept as timed events rather than figures, and counts while other reports show recent local use.
 * One mutex guards the shared state, and report() takes it again, so it must be called after the
 * lock is released.
 */
#include "ModelFiles/LocalCapacity.hpp"

#include <chrono>
#include <cmath>
#include <ostream>

#include "Files/Statistics.hpp"
#include "Text/FieldPrinter.hpp"

namespace tolvex {

namespace {

using Task = CapacityStrain::Task;

// With the newest 8 figures kept, the median follows current behaviour and one slow run among five
// or more cannot tip it alone.
constexpr std::size_t keptFigures = 8;
constexpr std::size_t judgedFigures = 5;  // fewer figures are never judged
constexpr auto memoryWindow = std::chrono::seconds{600};

}  // namespace

// The return after the switch serves a value outside the enumeration; each named task returns
// inside it.
std::string_view rawValue(CapacityStrain::Task task) {
    switch (task) {
        case Task::memory:
            return "memory";
        case Task::interpreter:
            return "interpreter";
        case Task::recognition:
            return "recognition";
        case Task::voice:
            return "voice";
        case Task::translation:
            return "translation";
    }
    return "memory";
}

LocalCapacity& LocalCapacity::shared() {
    static LocalCapacity instance;
    return instance;
}

LocalCapacity::LocalCapacity(Clock& clock) : clock_(clock) {}

LocalCapacity::StrainHandler LocalCapacity::onStrain() const {
    std::lock_guard lock(mutex_);
    return handler_;
}

// A handler set while a strain is already remembered is not told of it; it hears of the next
// change of task, or of a strain that returns after a clear judgement.
void LocalCapacity::setOnStrain(StrainHandler handler) {
    std::lock_guard lock(mutex_);
    handler_ = std::move(handler);
}

bool LocalCapacity::measuring() { return TaskContext::current().measuring; }

// Only audio of 2 seconds or more gives a steady figure.
void LocalCapacity::recordRecognition(double seconds, double audioSeconds) {
    // Normalised to seconds of work per second of audio: 3 s for a 4 s clip gives 0.75, above the
    // limit of 0.6.
    if (audioSeconds >= 2 && seconds > 0) add(Task::recognition, seconds / audioSeconds);
}

// Only answers of 40 characters or more.
void LocalCapacity::recordAnswer(int characters, double seconds) {
    if (characters >= 40 && seconds > 0) add(Task::translation, characters / seconds);
}

// Dividing by the speed relative to the default speaking rate 1.05 makes faster or slower speech comparable.
void LocalCapacity::recordVoice(double seconds, double audioSeconds, double speed) {
    // Example: 4 s of synthesis for 5 s of audio at speed 2.1. The same text at 1.05 would last 5
    // * 2.1 / 1.05 = 10 s, so the figure is 0.4.
    if (audioSeconds >= 1 && seconds > 0 && speed > 0 && std::isfinite(speed))
        add(Task::voice, seconds / (audioSeconds * speed / 1.05));
}

void LocalCapacity::recordInterpreterLag(double seconds) {
    // A lag of zero is a valid figure and pulls the median down.
    if (seconds >= 0) add(Task::interpreter, seconds);
}

// Memory pressure counts only while a local model has been used in the last 600 seconds; an event long after
// the last use clears the remembered verdict.
void LocalCapacity::recordMemoryPressure(bool critical) {
    if (measuring()) return;
    auto now = clock_.now();
    std::optional<CapacityStrain> judgement;
    {
        std::lock_guard lock(mutex_);
        // Without recent use the event is not stored and judgement stays empty, so report() below
        // clears the remembered verdict whatever its task.
        if (lastLocalUse_ && now - *lastLocalUse_ < memoryWindow) {
            memoryEvents_.push_back({now, critical});
            std::erase_if(memoryEvents_, [&](const MemoryEvent& event) { return now - event.at > memoryWindow; });
            judgement = judgedLocked(now);
        }
    }
    report(judgement);
}

std::optional<CapacityStrain> LocalCapacity::verdict() const {
    std::lock_guard lock(mutex_);
    return judgedLocked(clock_.now());
}

std::map<CapacityStrain::Task, double> LocalCapacity::medians() const {
    std::lock_guard lock(mutex_);
    std::map<Task, double> result;
    for (const auto& [task, figures] : samples_) {
        // The median is taken from a copy, so the deque keeps its arrival order, which add() needs
        // to drop the oldest figure.
        if (figures.size() >= judgedFigures) result[task] = statistics::median({figures.begin(), figures.end()});
    }
    return result;
}

// Resetting a single task leaves lastLocalUse_ alone, so memory events go on counting after it.
void LocalCapacity::reset(std::optional<CapacityStrain::Task> task) {
    std::lock_guard lock(mutex_);
    if (!task) {
        samples_.clear();
        memoryEvents_.clear();
        lastLocalUse_.reset();
    } else {
        samples_.erase(*task);
        if (*task == Task::memory) memoryEvents_.clear();
    }
    if (lastVerdict_ && (!task || lastVerdict_->task == *task)) lastVerdict_.reset();
}

void LocalCapacity::add(CapacityStrain::Task task, double figure) {
    if (measuring()) return;
    std::optional<CapacityStrain> judgement;
    {
        std::lock_guard lock(mutex_);
        auto now = clock_.now();
        // A figure of any task counts as local use and opens the window in which
        // recordMemoryPressure() accepts events.
        lastLocalUse_ = now;
        auto& figures = samples_[task];
        figures.push_back(figure);
        while (figures.size() > keptFigures) figures.pop_front();
        judgement = judgedLocked(now);
    }
    report(judgement);
}

// The caller must hold mutex_. Memory is checked first, then the rules in table order, and the
// first strain found wins even if others are strained too.
std::optional<CapacityStrain> LocalCapacity::judgedLocked(Clock::Instant now) const {
    std::size_t recent = 0;
    bool critical = false;
    for (const auto& event : memoryEvents_) {
        // Old events are erased only when a new one is stored, so their age has to be checked
        // again here.
        if (now - event.at > memoryWindow) continue;
        ++recent;
        critical = critical || event.critical;
    }
    // The figure is the number of recent events, so a single critical one yields 1, although the
    // warning limit is 3.
    if (critical || recent >= std::size_t(Limit::memoryWarnings)) return CapacityStrain{Task::memory, double(recent)};

    struct Rule {
        Task task;
        bool (*strained)(double median);
    };
    // The comparisons are strict: a median exactly at its limit is no strain. Translation is a
    // speed, so there the low values are the bad ones.
    static constexpr Rule rules[] = {
        {Task::interpreter, [](double m) { return m > Limit::interpreterLag; }},
        {Task::recognition, [](double m) { return m > Limit::recognition; }},
        {Task::voice, [](double m) { return m > Limit::voice; }},
        {Task::translation, [](double m) { return m < Limit::translationCharsPerSecond; }},
    };
    for (const auto& rule : rules) {
        auto figures = samples_.find(rule.task);
        if (figures == samples_.end() || figures->second.size() < judgedFigures) continue;
        double middle = statistics::median({figures->second.begin(), figures->second.end()});
        if (rule.strained(middle)) return CapacityStrain{rule.task, middle};
    }
    return std::nullopt;
}

// Calls the handler when a strain comes up or its task changes; the same task again only after a judgement
// without strain (or a reset) came in between.
void LocalCapacity::report(const std::optional<CapacityStrain>& judgement) {
    // The handler is copied under the lock and called after it, so it may call back into this
    // object without a deadlock.
    StrainHandler handler;
    {
        std::lock_guard lock(mutex_);
        if (judgement && (!lastVerdict_ || lastVerdict_->task != judgement->task)) handler = handler_;
        lastVerdict_ = judgement;
    }
    if (handler) handler(*judgement);
}

std::ostream& operator<<(std::ostream& out, const CapacityStrain& capacityStrain) {
    return FieldPrinter(out)("task", capacityStrain.task)("figure", capacityStrain.figure).done();
}

}  // namespace tolvex
