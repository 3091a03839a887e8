#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace tolvex::DemoFolder {

// Whether `name` is one of the files a demo recording writes: "f-*.png", "speech-*.wav" or "timeline.json".
bool isRecordingName(const std::string& name);

// Makes `value` an empty recording folder: a missing one is made (0700, with its parents); an earlier run's
// output is deleted, file by file. Anything else there (another file, a folder, a link, an empty value, a path
// that is not a folder) is refused without deleting anything: the answer is then the reason, for the developer.
// The folder's contents are looked at once, so the work is linear in them.
std::optional<std::string> prepare(const std::string& value);

}  // namespace tolvex::DemoFolder
