/*
 * Decides whether a folder may hold a new demo recording and empties it if so. prepare makes a
 * missing folder, or checks an existing one entry by entry against isRecordingName before
 * deleting; no value means success, a string the reason for refusal.
 */
#include "SelfCheck/DemoFolder.hpp"

#include <system_error>
#include <vector>

namespace tolvex::DemoFolder {

namespace fs = std::filesystem;

namespace {

// The strict comparison demands at least one character between head and tail: "f-.png" has 6, not
// more than 2 + 4, and fails, while "f-1.png" with 7 passes.
bool framed(const std::string& name, const std::string& head, const std::string& tail) {
    return name.size() > head.size() + tail.size() && name.starts_with(head) && name.ends_with(tail);
}

}  // namespace

bool isRecordingName(const std::string& name) {
    return name == "timeline.json" || framed(name, "f-", ".png") || framed(name, "speech-", ".wav");
}

std::optional<std::string> prepare(const std::string& value) {
    if (value.empty()) return "TOLVEX_DEMO_DIR is empty";
    const fs::path dir(value);
    std::error_code error;
    const auto status = fs::status(dir, error);
    if (status.type() == fs::file_type::not_found) {
        fs::create_directories(dir, error);
        if (error) return "could not make " + value + ": " + error.message();
        // Replaces the default mode on the last folder only; parents made along the way keep
        // theirs.
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace, error);
        return std::nullopt;
    }
    if (status.type() != fs::file_type::directory) return value + " is not a folder";
    // Everything is checked before anything goes, so a refused folder is left as it was.
    std::vector<fs::path> earlier;
    for (fs::directory_iterator entry(dir, error), end; !error && entry != end; entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        // is_regular_file follows links, so a link named "f-1.png" to a regular file is caught
        // only by the is_symlink test.
        if (!entry->is_regular_file(error) || entry->is_symlink(error) || !isRecordingName(name))
            return value + " holds " + name + ", which no recording writes; nothing was deleted";
        earlier.push_back(entry->path());
    }
    // A failed read also ends the loop, so this test keeps a partly read folder from being
    // emptied.
    if (error) return "could not read " + value + ": " + error.message();
    for (const auto& file : earlier) fs::remove(file, error);
    return std::nullopt;
}

}  // namespace tolvex::DemoFolder
