#include "Notices/Licenses.hpp"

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
    auto bytes = readSmallFile(file, limit);
    if (!bytes || lossyUtf8(*bytes) != *bytes) return std::nullopt;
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
