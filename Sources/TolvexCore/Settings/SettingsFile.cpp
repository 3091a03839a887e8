#include "Settings/SettingsFile.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <string_view>

#include "Files/FileBytes.hpp"
#include "Platform/UniqueFd.hpp"
#include "Text/JSONNesting.hpp"

namespace tolvex {

namespace {

using nlohmann::json;

// The bytes of an open regular file of at most `limit` bytes; none when it cannot be read.
std::optional<std::string> boundedBytes(int fd, std::size_t limit) {
    struct stat status {};
    if (::fstat(fd, &status) != 0) return std::nullopt;
    if (static_cast<std::size_t>(status.st_size) > limit) return std::nullopt;
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return std::nullopt;
        if (count == 0) return bytes;
        bytes.append(buffer, static_cast<std::size_t>(count));
        if (bytes.size() > limit) return std::nullopt;  // it grew while being read
    }
}

}  // namespace

SettingsFile SettingsFile::read(const std::filesystem::path& file) {
    const platform::UniqueFd fd(openRegularFile(file));
    if (fd.get() < 0) return {errno == ENOENT || errno == ENOTDIR ? State::missing : State::damaged, {}};
    const auto bytes = boundedBytes(fd.get(), maxBytes);
    if (!bytes || text::nestingOf(*bytes) > maxNesting) return {State::damaged, {}};
    json parsed = json::parse(*bytes, nullptr, false);
    if (!parsed.is_object()) return {State::damaged, {}};
    return {State::read, std::move(parsed.get_ref<SettingsMap&>())};
}

}  // namespace tolvex
