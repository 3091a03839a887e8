/*
 * Checks how a ModelError turns into words. A keyed error keeps its key and parameters and is
 * worded on reading, by the installed localizer, else the built-in English table, else as the bare
 * key; a ready text is shown as it is. The fixture's tests share the process-wide localizer, so
 * each sets up the one it needs. The last two tests hold the built-in table to its own form and to
 * the shipped UI texts.
 */
#include <gtest/gtest.h>

#include "Localization/InstalledLocalizer.hpp"
#include "Localization/ModelError.hpp"
#include "Settings/SharedData.hpp"

namespace tolvex {
namespace {

// Every test leaves the process-wide localizer uninstalled, as it found it.
class ModelErrorText : public testing::Test {
protected:
    void TearDown() override { InstalledLocalizer::set(std::nullopt); }

    // German must translate every English key here, or the localizer would fall back to English
    // throughout. An English key added without a German one would break the German expectations
    // below.
    static Localizer german() {
        return Localizer(UITexts{{"en", {{"err.voiceStart", "Custom English voice start."}}},
                                 {"de",
                                  {{"err.http", "Der Server meldet einen Fehler (HTTP {status})."},
                                   {"err.voiceStart", "Eigener Sprachstart."}}}},
                         UILanguage::de);
    }
};

TEST_F(ModelErrorText, KeyedErrorsUseTheBuiltInEnglishWithoutALocalizer) {
    auto error = ModelError::keyed("err.downloadPartial", {{"got", "10"}, {"size", "20"}});
    EXPECT_EQ(error.message(), "The download is incomplete: 10 of 20 bytes. Try again.");
    EXPECT_STREQ(error.what(), "The download is incomplete: 10 of 20 bytes. Try again.");
    EXPECT_EQ(error.key(), "err.downloadPartial");
    // text() is empty for a keyed error; the wording comes from message() and what().
    EXPECT_EQ(error.text(), "");
    EXPECT_FALSE(error.transient());
}

TEST_F(ModelErrorText, GoesThroughTheInstalledLocalizerThenTheBuiltInTableThenTheKey) {
    InstalledLocalizer::set(german());
    EXPECT_EQ(ModelError::keyed("err.http", {{"status", "503"}}).message(),
              "Der Server meldet einen Fehler (HTTP 503).");
    // The localizer's own text wins over the built-in one.
    EXPECT_EQ(ModelError::keyed("err.voiceStart").message(), "Eigener Sprachstart.");
    // Known to neither of the localizer's tables.
    EXPECT_EQ(ModelError::keyed("err.voiceStopped").message(), "The voice was stopped.");
    // The key has no placeholder, so the parameter leaves no trace.
    EXPECT_EQ(ModelError::keyed("err.noSuchThing", {{"a", "b"}}).message(), "err.noSuchThing");

    // The words follow the localizer installed when the message is read.
    auto error = ModelError::keyed("err.http", {{"status", "404"}});
    // The error was made while German was installed, yet must now read in English: 404 is filled
    // into the built-in template on reading.
    InstalledLocalizer::set(std::nullopt);
    EXPECT_EQ(error.message(), "The server answered with an error (HTTP 404).");
}

TEST_F(ModelErrorText, ReadyTextsAndMissingParameters) {
    InstalledLocalizer::set(german());
    // The text looks like a key with a placeholder on purpose: a ready text is neither looked up
    // nor filled.
    ModelError ready("err.http {status}", true);
    EXPECT_EQ(ready.message(), "err.http {status}");
    EXPECT_EQ(ready.key(), std::nullopt);
    EXPECT_TRUE(ready.transient());
    ready.setTransient(false);
    EXPECT_FALSE(ready.transient());

    InstalledLocalizer::set(std::nullopt);
    // A placeholder without a parameter stays visible in braces; the other placeholders are still
    // filled.
    EXPECT_EQ(ModelError::keyed("err.http").message(), "The server answered with an error (HTTP {status}).");
    EXPECT_EQ(ModelError::keyed("err.localHttp", {{"status", "500"}}).message(),
              "The local model answered with an error (500): {message}");
}

TEST_F(ModelErrorText, CanBeThrownAndCaughtAsAStandardException) {
    try {
        throw ModelError::keyed("err.localExited", {{"status", "ended by SIGKILL"}}, true);
    } catch (const std::exception& caught) {
        EXPECT_STREQ(caught.what(), "The local model stopped unexpectedly (ended by SIGKILL).");
        // The cast to a reference throws std::bad_cast if the caught object is not a ModelError,
        // which would fail the test.
        EXPECT_TRUE(dynamic_cast<const ModelError&>(caught).transient());
    }
}

TEST(ModelErrors, EnglishTableUsesTypographicPunctuation) {
    const auto& english = ModelErrors::english();
    // Adding or removing a built-in text means changing this number too.
    EXPECT_EQ(english.size(), 37u);
    for (const auto& [key, text] : english) EXPECT_TRUE(key.starts_with("err.")) << key;
    EXPECT_NE(english.at("err.cutOff").find("model\u2019s"), std::string::npos);
    EXPECT_NE(english.at("err.localNotDownloaded").find("Settings \u2192 Models \u2192 Tolvex Offline"),
              std::string::npos);
}

// The shipped English UI texts must say what the built-in table says, so a language change never
// changes English wording, and must hold the network texts.
TEST(ModelErrors, SharedDataCarriesTheSameEnglishTexts) {
    SharedData shared(SharedData::resourceFile());
    Localizer english(shared.texts(), UILanguage::en);
    // text() gives nullopt for an absent key, so a text missing from the shared data fails as a
    // different one does. Further shared keys are allowed.
    for (const auto& [key, text] : ModelErrors::english()) EXPECT_EQ(english.text(key), text) << key;
    for (const char* key :
         {"net.timeout", "net.noAnswer", "net.unreachable", "net.connectionLost", "net.notFound", "net.generic"}) {
        EXPECT_TRUE(english.has(key)) << key;
    }
}

}  // namespace
}  // namespace tolvex
