#include "Platform/MachineFacts.hpp"

#include <limits.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

namespace tolvex::platform::MachineFacts {

namespace {

std::optional<std::string> contents(const std::filesystem::path& file) {
    std::ifstream stream(file, std::ios::binary);
    if (!stream) return std::nullopt;
    std::string text{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
    if (stream.bad()) return std::nullopt;
    return text;
}

}  // namespace

std::optional<std::string> machineId(const std::filesystem::path& root) {
    const auto text = contents(root / "etc/machine-id");
    if (!text) return std::nullopt;
    constexpr std::string_view space = " \t\r\n";
    const auto first = text->find_first_not_of(space);
    if (first == std::string::npos) return std::nullopt;
    return text->substr(first, text->find_last_not_of(space) - first + 1);
}

std::optional<std::string> hostName() {
    char name[HOST_NAME_MAX + 1] = {};
    if (gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return std::nullopt;
    return std::string(name);
}

std::optional<std::string> dmiValue(std::string_view name, const std::filesystem::path& root) {
    return contents(root / "sys/class/dmi/id" / name);
}

}  // namespace tolvex::platform::MachineFacts
