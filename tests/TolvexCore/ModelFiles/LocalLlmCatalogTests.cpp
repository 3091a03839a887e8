/*
 * Checks how LocalLlmCatalog turns the localLlm object of a shared.json into models, retired
 * entries, a default id and idle options, and how a model is looked up by id. Most tests write a
 * small JSON document to a temporary file and read it through SharedData, the route the shipped
 * file also takes in the last test. The reading is forgiving: a member of the wrong shape falls
 * back to its default, and a lookup ends in some model as long as the catalogue has one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>

#include "ModelFiles/LocalLlmCatalog.hpp"
#include "Settings/SharedData.hpp"
#include "support/TestPaths.hpp"

namespace tolvex {
namespace {

using nlohmann::json;

// The catalogue read from a shared.json whose top level is `root`.
LocalLlmCatalog catalogOf(const json& root) {
    // Deleted again on return, so the catalogue must have read what it needs in its constructor.
    test::TempDir dir;
    // The temporary stream closes at the end of this statement, which flushes the text before
    // SharedData opens the file.
    std::ofstream(dir / "shared.json") << root.dump();
    return LocalLlmCatalog(SharedData(dir / "shared.json"));
}

LocalLlmCatalog catalogWith(const json& localLlm) { return catalogOf({{"localLlm", localLlm}}); }

std::vector<std::string> idsOf(const LocalLlmCatalog& catalog) {
    std::vector<std::string> ids;
    for (const auto& model : catalog.models) ids.push_back(model.id);
    return ids;
}

TEST(LocalLlmCatalog, ReadsEveryMember) {
    // In nlohmann's braces, a list whose entries are all pairs starting with a string becomes an
    // object; other lists become arrays. An added or dropped pair of braces therefore changes the
    // shape being tested.
    const auto catalog = catalogWith({
        {"LOCAL_LLM_MODELS",
         {{{"id", "small"},
           {"name", "Small"},
           {"repo", "owner/small-GGUF"},
           {"revision", "0123456789abcdef0123456789abcdef01234567"},
           {"files",
            {{{"name", "small.gguf"}, {"bytes", 1200}, {"sha256", std::string(64, 'a')}},
             {{"name", "small-extra.gguf"}, {"bytes", 34}}}},
           {"approxBytes", 1234},
           {"instruct", true},
           {"quality", {{"en", "good"}, {"de", "gut"}}},
           {"secondsPerSentence", 0.75},
           {"ramBytes", 5000000000LL},
           {"diskBytes", 1300}}}},
        {"DEFAULT_LOCAL_LLM", "small"},
        {"RETIRED_LOCAL_LLM",
         {{{"id", "old"}, {"replacedBy", "small"}, {"files", {"old.gguf"}}, {"bytes", 99}, {"instruct", false}}}},
        {"LOCAL_LLM_IDLE_OPTIONS", {0, 5, 30}},
        {"WHISPER_IDLE_OPTIONS", {10, 60}},
    });
    ASSERT_EQ(catalog.models.size(), 1u);
    const auto& model = catalog.models[0];
    EXPECT_EQ(model.id, "small");
    EXPECT_EQ(model.name, "Small");
    EXPECT_EQ(model.repo, "owner/small-GGUF");
    EXPECT_EQ(model.revision, "0123456789abcdef0123456789abcdef01234567");
    EXPECT_EQ(model.files, (std::vector<LocalLlmFile>{{"small.gguf", 1200, std::string(64, 'a')},
                                                      {"small-extra.gguf", 34, std::nullopt}}));
    EXPECT_EQ(model.approxBytes, 1234);
    EXPECT_TRUE(model.instruct);
    EXPECT_EQ(model.quality, (std::map<std::string, std::string>{{"de", "gut"}, {"en", "good"}}));
    EXPECT_EQ(model.secondsPerSentence, 0.75);
    // More than 32 bits can hold, so a narrower read would show here.
    EXPECT_EQ(model.ramBytes, 5000000000LL);
    EXPECT_EQ(model.diskBytes, 1300);
    EXPECT_EQ(catalog.defaultId, "small");
    EXPECT_EQ(catalog.retired, (std::vector<RetiredLocalLlm>{{"old", {"old.gguf"}, 99, "small", false}}));
    EXPECT_EQ(catalog.idleOptions, (std::vector<std::int64_t>{0, 5, 30}));
    EXPECT_EQ(catalog.whisperIdleOptions, (std::vector<std::int64_t>{10, 60}));
}

TEST(LocalLlmCatalog, AModelNeedsATextIdAndNothingElse) {
    const auto catalog =
        catalogWith({{"LOCAL_LLM_MODELS", {{{"id", "first"}}, {{"name", "no id"}}, {{"id", 7}}, {{"id", "second"}}}}});
    // The entry without an id and the one with the number 7 are skipped alone; their neighbours
    // stay, in file order.
    EXPECT_EQ(idsOf(catalog), (std::vector<std::string>{"first", "second"}));
    LocalLlmModel bare;
    bare.id = "first";
    // The name falls back to the id; the other members keep the defaults of a fresh LocalLlmModel.
    bare.name = "first";
    EXPECT_EQ(catalog.models[0], bare);
    EXPECT_EQ(bare.revision, "main");
    EXPECT_EQ(catalog.defaultId, std::nullopt);
    EXPECT_TRUE(catalog.retired.empty());
}

TEST(LocalLlmCatalog, MembersOfAnotherShapeTakeTheirDefaults) {
    const auto catalog = catalogWith({
        {"LOCAL_LLM_MODELS",
         {{{"id", "m"},
           {"name", 5},
           {"repo", nullptr},
           {"revision", false},
           {"files", {{{"name", "a.gguf"}}, "b.gguf"}},
           {"approxBytes", 1999.9},
           {"instruct", 1},
           {"quality", {{"en", "good"}, {"de", 3}}},
           {"secondsPerSentence", "fast"},
           {"ramBytes", -2.5},
           {"diskBytes", "1"}}}},
        {"DEFAULT_LOCAL_LLM", 3},
        {"RETIRED_LOCAL_LLM",
         {{{"id", "no replacement"}}, {{"id", "r"}, {"replacedBy", "m"}, {"files", {"r.gguf", 4}}}}},
        {"LOCAL_LLM_IDLE_OPTIONS", {5, "never"}},
        {"WHISPER_IDLE_OPTIONS", {5, 10.7}},
    });
    ASSERT_EQ(catalog.models.size(), 1u);
    const auto& model = catalog.models[0];
    EXPECT_EQ(model.name, "m");
    EXPECT_EQ(model.repo, "");
    EXPECT_EQ(model.revision, "main");
    // One entry that is not an object, "b.gguf", empties the whole list, the valid a.gguf
    // included. The quality map and the first idle list are lost the same way, through their 3 and
    // "never".
    EXPECT_TRUE(model.files.empty());
    // Fractions are cut toward zero, 1999.9 to 1999 and -2.5 to -2, while the text "1" is no
    // number and gives 0.
    EXPECT_EQ(model.approxBytes, 1999);
    EXPECT_FALSE(model.instruct);
    EXPECT_TRUE(model.quality.empty());
    EXPECT_EQ(model.secondsPerSentence, 0);
    EXPECT_EQ(model.ramBytes, -2);
    EXPECT_EQ(model.diskBytes, 0);
    EXPECT_EQ(catalog.defaultId, std::nullopt);
    // A retired entry without "instruct" was instruction-tuned; one without "replacedBy" is skipped.
    EXPECT_EQ(catalog.retired, (std::vector<RetiredLocalLlm>{{"r", {}, 0, "m", true}}));
    EXPECT_TRUE(catalog.idleOptions.empty());
    EXPECT_EQ(catalog.whisperIdleOptions, (std::vector<std::int64_t>{5, 10}));
}

TEST(LocalLlmCatalog, AListWithAnEntryThatIsNotAnObjectCountsAsMissing) {
    // Unlike an object without an id, which is skipped alone, the bare 3 and "x" discard the valid
    // entries beside them too.
    const auto catalog = catalogWith(
        {{"LOCAL_LLM_MODELS", {{{"id", "a"}}, 3}}, {"RETIRED_LOCAL_LLM", {{{"id", "r"}, {"replacedBy", "a"}}, "x"}}});
    EXPECT_TRUE(catalog.models.empty());
    EXPECT_TRUE(catalog.retired.empty());
}

TEST(LocalLlmCatalog, WithoutALocalLlmObjectEverythingIsEmpty) {
    // Two ways to lack the object: no member at all, and an array in its place.
    for (const auto& root : {json::object(), json{{"localLlm", {1, 2}}}}) {
        const auto catalog = catalogOf(root);
        EXPECT_TRUE(catalog.models.empty());
        EXPECT_EQ(catalog.defaultId, std::nullopt);
        EXPECT_TRUE(catalog.retired.empty());
        EXPECT_TRUE(catalog.idleOptions.empty());
        EXPECT_TRUE(catalog.whisperIdleOptions.empty());
        // Nothing to look up: an empty model, which names no file to download or load.
        EXPECT_EQ(catalog.model("any"), LocalLlmModel{});
        EXPECT_EQ(catalog.model(std::nullopt), LocalLlmModel{});
    }
}

TEST(LocalLlmCatalog, LooksModelsUp) {
    auto catalog = catalogWith({
        {"LOCAL_LLM_MODELS", {{{"id", "first"}}, {{"id", "second"}}, {{"id", "third"}}}},
        {"DEFAULT_LOCAL_LLM", "second"},
        {"RETIRED_LOCAL_LLM",
         {{{"id", "old"}, {"replacedBy", "third"}},
          {{"id", "old"}, {"replacedBy", "first"}},
          {{"id", "older"}, {"replacedBy", "old"}},
          {{"id", "gone"}, {"replacedBy", "nowhere"}}}},
    });
    // An id is sought among the models, then among the retired entries, where the first match
    // wins: "old" gives "third", not "first". A replacement must itself be a model and is not
    // followed further, so "older", replaced by "old", ends at the default, as "gone" does.
    const std::vector<std::pair<std::optional<std::string>, std::string>> cases = {
        {"first", "first"}, {"third", "third"},    {"old", "third"},         {"older", "second"},
        {"gone", "second"}, {"unknown", "second"}, {std::nullopt, "second"},
    };
    for (const auto& [id, expected] : cases) EXPECT_EQ(catalog.model(id).id, expected) << id.value_or("(none)");

    // A default that names no model is passed over for the first model in the list.
    catalog.defaultId = "nowhere";
    EXPECT_EQ(catalog.model("unknown").id, "first");
    EXPECT_EQ(catalog.model(std::nullopt).id, "first");
}

TEST(LocalLlmCatalog, BuiltFromModelsAlone) {
    LocalLlmModel only;
    only.id = "only";
    const LocalLlmCatalog catalog({only}, {5}, {10});
    EXPECT_EQ(idsOf(catalog), std::vector<std::string>{"only"});
    EXPECT_EQ(catalog.defaultId, std::nullopt);
    EXPECT_TRUE(catalog.retired.empty());
    EXPECT_EQ(catalog.idleOptions, std::vector<std::int64_t>{5});
    EXPECT_EQ(catalog.whisperIdleOptions, std::vector<std::int64_t>{10});
    // Without a default, an unknown id falls to the first model.
    EXPECT_EQ(catalog.model("x").id, "only");
}

// The catalogue the app ships: every model can be downloaded from a fixed revision and checked.
TEST(LocalLlmCatalog, ShippedCatalogueNamesPinnedCheckedFiles) {
    const LocalLlmCatalog catalog{SharedData(SharedData::resourceFile())};
    // regex_match has to cover the whole string, so the fallback revision "main", a shortened hash
    // or capital letters fail.
    const std::regex commit("[0-9a-f]{40}");
    const std::regex digest("[0-9a-f]{64}");

    ASSERT_FALSE(catalog.models.empty());
    for (const auto& model : catalog.models) {
        SCOPED_TRACE(model.id);
        EXPECT_FALSE(model.repo.empty());
        EXPECT_TRUE(std::regex_match(model.revision, commit)) << model.revision;
        ASSERT_FALSE(model.files.empty());
        std::int64_t bytes = 0;
        for (const auto& file : model.files) {
            EXPECT_FALSE(file.name.empty());
            EXPECT_GT(file.bytes, 0) << file.name;
            // Ends the test when the digest is absent, since the next line dereferences it.
            ASSERT_TRUE(file.sha256) << file.name;
            EXPECT_TRUE(std::regex_match(*file.sha256, digest)) << file.name;
            bytes += file.bytes;
        }
        // Despite its name, approxBytes has to be the exact sum of the file sizes here; the
        // manager reports it as the total of a download.
        EXPECT_EQ(model.approxBytes, bytes);
        EXPECT_GE(model.diskBytes, bytes);
        EXPECT_GT(model.ramBytes, bytes);  // the weights and the context
        EXPECT_GT(model.secondsPerSentence, 0);
        for (const char* task : {"grammar", "style", "completion", "translation"})
            EXPECT_TRUE(model.quality.contains(task)) << task;
    }
    ASSERT_TRUE(catalog.defaultId);
    // If the default named no model, the lookup would return the first one and the ids would
    // differ.
    EXPECT_EQ(catalog.model(std::nullopt).id, *catalog.defaultId);
    EXPECT_TRUE(catalog.retired.empty());
    // The default idle minutes of the settings are among the choices offered.
    for (const auto& options : {catalog.idleOptions, catalog.whisperIdleOptions})
        EXPECT_NE(std::ranges::find(options, 10), options.end());
}

}  // namespace
}  // namespace tolvex
