#pragma once

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tolvex {

// One component the notices name: a library, engine or model the app includes or downloads.
struct LicenseComponent {
    std::string name;
    std::string by;  // maker, may be empty
    std::string version;
    std::string license;  // the licence's short name
    std::string url;
    std::vector<std::string> files;       // its licence and notice files in the notices folder, in print order
    std::optional<bool> restricted;       // a model whose licence restricts its use
    std::optional<std::string> platform;  // "linux" or "ios": ships only there; none ships here
    std::optional<bool> ios;              // without a platform: also ships on the phone

    const std::string& id() const { return name; }
    // Exact comparisons: any other spelling of the platform ships nowhere.
    bool shipsHere() const { return !platform || *platform == "linux"; }
    bool shipsOnPhone() const { return platform ? *platform == "ios" : ios.value_or(false); }
};

struct LicenseGroup {
    std::string id;  // the key its title is looked up by
    std::vector<LicenseComponent> items;
};

// What a notices index is not: a missing required key, a null where a value belongs or a value of the wrong type.
class LicenseIndexError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The notices folder's "index.json": the app's licence files and the components in their groups.
struct LicenseIndex {
    std::string app;                                                 // the app licence's file in the default language
    std::optional<std::map<std::string, std::string>> appLocalized;  // language code to file
    std::vector<LicenseGroup> groups;

    // The whole index, or throws LicenseIndexError (or nlohmann::json::parse_error for bytes that are not JSON):
    // there is no partial index. Keys it does not know are ignored.
    static LicenseIndex decode(std::string_view bytes);

    // Every group in order, each keeping only the items that ship here (or on the phone); a group left without
    // items stays, empty.
    std::vector<LicenseGroup> groupsHere() const;
    std::vector<LicenseGroup> phoneGroups() const;
    // The licence file for the language when the index maps it, else `app`.
    const std::string& appFile(const std::optional<std::string>& language) const;
};

}  // namespace tolvex
