#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>

#include "Platform/Process.hpp"
#include "Platform/UniqueFd.hpp"

namespace tolvex {

// A running fieldwatch: commands go to its standard input; its output is read on the descriptor watcher's thread
// and posted to the main queue chunk by chunk, in order, followed by the notice of its end once the last chunk it
// wrote has been posted. Both carry the helper's serial number, so that the service can drop what comes from a
// helper it has stopped or replaced. The child is tracked, so quitting the app ends it.
class WatcherProcess {
public:
    using Serial = std::uint64_t;

    // Called on the main thread.
    struct Receivers {
        std::function<void(Serial from, std::string_view chunk)> output;
        std::function<void(Serial from)> ended;
    };

    // Starts `program` with the arguments and the filtered environment fieldwatch gets, standard error on the null
    // device. Throws std::system_error when it cannot be started.
    static std::unique_ptr<WatcherProcess> launch(const std::filesystem::path& program, Receivers receivers);

    // Stops reading and posting; the process is left to end by itself or by terminate().
    ~WatcherProcess();
    WatcherProcess(const WatcherProcess&) = delete;
    WatcherProcess& operator=(const WatcherProcess&) = delete;

    Serial serial() const { return serial_; }
    bool running() const { return process_->isRunning(); }

    // Writes the bytes whole to its standard input; a helper that no longer reads makes it fail silently.
    void write(std::string_view bytes);

    // SIGTERM.
    void terminate();

private:
    class Reader;

    WatcherProcess(Serial serial, std::shared_ptr<platform::Process> process, platform::UniqueFd input,
                   std::shared_ptr<Reader> reader);

    const Serial serial_;
    std::shared_ptr<platform::Process> process_;
    platform::UniqueFd input_;
    std::shared_ptr<Reader> reader_;
};

}  // namespace tolvex
