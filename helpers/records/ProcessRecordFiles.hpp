#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tolvex::helpers {

// What a helper process changed on the desktop and must undo, kept on disk so that the next start can undo it
// when this process was killed first: one file per process ("<prefix><pid>.json") in one folder (the user's
// runtime folder), readable by its user alone.
class ProcessRecordFiles {
public:
    static constexpr std::size_t largestFile = 1 << 20;

    ProcessRecordFiles(std::filesystem::path folder, std::string prefix);

    // In $XDG_RUNTIME_DIR; nullopt when that is unset or not an absolute path.
    static std::optional<ProcessRecordFiles> inRuntimeFolder(std::string prefix);

    // Replaces the record of process `pid` atomically (mode 0600); false when it could not be written.
    bool save(pid_t pid, std::string_view text) const;
    void remove(pid_t pid) const;
    // Removes the records of every process, running or not.
    void removeAll() const;
    bool exists(pid_t pid) const;

    // The texts of the records of processes of this program that no longer run (`self` counts as not running:
    // a record under its pid is an earlier process's). Files that are not regular files of this user or are
    // larger than largestFile are passed over.
    std::vector<std::pair<pid_t, std::string>> leftovers(pid_t self) const;

private:
    std::filesystem::path file(pid_t pid) const;
    std::optional<pid_t> pidOfFile(const std::string& fileName) const;

    std::filesystem::path folder_;
    std::string prefix_;
};

}  // namespace tolvex::helpers
