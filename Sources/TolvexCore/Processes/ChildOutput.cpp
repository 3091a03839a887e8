#include "Processes/ChildOutput.hpp"

#include <unistd.h>

#include <cerrno>
#include <memory>
#include <utility>

#include "Processes/Subprocess.hpp"

namespace tolvex {

using platform::FdWatcher;
using platform::Process;

ChildOutput::ChildOutput(std::vector<Pipe> pipes, Ended ended) : onEnded_(std::move(ended)) {
    for (auto& pipe : pipes) readers_.push_back({std::move(pipe.fd), std::move(pipe.consumer)});
    open_ = readers_.size();
}

std::shared_ptr<ChildOutput> ChildOutput::start(const std::shared_ptr<Process>& process, std::vector<Pipe> pipes,
                                                Ended ended, SerialQueue& timers) {
    std::shared_ptr<ChildOutput> output(new ChildOutput(std::move(pipes), std::move(ended)));
    {
        std::lock_guard lock(output->mutex_);  // held so that the first callbacks find every watch noted
        for (std::size_t index = 0; index < output->readers_.size(); ++index) {
            output->readers_[index].watch =
                FdWatcher::shared().watch(output->readers_[index].fd.get(), FdWatcher::Event::readable,
                                          [output, index] { output->onReadable(index); });
        }
    }
    std::weak_ptr<ChildOutput> weak = output;
    process->onTermination([weak, process = process.get(), &timers] {
        if (auto self = weak.lock()) self->onExited(*process->termination(), timers);
    });
    return output;
}

void ChildOutput::onReadable(std::size_t index) {
    std::lock_guard lock(mutex_);
    auto& reader = readers_[index];
    if (closed_ || !reader.fd) return;
    // As much as a pipe sized for a long reply holds, so that a reply the child wrote whole arrives in one read and
    // one call of the consumer, not in sixteen; made once, by the thread that watches the descriptors, and left
    // unfilled, so that only what reads have used takes memory.
    constexpr std::size_t bufferSize = std::size_t{1} << 20;
    thread_local const auto buffer = std::make_unique_for_overwrite<char[]>(bufferSize);
    const ssize_t count = ::read(reader.fd.get(), buffer.get(), bufferSize);
    if (count > 0) {
        reader.consumer(std::string_view(buffer.get(), static_cast<std::size_t>(count)));
        return;
    }
    if (count < 0 && (errno == EAGAIN || errno == EINTR)) return;
    FdWatcher::shared().unwatch(reader.watch);  // from its own callback: returns at once
    reader.fd.reset();
    --open_;
    endIfDrained();
}

void ChildOutput::onExited(Process::Termination termination, SerialQueue& timers) {
    std::lock_guard lock(mutex_);
    if (closed_) return;
    termination_ = termination;
    endIfDrained();
    if (ended_) return;
    // A descendant holds a pipe open: what the child itself wrote is in the pipes by now, and more is not waited for.
    timers.asyncAfter(Subprocess::drainLimit, [weak = weak_from_this()] {
        if (auto self = weak.lock()) self->stopReading();
    });
}

void ChildOutput::stopReading() {
    std::vector<FdWatcher::Id> watches;
    {
        std::lock_guard lock(mutex_);
        if (closed_ || ended_) return;
        for (auto& reader : readers_) {
            if (reader.fd) watches.push_back(reader.watch);
        }
    }
    for (const auto watch : watches) FdWatcher::shared().unwatch(watch);  // waits for a callback under way
    std::lock_guard lock(mutex_);
    if (closed_ || ended_) return;
    for (auto& reader : readers_) reader.fd.reset();
    open_ = 0;
    endIfDrained();
}

void ChildOutput::endIfDrained() {
    if (ended_ || open_ > 0 || !termination_) return;
    ended_ = true;
    onEnded_(*termination_);
}

bool ChildOutput::hasEnded() const {
    std::lock_guard lock(mutex_);
    return ended_;
}

void ChildOutput::close() {
    std::vector<FdWatcher::Id> watches;
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        for (auto& reader : readers_) {
            if (reader.fd) watches.push_back(reader.watch);
        }
    }
    for (const auto watch : watches) FdWatcher::shared().unwatch(watch);
    std::lock_guard lock(mutex_);
    for (auto& reader : readers_) reader.fd.reset();
}

SerialQueue& ChildOutput::queue() {
    static SerialQueue timers;
    return timers;
}

}  // namespace tolvex
