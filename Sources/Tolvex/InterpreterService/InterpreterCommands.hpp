#pragma once

#include <functional>
#include <optional>
#include <stop_token>
#include <string>

#include "Storage/Sessions.hpp"

namespace tolvex {

// What the interpreter's views send it: runs, their source and languages, and the live session. A view reads what
// it shows from InterpreterObserved and sends only these, so a test hands it a stand-in that writes them down.
// Main thread, except where told.
class InterpreterCommands {
public:
    virtual ~InterpreterCommands() = default;

    // Starts a run; an absent value keeps the current one. Returns at once.
    virtual void start(std::optional<std::string> source = std::nullopt,
                       std::optional<std::string> sourceLang = std::nullopt,
                       std::optional<std::string> targetLang = std::nullopt) = 0;
    virtual void finishAndStop() = 0;
    // Ends the run at once, in any state.
    virtual void stop() = 0;
    virtual void setInputMuted(bool muted) = 0;
    virtual void setSource(const std::string& id) = 0;
    virtual void setLanguages(std::optional<std::string> source, std::optional<std::string> target) = 0;
    virtual void clear() = 0;
    // Tries the failed download of the model a start waits for once more; the run starts once the file is there.
    virtual void retryModelDownload() = 0;
    // The voice output was switched: a running run shows its standing notice as the settings now make it.
    virtual void renewNotice() = 0;

    // --- The live session ---
    virtual void begin() = 0;
    virtual void resume(bool continueLast) = 0;
    virtual void continueSession(const std::string& id) = 0;
    virtual void newSession() = 0;
    // As continuing does for the offered session: the offer goes, the session is new and empty, and listening starts
    // in a later job with the service's own source and languages.
    virtual void startNewSession() = 0;
    virtual void renameSession(const std::string& id, const std::string& title) = 0;
    virtual void deleteSession(const std::string& id) = 0;
    // The translation of the whole live session, written first when it changed.
    virtual std::string wholeTranslation() = 0;
    // Blocking, on a worker.
    virtual InterpreterSession translateSession(const std::string& id, const std::string& target,
                                                std::function<void(double percent)> onProgress,
                                                std::stop_token stop) = 0;
};

}  // namespace tolvex
