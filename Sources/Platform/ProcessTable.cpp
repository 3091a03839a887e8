/*
 * Answers questions about processes from the text files and links under /proc, read anew on each
 * call; only the clock tick rate is kept. File contents come in through read(), and ids and
 * counters pass through parseNumber(), which rejects malformed text. A failed read becomes an
 * absent or empty answer, so callers cannot tell an ended process from an unreadable one.
 */
#include "Platform/ProcessTable.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>

namespace tolvex::platform::ProcessTable {
namespace {

// Accepts a text only if all of it is one number in range: "12" gives 12, while "", "12x", " 12"
// and an overflowing value give nothing.
template <class Number>
std::optional<Number> parseNumber(std::string_view text) {
    Number value{};
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The numeric entries of a folder, such as the process ids in /proc or the thread ids in /proc/<pid>/task.
std::vector<pid_t> numericEntries(const std::string& folder) {
    std::vector<pid_t> result;
    DIR* directory = opendir(folder.c_str());
    if (!directory) return result;
    while (const dirent* entry = readdir(directory)) {
        // Names such as "self" or ".." do not parse as numbers and drop out here.
        if (auto id = parseNumber<pid_t>(entry->d_name); id && *id > 0) result.push_back(*id);
    }
    closedir(directory);
    return result;
}

std::string processFolder(pid_t pid) { return "/proc/" + std::to_string(pid); }

}  // namespace

std::optional<std::string> read(const std::string& path, std::size_t limit) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string text;
    char buffer[8192];
    bool failed = false;
    // Reads until end of file instead of asking for a size first, as files in /proc generally
    // report a size of 0. The limit is exact: with 10000, the first call asks for 8192 bytes and,
    // if it gets them, the next for 1808.
    while (text.size() < limit) {
        const ssize_t count = ::read(fd, buffer, std::min(sizeof buffer, limit - text.size()));
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) failed = true;
        if (count <= 0) break;
        text.append(buffer, static_cast<std::size_t>(count));
    }
    close(fd);
    // An error part of the way through discards what was read, so a caller never takes a cut text
    // for a whole one.
    if (failed) return std::nullopt;
    return text;
}

std::optional<Stat> parseStat(std::string_view text) {
    // "pid (name) state ppid ..."; the name ends at the last ')'.
    const auto nameEnd = text.rfind(')');
    if (nameEnd == std::string_view::npos) return std::nullopt;
    std::vector<std::string_view> fields;  // fields[0] is field 3 of proc(5): the state
    std::size_t position = nameEnd + 1;
    // Index i holds field i + 3, so the last one needed, field 24, is at index 21 and splitting
    // can stop after 22.
    while (position < text.size() && fields.size() < 22) {
        while (position < text.size() && (text[position] == ' ' || text[position] == '\n')) ++position;
        const std::size_t start = position;
        while (position < text.size() && text[position] != ' ' && text[position] != '\n') ++position;
        if (position > start) fields.push_back(text.substr(start, position - start));
    }
    if (fields.size() < 22 || fields[0].size() != 1) return std::nullopt;
    auto parent = parseNumber<pid_t>(fields[1]);
    auto user = parseNumber<std::uint64_t>(fields[11]);      // field 14, utime
    auto system = parseNumber<std::uint64_t>(fields[12]);    // field 15, stime
    auto start = parseNumber<std::uint64_t>(fields[19]);     // field 22, starttime
    auto resident = parseNumber<std::uint64_t>(fields[21]);  // field 24, rss
    if (!parent || !user || !system || !start || !resident) return std::nullopt;
    return Stat{fields[0][0], *parent, *user, *system, *start, *resident};
}

std::optional<Stat> stat(pid_t pid) {
    if (pid <= 0) return std::nullopt;
    auto text = read(processFolder(pid) + "/stat", 4096);
    if (!text) return std::nullopt;
    return parseStat(*text);
}

long clockTicksPerSecond() {
    // Worked out once, on the first call, and safe when threads race for it; 100 stands in if
    // sysconf gives no positive value.
    static const long ticks = [] {
        const long value = sysconf(_SC_CLK_TCK);
        return value > 0 ? value : 100;
    }();
    return ticks;
}

std::vector<pid_t> allPids() { return numericEntries("/proc"); }

std::vector<pid_t> children(pid_t pid) {
    std::vector<pid_t> result;
    if (pid <= 0) return result;
    const std::string tasks = processFolder(pid) + "/task/";
    for (pid_t task : numericEntries(tasks)) {
        auto text = read(tasks + std::to_string(task) + "/children");
        // A thread that has ended since the listing is skipped, and the children of the others
        // still count.
        if (!text) continue;
        std::string_view rest = *text;
        // The ids are separated by spaces. From "12 34 " the loop takes 12, then 34, and ends on
        // the empty rest; without the last space it ends at the break.
        while (!rest.empty()) {
            const auto space = rest.find(' ');
            if (auto child = parseNumber<pid_t>(rest.substr(0, space)); child && *child > 0) result.push_back(*child);
            if (space == std::string_view::npos) break;
            rest.remove_prefix(space + 1);
        }
    }
    return result;
}

std::string executablePath(pid_t pid) {
    if (pid <= 0) return {};
    char buffer[4096];
    const ssize_t length = readlink((processFolder(pid) + "/exe").c_str(), buffer, sizeof buffer);
    if (length <= 0) return {};
    // readlink adds no terminating zero, so the length it returned sets the end of the string.
    return std::string(buffer, static_cast<std::size_t>(length));
}

std::string commandName(pid_t pid) {
    if (pid <= 0) return {};
    auto name = read(processFolder(pid) + "/comm").value_or(std::string());
    // The kernel ends the name with a newline, which is not part of it.
    if (name.ends_with('\n')) name.pop_back();
    return name;
}

std::string commandLine(pid_t pid, std::size_t limit) {
    if (pid <= 0) return {};
    return read(processFolder(pid) + "/cmdline", limit).value_or(std::string());
}

}  // namespace tolvex::platform::ProcessTable
