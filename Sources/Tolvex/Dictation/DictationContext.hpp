#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "Audio/MicrophoneCapture.hpp"
#include "Concurrency/Clock.hpp"
#include "Concurrency/Task.hpp"

namespace tolvex {

class KitContext;
class ModelsState;
class RecordsState;
class ServiceLinks;
class SettingsState;
class SharedData;

// What every part of a dictation shares: the roles of the app it reads and writes, the recorder and the clock, the
// phase, session and run its workers check their results against, the language recognised last, and the workers joined
// when the dictation goes. Main-thread state. A worker reaches a part only in main-queue jobs through the part's handle
// from `lifeOf`, which holds while the dictation lives.
class DictationContext {
public:
    enum class Phase { idle, recording, transcribing, error };
    static constexpr double errorSeconds = 3.5;  // how long an error shows before the phase goes back to idle

    // The roles outlive the dictation.
    DictationContext(const KitContext& ui, SettingsState& settings, ModelsState& models, RecordsState& records,
                     ServiceLinks& links, const SharedData& shared, std::shared_ptr<MicrophoneCapture> recorder,
                     Clock& clock);
    ~DictationContext();
    DictationContext(const DictationContext&) = delete;
    DictationContext& operator=(const DictationContext&) = delete;

    const KitContext& ui;
    SettingsState& settings;
    ModelsState& models;
    RecordsState& records;
    ServiceLinks& links;
    const SharedData& shared;
    const std::shared_ptr<MicrophoneCapture> recorder;
    Clock& clock;
    std::function<void()> changed = [] {};  // told on the main thread whenever an observable value changed

    Phase phase() const { return phase_; }
    std::int64_t session() const { return session_; }
    std::int64_t run() const { return run_; }
    const std::optional<std::string>& lastLanguage() const { return lastLanguage_; }
    // Asked when the session ends.
    std::stop_token sessionEnded() const { return sessionStop_.get_token(); }

    void setPhase(Phase phase) { assign(phase_, phase); }
    void beginSession() { assign(session_, session_ + 1); }
    // The session's number moves on and its stop is asked: what it started early stops waiting.
    void endSession();
    // Whatever still works for the current run drops its result.
    void nextRun() { assign(run_, run_ + 1); }
    void setLastLanguage(std::optional<std::string> language) { assign(lastLanguage_, std::move(language)); }

    // Stores a changed value and tells the views; an equal one tells nobody.
    template <class T>
    void assign(T& field, T value) {
        if (field == value) return;
        field = std::move(value);
        changed();
    }

    // A handle to `part` (a member of the dictation) that expires when the dictation goes. Taken once, at the
    // part's construction: workers read the copy, never this.
    template <class Part>
    std::weak_ptr<Part> lifeOf(Part& part) const {
        return std::shared_ptr<Part>(life_, &part);
    }
    // Runs `work` on a worker of the dictation; a CancellationError ends it quietly.
    void spawn(std::function<void(std::stop_token stop)> work);
    // Cancels a task without waiting; it is joined with the other workers.
    void retire(Task<void>& task);
    // A task that ends by itself joins the other workers.
    void keep(Task<void> task);
    // Every handle from `lifeOf` expires; then `joinWorkers` cancels and joins the workers.
    void end() { life_.reset(); }
    void joinWorkers();

    static std::string messageOf(const std::exception& error);  // a ModelError's text, else the error's own

private:
    std::shared_ptr<DictationContext> life_;  // owns nothing: its weak handles tell workers whether parts live
    Phase phase_ = Phase::idle;
    std::int64_t session_ = 0;
    std::int64_t run_ = 0;
    std::stop_source sessionStop_;
    std::optional<std::string> lastLanguage_;
    std::vector<Task<void>> workers_;
};

}  // namespace tolvex
