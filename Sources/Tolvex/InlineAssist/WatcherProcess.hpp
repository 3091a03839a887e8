#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string_view>
#include <vector>

#include "Platform/PipeQueue.hpp"
#include "Platform/Process.hpp"

namespace tolvex {

// A running fieldwatch. Commands go to its standard input through a bounded queue written off the caller's thread,
// so a helper that stops reading never holds the main thread. Its output is cut into JSON lines on the descriptor
// watcher's thread and the events posted to the main queue in order, followed by the notice of its end once the
// last of them has been posted. Both carry the helper's serial number, so that the service can drop what comes from
// a helper it has stopped or replaced. The child is tracked, so quitting the app ends it.
class WatcherProcess {
public:
    using Serial = std::uint64_t;

    // The longest output line taken; a longer one is dropped and said in the debug log. A context carries at most
    // 49,999 UTF-16 units of text, which JSON escaping makes at most about 300 KB.
    static constexpr std::size_t maxEventLine = std::size_t{1} << 20;
    // Output read but not yet taken on the main thread; past it, reading waits, and so does the helper's writing.
    static constexpr std::size_t maxPostedOutput = std::size_t{4} << 20;
    // Commands not yet taken by the helper, beside what its pipe holds. A helper that lets this much wait reads no
    // more: it is killed and, as after any end, started again.
    static constexpr std::size_t maxWaitingCommands = std::size_t{4} << 20;

    // Called on the main thread.
    struct Receivers {
        std::function<void(Serial from, const std::vector<nlohmann::json>& events)> output;
        std::function<void(Serial from)> ended;
    };

    // Starts `program` with the arguments and the filtered environment fieldwatch gets, standard error on the null
    // device. Throws std::system_error when it cannot be started.
    static std::unique_ptr<WatcherProcess> launch(const std::filesystem::path& program, Receivers receivers);

    // Stops reading and posting; the commands still waiting go out, and the process is left to end by itself or by
    // terminate().
    ~WatcherProcess();
    WatcherProcess(const WatcherProcess&) = delete;
    WatcherProcess& operator=(const WatcherProcess&) = delete;

    Serial serial() const { return serial_; }
    bool running() const { return process_->isRunning(); }

    // Queues the bytes for its standard input, to go out whole; never blocks. A helper that has gone drops them.
    void write(std::string_view bytes);

    // SIGTERM.
    void terminate();

private:
    class Reader;

    WatcherProcess(Serial serial, std::shared_ptr<platform::Process> process,
                   std::shared_ptr<platform::PipeQueue> input, std::shared_ptr<Reader> reader);

    const Serial serial_;
    std::shared_ptr<platform::Process> process_;
    std::shared_ptr<platform::PipeQueue> input_;
    std::shared_ptr<Reader> reader_;
    bool killed_ = false;  // for reading no commands: what is written after is dropped
};

}  // namespace tolvex
