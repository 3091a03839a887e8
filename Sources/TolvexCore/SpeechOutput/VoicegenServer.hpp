#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "Concurrency/Clock.hpp"
#include "Concurrency/Promise.hpp"
#include "Concurrency/SerialQueue.hpp"
#include "ModelFiles/LocalCapacity.hpp"
#include "Processes/Subprocess.hpp"
#include "SpeechOutput/SpeechMarker.hpp"
#include "SpeechOutput/Supertonic.hpp"

namespace tolvex {

class ChildOutput;

// What a speech-server client takes from its surroundings; tests replace them.
struct VoicegenHooks {
    using Environment = std::map<std::string, std::string>;

    // The server program; absent when it is missing.
    std::function<std::optional<std::filesystem::path>()> binary;
    // The environment the child's is filtered from.
    std::function<Environment()> environment;
    // The command line as it is started (through soloexec when there is one).
    std::function<Subprocess::Command(const std::filesystem::path&, const std::vector<std::string>&)> disclaim;
    // Seconds one synthesis of that many characters may take.
    std::function<double(std::size_t characters)> sentenceTime;
    // Times every deadline and the idle stop.
    Clock* clock = nullptr;

    // The program from the helper folder, the app's environment, soloexec, 30 s + 0.08 s a character, real time.
    static VoicegenHooks standard();
};

// The client of the speech-synthesis server program, one per use: speech, or marking audio with the watermark
// alone. It starts the server on first need, waits for its ready line, writes one JSON request per line, matches
// the replies to their callers by id, gives every request a deadline, stops the server after a spell of idleness,
// and fails every waiting caller cleanly when the server stops or ends. Its end is handled only after everything it
// wrote has been read. Every operation may be called from any thread; the waiting ones block their caller only.
class VoicegenServer : public SpeechMarker {
public:
    // A reply may carry ten minutes of audio (base64 of 28,800,000 samples) with its other keys.
    static constexpr std::size_t maxReplyLine = 153'600'004 + 4096;
    // How long a server may take to load its model and say it is ready.
    static constexpr Clock::Duration startLimit = std::chrono::seconds(90);

    VoicegenServer(std::filesystem::path modelDir, std::filesystem::path cacheDir, bool markOnly,
                   LocalCapacity& capacity, VoicegenHooks hooks = VoicegenHooks::standard());
    // Stops the server.
    ~VoicegenServer() override;
    VoicegenServer(const VoicegenServer&) = delete;
    VoicegenServer& operator=(const VoicegenServer&) = delete;

    const std::filesystem::path& modelDir() const { return modelDir_; }
    const std::filesystem::path& cacheDir() const { return cacheDir_; }
    bool markOnly() const { return markOnly_; }

    // Minutes without use before the server stops: 0 counts as 1, below 0 never. A running server's countdown
    // starts again with the new value.
    int idleMinutes() const;
    virtual void setIdleMinutes(int minutes);

    virtual bool isRunning() const;
    // The device the ready line named ("cpu" or "gpu"); absent while no server is ready.
    virtual std::optional<std::string> runningDevice() const;

    // Starts the server for `device` (ending one that runs for the other) and waits until it is ready. Throws
    // ModelError, the launch's std::system_error, or CancellationError.
    virtual void start(Supertonic::Device device, std::stop_token stop = {});
    // As start(), its failure ignored: loads the model ahead of the first sentence.
    virtual void warmUp(Supertonic::Device device, std::stop_token stop = {});

    // 48 kHz mono speech of the text (trimmed), watermarked; nothing for a blank text, which starts nothing.
    // `voice` loses a leading "supertonic:". Writes a "[voice]" line and records the timing in the capacity record,
    // also of a request that ran out of time, unless the server was not at work meanwhile (stopped or stuck).
    virtual std::vector<float> synthesize(const std::string& text, const std::string& lang, const std::string& voice,
                                          double speed, double pause, int steps, Supertonic::Device device,
                                          std::stop_token stop = {});
    // The server's own seconds of the last synthesis answered, as its reply gave them; none before one, or when
    // the reply gave none.
    std::optional<double> lastWorked() const;

    // The same 48 kHz audio with the watermark embedded; nothing for no samples, which starts nothing.
    std::vector<float> mark(std::vector<float> samples, std::stop_token stop) override;

    // Fails every waiting caller with err.voiceStopped and ends the server. Safe when nothing runs.
    virtual void stop();
    // As stop(), then waits until the process has exited, so that the model's files can go.
    void stopAndWait();

private:
    struct Channel;
    using Reply = Promise<std::vector<float>>;
    struct Exchange {
        std::vector<float> samples;
        std::optional<double> worked;  // the server's own seconds
    };

    void ensureRunning(Supertonic::Device device, std::stop_token stop);
    pid_t serverPid() const;
    void launchLocked(Supertonic::Device device);
    void retireEndedLocked();
    // Writes the request line made for the next id and waits for its reply until `limit` seconds have passed.
    Exchange exchange(const std::function<std::string(std::int64_t id)>& request, double limit, std::stop_token stop);
    void received(const std::vector<std::string>& lines, std::uint64_t launch);
    // A reply to a request, with the speech its "pcm" carried when that decoded.
    void receivedReply(const nlohmann::json& reply, std::optional<std::vector<float>> samples);
    void ended(std::uint64_t launch, const platform::Process::Termination& end);
    void timeOut(std::int64_t id);
    void touchLocked();
    void resetLocked(const std::exception_ptr& error);
    void stopLocked();

    const std::filesystem::path modelDir_;
    const std::filesystem::path cacheDir_;
    const bool markOnly_;
    LocalCapacity& capacity_;
    const VoicegenHooks hooks_;
    Clock& clock_;

    mutable std::mutex mutex_;
    std::shared_ptr<Channel> channel_;                   // the server's process; null when none runs
    std::vector<std::shared_ptr<ChildOutput>> outputs_;  // every server's reader not yet at its end
    std::optional<Supertonic::Device> launchedDevice_;
    std::uint64_t launches_ = 0;
    std::int64_t nextId_ = 1;
    std::map<std::int64_t, Reply> pending_;
    std::map<std::int64_t, double> worked_;  // the server's own seconds of an answered synthesis
    std::optional<double> lastWorked_;
    bool started_ = false;
    std::uint64_t nextWaiter_ = 0;
    std::map<std::uint64_t, Promise<void>> startWaiters_;
    std::optional<std::string> runningDevice_;
    int idleMinutes_ = 10;
    std::uint64_t idleGeneration_ = 0;  // an idle stop acts only while its number is current
    SerialQueue::DelayedJob idleJob_;

    SerialQueue timers_;  // deadlines and the idle stop, on `clock_`
    SerialQueue inbox_;   // last: the server's lines and end, in order, off the descriptor watcher's thread
};

}  // namespace tolvex
