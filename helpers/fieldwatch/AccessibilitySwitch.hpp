#pragma once

#include <mutex>
#include <optional>

#include "records/ProcessRecordFiles.hpp"

// fieldwatch needs the session's accessibility switch on while it runs, but the switch is the user's setting
// (the bus launcher keeps it in GSettings, for good). So fieldwatch turns it back off at exit when it was the
// one that turned it on. That it did is kept in a record file: a start after a kill takes the record over, and
// the user's setting is back once that process ends. The app removes the record when its own request for
// accessibility turns the switch on, since the user then wants it on. Safe from any thread.
namespace tolvex::fieldwatch {

class AccessibilitySwitch {
public:
    explicit AccessibilitySwitch(std::optional<helpers::ProcessRecordFiles> records = recordsInRuntimeFolder());

    // Turns the switch on when it is off; takes over the records of processes killed earlier.
    void turnOn();

    // Turns the switch back off when this process turned it on and its record is still there.
    void restore();

    static std::optional<helpers::ProcessRecordFiles> recordsInRuntimeFolder();

private:
    std::mutex mutex_;
    std::optional<helpers::ProcessRecordFiles> records_;
    bool leftoversTaken_ = false;
    bool turnedOn_ = false;
};

}  // namespace tolvex::fieldwatch
