#include "Notices/Licenses.hpp"

#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "Files/FileBytes.hpp"
#include "Notices/LicenseDocument.hpp"
#include "Notices/LicenseIndex.hpp"
#include "Settings/SharedData.hpp"
#include "Text/LossyUtf8.hpp"

namespace tolvex {

namespace {

std::optional<std::filesystem::path> foundFolder() {
    try {
        return SharedData::resourceFile().parent_path() / "licenses";
    } catch (const std::runtime_error&) {
        return std::nullopt;
    }
}

std::optional<std::filesystem::path>& chosenFolder() {
    static std::optional<std::filesystem::path> chosen = foundFolder();
    return chosen;
}

}  // namespace

std::optional<std::filesystem::path> Licenses::folder() { return chosenFolder(); }

void Licenses::setFolderForTesting(std::optional<std::filesystem::path> folder) { chosenFolder() = std::move(folder); }

std::optional<std::string> Licenses::readText(const std::filesystem::path& file, std::size_t limit) {
    const int descriptor = openRegularFile(file);
    if (descriptor < 0) return std::nullopt;
    std::string bytes;
    char buffer[1 << 16];
    bool failed = false;
    while (bytes.size() <= limit) {
        const ssize_t got = ::read(descriptor, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            failed = got < 0;
            break;
        }
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(descriptor);
    if (failed || bytes.size() > limit || lossyUtf8(bytes) != bytes) return std::nullopt;
    return bytes;
}

std::optional<std::string> Licenses::document(const std::filesystem::path& folder,
                                              const std::optional<std::string>& language) {
    const std::optional<std::string> bytes = readText(folder / "index.json", maxIndexBytes);
    if (!bytes) return std::nullopt;
    std::optional<LicenseIndex> index;
    try {
        index = LicenseIndex::decode(*bytes);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    const auto read = [&folder](const std::string& file) { return readText(folder / file, maxFileBytes); };
    return LicenseDocument::compose(*index, read, language, LicenseDocument::Platform::here);
}

}  // namespace tolvex
