#pragma once

#include <pulse/pulseaudio.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "Concurrency/SerialQueue.hpp"
#include "Platform/PulseConnection.hpp"
#include "outsound/CaptureMixer.hpp"
#include "outsound/CaptureStreams.hpp"
#include "outsound/CaptureWriter.hpp"
#include "outsound/Command.hpp"
#include "outsound/Ducker.hpp"
#include "outsound/EventWriter.hpp"
#include "outsound/SinkInputs.hpp"
#include "outsound/SpeechPlayer.hpp"

namespace tolvex::outsound {

// The program: captures what other programs play (unless `capture` is off) to standard output as 16 kHz mono
// floats, plays the speech that arrives as commands on standard input, lowers other programs meanwhile, and
// reports on standard error. It ends at the end of its input or on SIGTERM/SIGINT (status 0), when the default
// output changes or the sound server goes away (status 3), or when it cannot start (status 1), always putting
// lowered volumes back first.
class Outsound {
public:
    // The program ends with _Exit after finish(), never destroying this: the threads that wait on standard
    // input and for signals cannot be stopped and keep referring to it.
    explicit Outsound(bool capture);
    Outsound(const Outsound&) = delete;
    Outsound& operator=(const Outsound&) = delete;

    // Sets everything up and reports the start; false after reporting the error.
    bool start();

    // Reads commands until the program is asked to end; answers the exit status. Call after start().
    int run();

    // Tears everything down; the volumes are back afterwards. Call once, before the program exits.
    void finish();

private:
    // What the server said about itself at the start, and the format of its default output then.
    struct ServerFacts {
        bool answered = false;
        std::optional<std::string> output;  // the default output's name; none when there is none
        pa_sample_spec format{};
        pa_channel_map channels{};
        std::string identity;  // tells this server (and this run of it) from any other
    };

    bool fail(const char* text, int code);
    bool readServer();
    bool subscribe();
    void startCapture();
    void startTimers();
    void seen(const SinkInput& input);
    void gone(std::uint32_t index);
    bool isOther(const SinkInput& input) const;
    static void onEvent(pa_context* context, pa_subscription_event_type_t type, std::uint32_t index, void* self);
    static void onServerInfo(pa_context* context, const pa_server_info* info, void* self);
    static void onSinkInfo(pa_context* context, const pa_sink_info* info, int eol, void* self);
    static void onSubscribed(pa_context* context, int success, void* self);
    void outputChanged();
    void post(Command command);
    void carryOut(const Command& command);
    void pollSpeaking();
    bool requestExit(int status);

    const bool capture_;
    EventWriter events_;
    platform::PulseConnection connection_;
    std::unique_ptr<SinkInputs> inputs_;
    std::unique_ptr<SpeechPlayer> player_;
    std::unique_ptr<Ducker> ducker_;
    std::unique_ptr<CaptureMixer> mixer_;
    std::unique_ptr<CaptureStreams> streams_;
    std::unique_ptr<CaptureWriter> writer_;
    ServerFacts facts_;
    bool started_ = false;
    bool subscribed_ = false;
    bool lastSpeaking_ = false;

    std::mutex queueMutex_;  // guards the command queue against the reader while it is torn down
    std::unique_ptr<SerialQueue> commands_;
    std::unique_ptr<SerialQueue> writes_;

    std::mutex exitMutex_;
    std::condition_variable exitChanged_;
    std::optional<int> exitStatus_;
};

}  // namespace tolvex::outsound
