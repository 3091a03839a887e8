#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "Concurrency/Clock.hpp"
#include "Concurrency/MainQueue.hpp"
#include "Concurrency/SerialQueue.hpp"
#include "Recognition/WhisperServer.hpp"

namespace tolvex {

class SettingsStore;

// The setting "whisperIdleMinutes" as a whole number: default 10, clamped to -1 ... 10080.
int whisperIdleMinutes(const SettingsStore& settings);

// Keeps at most one local whisper server loaded for the whole app and shares it among its users. When the last
// user releases it, the server is stopped at once (idle setting 0), after that many idle minutes (n >= 1), or
// never (negative). A request for another program, model, voice-activity model or device replaces it.
// Used only on the main thread; ending a server's process happens on a worker thread, never waited for.
class WhisperServerPool {
public:
    struct Config {
        std::filesystem::path binary;
        std::string modelPath;
        std::string vadPath;
        bool gpu = false;
    };
    // Makes a server (it starts nothing); the default one picks ports with freePort and counts the threads of each
    // start with EngineThreads::count.
    using Factory = std::function<std::shared_ptr<WhisperServer>(const Config&)>;

    // `idleMinutes` gives the idle setting, `gpu` whether a new server may use the GPU; both are read when
    // needed. `clock` times the idle stop; its end is posted to `main` (by default the installed main queue).
    WhisperServerPool(std::function<int()> idleMinutes, std::function<bool()> gpu, Factory factory = defaultFactory,
                      Clock& clock = Clock::real(), std::shared_ptr<MainQueue> main = MainQueue::shared());
    ~WhisperServerPool();
    WhisperServerPool(const WhisperServerPool&) = delete;
    WhisperServerPool& operator=(const WhisperServerPool&) = delete;

    // The server for this configuration, created when needed (not started), counted as one more user.
    std::shared_ptr<WhisperServer> acquire(const std::filesystem::path& binary, const std::string& modelPath,
                                           const std::string& vadPath);
    // Gives back one use of the loaded server, or stops a server the pool has already replaced or dropped.
    // Nothing for an empty pointer.
    void release(const std::shared_ptr<WhisperServer>& server);
    // Unloads the server now, whatever the number of users.
    void stop();
    // Re-applies the idle setting to a loaded server without users.
    void settingsChanged();

    // The server outlives its last user (the idle setting is not 0).
    bool keepsLoaded() const { return idleMinutes_() != 0; }
    bool isRunning() const { return server_ != nullptr; }
    bool inUse() const { return server_ && users_ > 0; }

    static std::shared_ptr<WhisperServer> defaultFactory(const Config& config);

private:
    void scheduleIdleStop();
    void cancelIdleStop();
    void end(std::shared_ptr<WhisperServer> server);

    std::shared_ptr<WhisperServer> server_;
    std::string key_;
    int users_ = 0;
    const std::function<int()> idleMinutes_;
    const std::function<bool()> gpu_;
    const Factory factory_;
    const std::shared_ptr<MainQueue> main_;
    // Counts idle stops scheduled or cancelled: a pending stop acts only while its number is still current.
    unsigned idleGeneration_ = 0;
    SerialQueue::DelayedJob idleJob_;
    // Lets a pending idle stop notice that the pool is gone.
    const std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    SerialQueue worker_;  // last: destroyed first, after finishing the server ends already posted
};

}  // namespace tolvex
