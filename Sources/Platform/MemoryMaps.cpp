#include "Platform/MemoryMaps.hpp"

#include <charconv>
#include <string>

#include "Platform/ProcessTable.hpp"

namespace tolvex::platform::MemoryMaps {
namespace {

// A mapping's header: "start-end perms offset dev inode [path]"; absent for the "Name: value kB" lines.
std::optional<std::string_view> mappingPath(std::string_view line) {
    const auto firstSpace = line.find(' ');
    if (firstSpace == std::string_view::npos || firstSpace == 0 || line[firstSpace - 1] == ':') return std::nullopt;
    if (line.substr(0, firstSpace).find('-') == std::string_view::npos) return std::nullopt;
    std::size_t position = firstSpace;
    for (int field = 0; field < 4; ++field) {  // perms, offset, dev, inode
        while (position < line.size() && line[position] == ' ') ++position;
        while (position < line.size() && line[position] != ' ') ++position;
    }
    while (position < line.size() && line[position] == ' ') ++position;
    return line.substr(position);
}

// "Name:   1234 kB" gives the name and the value in bytes.
bool field(std::string_view line, std::string_view& name, std::uint64_t& bytes) {
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) return false;
    name = line.substr(0, colon);
    auto value = line.substr(colon + 1);
    const auto digits = value.find_first_not_of(' ');
    if (digits == std::string_view::npos) return false;
    value.remove_prefix(digits);
    std::uint64_t kilobytes = 0;
    auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), kilobytes);
    if (error != std::errc() || std::string_view(end, value.data() + value.size()) != " kB") return false;
    bytes = kilobytes * 1024;
    return true;
}

}  // namespace

Totals parse(std::string_view smaps, std::string_view prefix) {
    Totals totals;
    bool underPrefix = false;
    while (!smaps.empty()) {
        const auto end = smaps.find('\n');
        const auto line = smaps.substr(0, end);
        smaps.remove_prefix(end == std::string_view::npos ? smaps.size() : end + 1);
        if (auto path = mappingPath(line)) {
            underPrefix = !prefix.empty() && path->starts_with(prefix);
            continue;
        }
        std::string_view name;
        std::uint64_t bytes = 0;
        if (!field(line, name, bytes)) continue;
        const bool privateClean = name == "Private_Clean";
        if (privateClean || name == "Private_Dirty") totals.privateBytes += bytes;
        if (name == "Swap") totals.swapBytes += bytes;
        if (underPrefix && (privateClean || name == "Shared_Clean")) totals.prefixClean += bytes;
        if (underPrefix && privateClean) totals.prefixPrivateClean += bytes;
    }
    return totals;
}

std::optional<Totals> read(pid_t pid, std::string_view prefix) {
    if (pid <= 0) return std::nullopt;
    const std::string file = "/proc/" + std::to_string(pid) + (prefix.empty() ? "/smaps_rollup" : "/smaps");
    auto text = ProcessTable::read(file);
    if (!text || text->empty()) return std::nullopt;
    return parse(*text, prefix);
}

}  // namespace tolvex::platform::MemoryMaps
