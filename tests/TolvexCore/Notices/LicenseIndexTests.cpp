#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Notices/LicenseIndex.hpp"

namespace tolvex {
namespace {

// A component object with the required keys and then `extra` (a JSON object's members, without braces).
std::string componentJson(const std::string& name, const std::string& extra = {}) {
    return R"({"name": ")" + name + R"(", "by": "", "version": "", "license": "MIT", "url": "https://x.org/)" + name +
           R"(", "files": [])" + (extra.empty() ? "" : ", " + extra) + "}";
}

std::string indexJson(const std::string& items, const std::string& extra = {}) {
    return R"({"app": "LICENSE")" + (extra.empty() ? "" : ", " + extra) +
           R"(, "groups": [{"id": "engines", "items": [)" + items + "]}]}";
}

// What an index decodes to, in one line: the items of each group here and on the phone, the restricted ones, and
// the app's file for no language, "ru" and "de"; "fails" when it does not decode.
std::string summary(const std::string& json) {
    LicenseIndex decoded;
    try {
        decoded = LicenseIndex::decode(json);
    } catch (const LicenseIndexError&) {
        return "fails";
    } catch (const nlohmann::json::exception&) {
        return "fails";
    }
    auto names = [](const std::vector<LicenseGroup>& groups) {
        std::string text;
        for (const LicenseGroup& group : groups) {
            text += group.id + "[";
            for (const LicenseComponent& item : group.items)
                text += item.id() + (item.restricted.value_or(false) ? "!" : "") + " ";
            text += "]";
        }
        return text;
    };
    return "here " + names(decoded.groupsHere()) + " phone " + names(decoded.phoneGroups()) + " app " +
           decoded.appFile(std::nullopt) + " " + decoded.appFile("ru") + " " + decoded.appFile("de");
}

TEST(LicenseIndex, DecodesAndSelectsByPlatform) {
    struct Case {
        const char* what;
        std::string json;
        std::string expected;
    };
    const std::vector<Case> cases{
        {"neither platform nor phone: here only", indexJson(componentJson("a")),
         "here engines[a ] phone engines[] app LICENSE LICENSE LICENSE"},
        {"the phone platform with ios false: phone only",
         indexJson(componentJson("a", R"("platform": "ios", "ios": false)")),
         "here engines[] phone engines[a ] app LICENSE LICENSE LICENSE"},
        {"this platform with ios true: here only", indexJson(componentJson("a", R"("platform": "linux", "ios": true)")),
         "here engines[a ] phone engines[] app LICENSE LICENSE LICENSE"},
        {"ios true without a platform: both", indexJson(componentJson("a", R"("ios": true)")),
         "here engines[a ] phone engines[a ] app LICENSE LICENSE LICENSE"},
        {"ios null is absent", indexJson(componentJson("a", R"("ios": null)")),
         "here engines[a ] phone engines[] app LICENSE LICENSE LICENSE"},
        {"restricted null is absent, true marks",
         indexJson(componentJson("a", R"("restricted": null)") + "," + componentJson("b", R"("restricted": true)")),
         "here engines[a b! ] phone engines[] app LICENSE LICENSE LICENSE"},
        {"another spelling ships nowhere",
         indexJson(componentJson("a", R"("platform": "Linux")") + "," + componentJson("b", R"("platform": "ios ")")),
         "here engines[] phone engines[] app LICENSE LICENSE LICENSE"},
        {"a group of the other platform stays, empty",
         R"({"app": "LICENSE", "groups": [{"id": "models", "items": [)" + componentJson("m", R"("platform": "ios")") +
             R"(]}, {"id": "engines", "items": [)" + componentJson("e") + "]}]}",
         "here models[]engines[e ] phone models[m ]engines[] app LICENSE LICENSE LICENSE"},
        {"a mapped language", indexJson(componentJson("a"), R"("appLocalized": {"ru": "LICENSE.ru"})"),
         "here engines[a ] phone engines[] app LICENSE LICENSE.ru LICENSE"},
        {"an empty map", indexJson(componentJson("a"), R"("appLocalized": {})"),
         "here engines[a ] phone engines[] app LICENSE LICENSE LICENSE"},
        {"a null map", indexJson(componentJson("a"), R"("appLocalized": null)"),
         "here engines[a ] phone engines[] app LICENSE LICENSE LICENSE"},
        {"empty files, maker and version, unknown keys",
         indexJson(componentJson("a", R"("extra": [1, 2])"), R"("comment": "x")"),
         "here engines[a ] phone engines[] app LICENSE LICENSE LICENSE"},
        {"no url", indexJson(R"({"name": "a", "by": "", "version": "", "license": "MIT", "files": []})"), "fails"},
        {"a null url",
         indexJson(R"({"name": "a", "by": "", "version": "", "license": "MIT", "url": null, "files": []})"), "fails"},
        {"a number for a name",
         indexJson(R"({"name": 1, "by": "", "version": "", "license": "MIT", "url": "", "files": []})"), "fails"},
        {"a file that is not text", indexJson(componentJson("a", R"("files": ["A", 2])")), "fails"},
        {"ios as text", indexJson(componentJson("a", R"("ios": "yes")")), "fails"},
        {"a localized file that is not text", indexJson(componentJson("a"), R"("appLocalized": {"ru": 1})"), "fails"},
        {"no groups", R"({"app": "LICENSE"})", "fails"},
        {"a group without items", R"({"app": "LICENSE", "groups": [{"id": "engines"}]})", "fails"},
        {"no app", R"({"groups": []})", "fails"},
        {"not an object", R"(["app"])", "fails"},
        {"not JSON", R"({"app": )", "fails"},
    };
    for (const Case& test : cases) EXPECT_EQ(summary(test.json), test.expected) << test.what;
}

TEST(LicenseIndex, KeepsEveryFieldOfAComponent) {
    const LicenseIndex decoded = LicenseIndex::decode(
        R"({"app": "LICENSE", "groups": [{"id": "engines", "items": [{"name": "libcurl", "by": "Daniel Stenberg",
            "version": "8.14", "license": "curl", "url": "https://curl.se", "files": ["curl.txt", "curl-notice.txt"],
            "platform": "linux"}]}]})");
    const LicenseComponent& item = decoded.groups.at(0).items.at(0);
    EXPECT_EQ(item.name, "libcurl");
    EXPECT_EQ(item.by, "Daniel Stenberg");
    EXPECT_EQ(item.version, "8.14");
    EXPECT_EQ(item.license, "curl");
    EXPECT_EQ(item.url, "https://curl.se");
    EXPECT_EQ(item.files, (std::vector<std::string>{"curl.txt", "curl-notice.txt"}));
    EXPECT_EQ(item.platform, "linux");
    EXPECT_FALSE(item.restricted.has_value());
    EXPECT_FALSE(item.ios.has_value());
}

}  // namespace
}  // namespace tolvex
