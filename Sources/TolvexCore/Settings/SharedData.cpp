/*
 * Loads shared.json once into an immutable, shared JSON tree and hands out parts of it after
 * checking their shape. Loading throws on a bad file, while a reader that finds a member missing
 * or misshapen answers an empty object or array. Members nested in another, such as the presets'
 * own lists, pass two checks in turn, so a bad outer member also ends in the inner fallback.
 */
#include "Settings/SharedData.hpp"

#include <algorithm>
#include <stdexcept>

#include "Files/FileBytes.hpp"
#include "Platform/ProcessInfo.hpp"

namespace tolvex {

namespace {

using nlohmann::json;

// Iterating a JSON object visits its values, so only those are checked. An empty object passes.
bool isObjectOfTexts(const json& value) {
    if (!value.is_object()) return false;
    for (const auto& entry : value) {
        if (!entry.is_string()) return false;
    }
    return true;
}

template <typename Check>
bool isArrayOf(const json& value, Check accepts) {
    if (!value.is_array()) return false;
    for (const auto& entry : value) {
        if (!accepts(entry)) return false;
    }
    return true;
}

// The member `key` of `object` when `accepts` it, else `fallback`.
template <typename Check>
json member(const json& object, const char* key, Check accepts, json fallback) {
    auto found = object.find(key);
    if (found == object.end() || !accepts(*found)) return fallback;
    return *found;
}

}  // namespace

SharedData::SharedData(const std::filesystem::path& file) {
    json parsed = json::parse(readFileBytes(file));
    if (!parsed.is_object()) throw FileCorruptError(file.string() + " does not hold a JSON object");
    root_ = std::make_shared<const json>(std::move(parsed));
}

std::filesystem::path SharedData::resourceFile() {
    const auto programs = platform::ProcessInfo::executableFolder();
    if (!programs) throw std::runtime_error("cannot tell the folder of the running program");
    return (*programs / ".." / "share" / "tolvex" / "shared.json").lexically_normal();
}

json SharedData::presets() const {
    return member(
        *root_, "presets", [](const json& value) { return value.is_object(); }, json::object());
}

json SharedData::texts() const { return *textTables(); }

std::shared_ptr<const json> SharedData::textTables() const {
    const auto found = root_->find("i18n");
    // One table with a single entry that is not a text rejects the whole of "i18n", not just that
    // table.
    const bool tables =
        found != root_->end() && found->is_object() &&
        std::all_of(found->begin(), found->end(), [](const json& table) { return isObjectOfTexts(table); });
    if (!tables) return std::make_shared<const json>(json::object());
    // The aliasing constructor points at the "i18n" member but shares ownership of the whole tree,
    // so the tables stay valid after this SharedData is gone.
    return std::shared_ptr<const json>(root_, &*found);
}

json SharedData::cloudPresets() const {
    auto isArrayOfObjects = [](const json& value) {
        return isArrayOf(value, [](const json& entry) { return entry.is_object(); });
    };
    return member(presets(), "CLOUD_PRESETS", isArrayOfObjects, json::array());
}

json SharedData::locales() const {
    auto isArrayOfTextObjects = [](const json& value) { return isArrayOf(value, isObjectOfTexts); };
    const json group = member(
        *root_, "locales", [](const json& value) { return value.is_object(); }, json::object());
    return member(group, "LOCALES", isArrayOfTextObjects, json::array());
}

json SharedData::defaultSettings() const {
    return member(
        presets(), "DEFAULT_SETTINGS", [](const json& value) { return value.is_object(); }, json::object());
}

}  // namespace tolvex
