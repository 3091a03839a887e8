#pragma once

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace tolvex {

// A file that was read and parsed but whose contents are not of the expected form.
class FileCorruptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The data the app carries in shared.json: default settings, presets, prompts, catalogues and
// every UI text. Read once and never changed, so any thread may read it, and its copies share the one parsed
// tree (half a megabyte) instead of copying it. A member of the wrong shape is no error: each reader below answers
// its fallback instead.
class SharedData {
public:
    // Reads and parses the file. Throws std::system_error when it cannot be read,
    // nlohmann::json::parse_error when it is not JSON and FileCorruptError when the top level is
    // not an object.
    explicit SharedData(const std::filesystem::path& file);

    // The shared.json the app uses: <folder of the running program>/../share/tolvex/shared.json, and
    // nothing else, whether it is there or not. The build tree is laid out the same way (its
    // share/tolvex links to the source tree's resources), so that a program never reads a folder
    // that only the machine it was built on has. Throws std::runtime_error when the running
    // program's folder cannot be told.
    static std::filesystem::path resourceFile();

    // The file's top-level object.
    const nlohmann::json& root() const { return *root_; }

    // Each reader computes its answer from root() on every call.
    nlohmann::json presets() const;  // "presets" when an object, else {}
    nlohmann::json texts() const;    // "i18n" when an object of objects of texts, else {}
    // The same tables without a copy: a part of the one parsed tree, kept alive by the pointer.
    std::shared_ptr<const nlohmann::json> textTables() const;
    nlohmann::json cloudPresets() const;     // presets' "CLOUD_PRESETS" when an array of objects, else []
    nlohmann::json defaultSettings() const;  // presets' "DEFAULT_SETTINGS" when an object, else {}
    // The interface languages offered, in order: "locales"' "LOCALES" when an array of objects of texts (each
    // with "code", the language's two-letter code, and "name", its name in itself), else [].
    nlohmann::json locales() const;

private:
    std::shared_ptr<const nlohmann::json> root_;
};

}  // namespace tolvex
