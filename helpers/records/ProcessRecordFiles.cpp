#include "records/ProcessRecordFiles.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <fstream>
#include <system_error>

#include "Files/AtomicFile.hpp"

namespace tolvex::helpers {

namespace {

constexpr std::string_view suffix = ".json";

// The whole file, when it is a regular file of this user and small enough; a symbolic link is not followed.
std::optional<std::string> readRecordFile(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    struct stat info {};
    std::optional<std::string> text;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
        static_cast<std::size_t>(info.st_size) <= ProcessRecordFiles::largestFile) {
        std::string bytes(static_cast<std::size_t>(info.st_size), '\0');
        if (::read(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size())) text = std::move(bytes);
    }
    ::close(fd);
    return text;
}

std::string processName(const std::string& pid) {
    std::ifstream file("/proc/" + pid + "/comm");
    std::string name;
    std::getline(file, name);
    return name;
}

// Whether `pid` is a running process of the same program name as this one.
bool isRunningSibling(pid_t pid) {
    const auto name = processName(std::to_string(pid));
    return !name.empty() && name == processName("self");
}

}  // namespace

ProcessRecordFiles::ProcessRecordFiles(std::filesystem::path folder, std::string prefix)
    : folder_(std::move(folder)), prefix_(std::move(prefix)) {}

std::optional<ProcessRecordFiles> ProcessRecordFiles::inRuntimeFolder(std::string prefix) {
    const char* folder = std::getenv("XDG_RUNTIME_DIR");
    if (!folder || !std::filesystem::path(folder).is_absolute()) return std::nullopt;
    return ProcessRecordFiles(folder, std::move(prefix));
}

bool ProcessRecordFiles::save(pid_t pid, std::string_view text) const {
    try {
        writeFileAtomically(file(pid), text, 0600);
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

void ProcessRecordFiles::remove(pid_t pid) const {
    std::error_code ignored;
    std::filesystem::remove(file(pid), ignored);
}

void ProcessRecordFiles::removeAll() const {
    std::error_code error;
    for (std::filesystem::directory_iterator entry(folder_, error), end; !error && entry != end;
         entry.increment(error)) {
        if (const auto pid = pidOfFile(entry->path().filename().string())) remove(*pid);
    }
}

bool ProcessRecordFiles::exists(pid_t pid) const {
    std::error_code ignored;
    return std::filesystem::exists(file(pid), ignored);
}

std::vector<std::pair<pid_t, std::string>> ProcessRecordFiles::leftovers(pid_t self) const {
    std::vector<std::pair<pid_t, std::string>> result;
    std::error_code error;
    for (std::filesystem::directory_iterator entry(folder_, error), end; !error && entry != end;
         entry.increment(error)) {
        const auto pid = pidOfFile(entry->path().filename().string());
        if (!pid || (*pid != self && isRunningSibling(*pid))) continue;
        if (auto text = readRecordFile(entry->path())) result.emplace_back(*pid, std::move(*text));
    }
    return result;
}

std::filesystem::path ProcessRecordFiles::file(pid_t pid) const {
    return folder_ / (prefix_ + std::to_string(pid) + std::string(suffix));
}

std::optional<pid_t> ProcessRecordFiles::pidOfFile(const std::string& fileName) const {
    if (!fileName.starts_with(prefix_) || !fileName.ends_with(suffix)) return std::nullopt;
    const std::string_view digits(fileName.data() + prefix_.size(), fileName.size() - prefix_.size() - suffix.size());
    pid_t pid = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
    if (error != std::errc() || end != digits.data() + digits.size() || pid <= 0) return std::nullopt;
    return pid;
}

}  // namespace tolvex::helpers
