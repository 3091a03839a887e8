#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Concurrency/Clock.hpp"
#include "Interpreter/InterpreterTranscript.hpp"
#include "Kit/Base/Observed.hpp"
#include "Recognition/SpeechRecognizer.hpp"
#include "SpeechOutput/OutsoundHelper.hpp"
#include "Storage/Sessions.hpp"

namespace tolvex {

// What the interpreter's views read and follow, each value declared once with its change signal: an equal value is
// stored silently, a different one is told; `server`, `tap` and `levels` are told at every assignment. The views
// are handed it as const, so they read and follow it; the parts of the service write it. The values with a rule of
// their own (`status`, `notice`, `session`) are written only through the functions below.
// Main thread only.
class InterpreterObserved {
public:
    enum class Status { idle, starting, listening, finishing, error };
    // The offer to continue the last saved session.
    struct ResumeOffer {
        std::string id;
        std::string title;
        std::int64_t count = 0;
        std::string updatedAt;
        bool operator==(const ResumeOffer&) const = default;
    };
    using Levels = std::array<float, 16>;
    // The window's title of the live session.
    struct OnScreen {
        std::string id;
        std::string title;
        bool operator==(const OnScreen&) const = default;
    };
    // The store's last write of a live session.
    enum class LastSave { none, succeeded, failed };

    explicit InterpreterObserved(Clock& clock);

    Observed<Status> status;
    Observed<std::string> source;
    Observed<std::string> sourceLang;
    Observed<std::string> targetLang;
    Observed<std::optional<std::string>> detectedLang;
    Observed<std::vector<InterpretedSentence>> sentences;
    Observed<std::string> draft;
    Observed<bool> working;
    Observed<std::optional<std::string>> message;
    // The standing notice; while the live session cannot be written, that failure holds it.
    Observed<std::optional<std::string>> notice;
    Observed<bool> modelMissing;
    Observed<bool> silentOutsound;
    Observed<std::optional<ResumeOffer>> resumeOffer;
    Observed<bool> inputMuted;
    // The run's number: every start and stop takes a new one, and work of an older run drops out.
    Observed<std::int64_t> session;
    Observed<bool> running;
    Observed<InterpreterTranscript> transcript;
    Observed<std::shared_ptr<SpeechRecognizer>> server;
    Observed<std::shared_ptr<OutsoundHelper>> tap;
    Observed<bool> micRunning;
    Observed<std::optional<std::string>> language;
    Observed<bool> asrBusy;
    Observed<bool> llmBusy;
    Observed<std::optional<InterpreterSession>> record;
    Observed<bool> recordingSpeech;
    Observed<bool> debugNoCapture;
    Observed<std::optional<std::string>> debugProvider;
    Observed<bool> debugLatency;
    Observed<std::optional<double>> lag;
    Observed<Levels> levels;

    // The clock of the service's waits and of the times the views show, which also stamps when a spoken sentence
    // started.
    Clock& clock() const { return clock_; }
    bool isMicSource() const { return source().starts_with("mic:"); }
    // When the run's listening began: the first listening after idle sets it, idle clears it, and starting,
    // finishing and errors in between keep it, so a view opened at any time reads the same time listened.
    const std::optional<Clock::Date>& listeningSince() const { return listeningSince_; }
    LastSave lastSave() const { return lastSave_; }
    // The live session's id and title as the window shows them; none without a live session.
    std::optional<OnScreen> onScreen() const;

    // Sets `status` and when listening began.
    void setStatus(Status next);
    // Sets `notice`; while a failed save is told, any other standing notice waits behind it.
    void setNotice(std::optional<std::string> next);
    // Makes `next` the standing notice and shows it now.
    void showNotice(std::optional<std::string> next);
    // Tells why the live session could not be written (`why`), in the standing notice's place until `saveEnded`: a
    // write went through, or nothing is written any more.
    void saveFailed(std::string why);
    void saveEnded(LastSave outcome);
    // Takes the next run's number.
    void advanceSession();

private:
    Clock& clock_;
    std::optional<Clock::Date> listeningSince_;
    LastSave lastSave_ = LastSave::none;
    std::optional<std::string> noticeAfterSave_;  // the standing notice that waits while a failed save is told
};

}  // namespace tolvex
