#include "State/PermissionsStatus.hpp"

#include <utility>

#include "App/HelperBinaries.hpp"
#include "Concurrency/DroppedTasks.hpp"
#include "Platform/Trust.hpp"
#include "SpeechOutput/OutsoundTap.hpp"
#include "State/MicrophonePermission.hpp"

namespace tolvex {

namespace {

std::optional<bool> latestProbe;  // main thread only

// Sets `field` and answers whether that changed it.
template <class T>
bool changeTo(T& field, T value) {
    if (field == value) return false;
    field = std::move(value);
    return true;
}

// Lets go of a task without waiting for it: it is asked to stop and ends on a thread of its own.
void release(Task<void>& task, Task<void> next = {}) { droppedTasks::keep(std::exchange(task, std::move(next))); }

}  // namespace

PermissionsStatus::Reads PermissionsStatus::Reads::system() {
    return {
        .accessibility = platform::Trust::accessibility,
        .inputMonitoring = platform::Trust::xinput2Present,
        .microphone = MicrophonePermission{}.authorized,
        .outsoundHelper = [] { return HelperBinaries::path("outsound"); },
        .outsound = [](const std::filesystem::path& binary,
                       std::stop_token stop) { return OutsoundTap::probePermission(binary, std::move(stop)); },
    };
}

PermissionsStatus::PermissionsStatus(Reads reads, std::shared_ptr<MainQueue> queue)
    : reads_(std::move(reads)), queue_(std::move(queue)), outsound_(latestProbe) {}

PermissionsStatus::~PermissionsStatus() {
    release(refreshTask_);
    release(probeTask_);
}

bool PermissionsStatus::allGranted() const { return accessibility_ && inputMonitoring_ && outsound_ != false; }

std::optional<bool> PermissionsStatus::lastOutsound() { return latestProbe; }

void PermissionsStatus::refresh() {
    const std::uint64_t number = ++refreshes_;
    ++pending_;
    if (changeTo(checking_, true)) Q_EMIT changed();
    const std::weak_ptr<const bool> alive = alive_;
    // An earlier refresh still reading is left to land on its own.
    release(refreshTask_, Task<void>::spawn([this, alive, number, reads = reads_, queue = queue_] {
                const Granted granted{reads.accessibility(), reads.inputMonitoring(), reads.microphone()};
                queue->post([this, alive, number, granted] {
                    if (!alive.expired()) landed(number, granted);
                });
            }));
}

void PermissionsStatus::landed(std::uint64_t number, Granted granted) {
    --pending_;
    bool moved = false;
    if (number > applied_) {
        applied_ = number;
        moved |= changeTo(accessibility_, granted.accessibility);
        moved |= changeTo(inputMonitoring_, granted.inputMonitoring);
        moved |= changeTo(microphone_, granted.microphone);
        moved |= changeTo(loaded_, true);
    }
    moved |= changeTo(checking_, pending_ > 0);
    if (moved) Q_EMIT changed();
}

void PermissionsStatus::checkOutsound() {
    if (checkingOutsound_) return;
    const auto helper = reads_.outsoundHelper();
    if (!helper) return;
    checkingOutsound_ = true;
    Q_EMIT changed();
    const std::weak_ptr<const bool> alive = alive_;
    release(probeTask_, Task<void>::spawn([this, alive, helper = *helper, probe = reads_.outsound,
                                           queue = queue_](std::stop_token stop) {
                const auto heard = probe(helper, std::move(stop));
                queue->post([this, alive, heard] {
                    if (!alive.expired()) probed(heard);
                });
            }));
}

void PermissionsStatus::probed(std::optional<bool> heard) {
    latestProbe = heard;
    outsound_ = heard;
    checkingOutsound_ = false;
    Q_EMIT changed();
}

}  // namespace tolvex
