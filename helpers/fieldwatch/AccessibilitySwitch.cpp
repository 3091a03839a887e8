#include "AccessibilitySwitch.hpp"

#include <unistd.h>

#include <string>
#include <string_view>

#include "Platform/AccessibilityBus.hpp"
#include "records/AccessibilityRecords.hpp"

namespace tolvex::fieldwatch {

namespace {

constexpr std::string_view turnedOnRecord = R"({"turnedOn":true})";

}  // namespace

AccessibilitySwitch::AccessibilitySwitch(std::optional<helpers::ProcessRecordFiles> records)
    : records_(std::move(records)) {}

std::optional<helpers::ProcessRecordFiles> AccessibilitySwitch::recordsInRuntimeFolder() {
    return helpers::ProcessRecordFiles::inRuntimeFolder(std::string(helpers::accessibilityRecordPrefix));
}

void AccessibilitySwitch::turnOn() {
    std::lock_guard lock(mutex_);
    if (records_ && !leftoversTaken_) {
        leftoversTaken_ = true;
        for (const auto& [pid, text] : records_->leftovers(::getpid())) {
            turnedOn_ = turnedOn_ || text == turnedOnRecord;
            records_->remove(pid);
        }
        if (turnedOn_) records_->save(::getpid(), turnedOnRecord);
    }
    if (platform::AccessibilityBus::enabled() != false) return;  // on, or no session's switch to turn
    // Recorded first, so that no kill can leave the switch on unrecorded.
    turnedOn_ = true;
    if (records_) records_->save(::getpid(), turnedOnRecord);
    platform::AccessibilityBus::setEnabled(true);
}

void AccessibilitySwitch::restore() {
    std::lock_guard lock(mutex_);
    if (!turnedOn_) return;
    turnedOn_ = false;
    if (records_) {
        if (!records_->exists(::getpid())) return;
        records_->remove(::getpid());
    }
    platform::AccessibilityBus::setEnabled(false);
}

}  // namespace tolvex::fieldwatch
