#include "Notices/LicenseIndex.hpp"

#include <nlohmann/json.hpp>

namespace tolvex {

namespace {

using nlohmann::json;

const json& requiredKey(const json& parent, const char* key) {
    const auto found = parent.find(key);
    if (found == parent.end() || found->is_null()) throw LicenseIndexError(std::string("missing \"") + key + "\"");
    return *found;
}

const json* optionalKey(const json& parent, const char* key) {
    const auto found = parent.find(key);
    return found == parent.end() || found->is_null() ? nullptr : &*found;
}

std::string asText(const json& value, const char* key) {
    if (!value.is_string()) throw LicenseIndexError(std::string("\"") + key + "\" is not a string");
    return value.get<std::string>();
}

bool asFlag(const json& value, const char* key) {
    if (!value.is_boolean()) throw LicenseIndexError(std::string("\"") + key + "\" is not a boolean");
    return value.get<bool>();
}

const json& asArray(const json& value, const char* key) {
    if (!value.is_array()) throw LicenseIndexError(std::string("\"") + key + "\" is not an array");
    return value;
}

const json& asObject(const json& value, const char* what) {
    if (!value.is_object()) throw LicenseIndexError(std::string(what) + " is not an object");
    return value;
}

LicenseComponent decodedComponent(const json& value) {
    const json& item = asObject(value, "a component");
    LicenseComponent decoded{.name = asText(requiredKey(item, "name"), "name"),
                             .by = asText(requiredKey(item, "by"), "by"),
                             .version = asText(requiredKey(item, "version"), "version"),
                             .license = asText(requiredKey(item, "license"), "license"),
                             .url = asText(requiredKey(item, "url"), "url"),
                             .files = {},
                             .restricted = std::nullopt,
                             .platform = std::nullopt,
                             .ios = std::nullopt};
    for (const json& file : asArray(requiredKey(item, "files"), "files"))
        decoded.files.push_back(asText(file, "files"));
    if (const json* restricted = optionalKey(item, "restricted"))
        decoded.restricted = asFlag(*restricted, "restricted");
    if (const json* platform = optionalKey(item, "platform")) decoded.platform = asText(*platform, "platform");
    if (const json* ios = optionalKey(item, "ios")) decoded.ios = asFlag(*ios, "ios");
    return decoded;
}

template <typename Keep>
std::vector<LicenseGroup> selectedGroups(const std::vector<LicenseGroup>& groups, Keep keep) {
    std::vector<LicenseGroup> kept;
    for (const LicenseGroup& group : groups) {
        LicenseGroup& copy = kept.emplace_back(LicenseGroup{.id = group.id, .items = {}});
        for (const LicenseComponent& item : group.items) {
            if (keep(item)) copy.items.push_back(item);
        }
    }
    return kept;
}

}  // namespace

LicenseIndex LicenseIndex::decode(std::string_view bytes) {
    const json root = json::parse(bytes);
    asObject(root, "the index");
    LicenseIndex index{.app = asText(requiredKey(root, "app"), "app"), .appLocalized = {}, .groups = {}};
    if (const json* localized = optionalKey(root, "appLocalized")) {
        auto& files = index.appLocalized.emplace();
        for (const auto& [language, file] : asObject(*localized, "\"appLocalized\"").items())
            files.emplace(language, asText(file, "appLocalized"));
    }
    for (const json& value : asArray(requiredKey(root, "groups"), "groups")) {
        const json& group = asObject(value, "a group");
        LicenseGroup& decoded =
            index.groups.emplace_back(LicenseGroup{.id = asText(requiredKey(group, "id"), "id"), .items = {}});
        for (const json& item : asArray(requiredKey(group, "items"), "items"))
            decoded.items.push_back(decodedComponent(item));
    }
    return index;
}

std::vector<LicenseGroup> LicenseIndex::groupsHere() const {
    return selectedGroups(groups, [](const LicenseComponent& item) { return item.shipsHere(); });
}

std::vector<LicenseGroup> LicenseIndex::phoneGroups() const {
    return selectedGroups(groups, [](const LicenseComponent& item) { return item.shipsOnPhone(); });
}

const std::string& LicenseIndex::appFile(const std::optional<std::string>& language) const {
    if (language && appLocalized) {
        const auto found = appLocalized->find(*language);
        if (found != appLocalized->end()) return found->second;
    }
    return app;
}

}  // namespace tolvex
