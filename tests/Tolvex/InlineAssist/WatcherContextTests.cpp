/*
 * A table of JSON events is run through WatcherContext::from, and each result is compared field by
 * field with an Expected value. An event without a text string must give no context; other missing
 * or unusable fields must fall back to defaults, and out-of-range numbers must be clamped.
 * Expected's initializers are those defaults, so a row names only what its event changes. A second
 * test pins the Base64 form of short texts, padding included.
 */
#include <gtest/gtest.h>

#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "InlineAssist/InlineAssistService.hpp"
#include "InlineAssist/WatcherContext.hpp"
#include "Text/Base64.hpp"

namespace tolvex::test {
namespace {

using nlohmann::json;

// The fields a case looks at; the others keep their defaults in every case.
struct Expected {
    long cursor = 0;
    long selLength = 0;
    // Also the height expected when caretH is NaN or infinite, not just when it is absent.
    double caretH = 20;
    std::optional<double> fontSize{};
    pid_t pid = 0;
    // An absent request stays distinct from an empty one: {"request", ""} must give a present,
    // empty string.
    std::optional<std::string> request{};
    long base = 0;
    bool secure = false;
};

TEST(WatcherContext, ReadsAContextEventAndKeepsItsNumbersInRange) {
    // JSON text cannot spell NaN or infinity, so these rows put the doubles straight into the json
    // value.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    struct Case {
        std::string name;
        json event;
        std::optional<Expected> expected;  // none: no context
    };
    // The cursor is held between 0 and the text's length in UTF-16 units, then selLength to the
    // cursor: cursor 2 with selLength 5 gives 2 and 2. Finite and infinite extremes differ: for
    // "hello", 1e300 clamps to 5, while infinity gives the default 0.
    const std::vector<Case> cases = {
        {"no text", {{"cursor", 1}, {"pid", 7}}, std::nullopt},
        {"a number for the text", {{"text", 5}}, std::nullopt},
        {"defaults", {{"text", "hello"}}, Expected{}},
        {"a negative cursor", {{"text", "hello"}, {"cursor", -3}}, Expected{}},
        {"a cursor past the end", {{"text", "0123456789"}, {"cursor", 999}}, Expected{.cursor = 10}},
        {"a fraction cut off", {{"text", "hello"}, {"cursor", 2.9}}, Expected{.cursor = 2}},
        {"a selection longer than the cursor",
         {{"text", "hello"}, {"cursor", 2}, {"selLength", 5}},
         Expected{.cursor = 2, .selLength = 2}},
        {"an emoji counts two units", {{"text", "\U0001F600"}, {"cursor", 5}}, Expected{.cursor = 2}},
        {"secure true", {{"text", ""}, {"secure", true}}, Expected{.secure = true}},
        {"secure 1", {{"text", ""}, {"secure", 1}}, Expected{.secure = true}},
        {"secure as a string", {{"text", ""}, {"secure", "yes"}}, Expected{}},
        {"a font size as a string", {{"text", "a"}, {"fontSize", "12"}, {"caretH", 18}}, Expected{.caretH = 18}},
        {"a font size", {{"text", "a"}, {"fontSize", 13.5}}, Expected{.fontSize = 13.5}},
        {"an empty request is present", {{"text", "a"}, {"request", ""}}, Expected{.request = ""}},
        {"a negative base", {{"text", "a"}, {"base", -5}}, Expected{}},
        {"NaN numbers take their defaults",
         {{"text", "hello"}, {"cursor", nan}, {"caretH", nan}, {"fontSize", nan}, {"pid", nan}},
         Expected{}},
        {"infinite numbers take their defaults",
         {{"text", "hello"}, {"cursor", infinity}, {"caretH", -infinity}},
         Expected{}},
        {"huge numbers are clamped",
         {{"text", "hello"}, {"cursor", 1e300}, {"pid", 1e12}, {"base", 1e300}},
         Expected{.cursor = 5, .pid = std::numeric_limits<pid_t>::max(), .base = std::numeric_limits<int>::max()}},
        {"hugely negative numbers are clamped",
         {{"text", "hello"}, {"cursor", -1e300}, {"pid", -1e12}},
         Expected{.pid = std::numeric_limits<pid_t>::min()}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const auto context = WatcherContext::from(test.event);
        // Must stay an ASSERT: past it both optionals are filled or both empty, so the check of
        // context alone also covers the dereference of test.expected.
        ASSERT_EQ(context.has_value(), test.expected.has_value());
        if (!context) continue;
        const Expected& expected = *test.expected;
        EXPECT_EQ(context->cursor, expected.cursor);
        EXPECT_EQ(context->selLength, expected.selLength);
        EXPECT_EQ(context->caret.h, expected.caretH);
        EXPECT_EQ(context->caret.fontSize, expected.fontSize);
        EXPECT_EQ(context->pid, expected.pid);
        EXPECT_EQ(context->request, expected.request);
        EXPECT_EQ(context->base, expected.base);
        EXPECT_EQ(context->secure, expected.secure);
    }
}

TEST(WatcherContext, CarriesTextsInBase64OfTheirUtf8Bytes) {
    EXPECT_EQ(text::encodeBase64(""), "");
    // The é is two bytes in UTF-8, making five in all: "caf" gives Y2Fm, and the two left over
    // give w6k and one "=".
    EXPECT_EQ(text::encodeBase64("café"), "Y2Fmw6k=");
    EXPECT_EQ(text::encodeBase64("ab"), "YWI=");
}

}  // namespace
}  // namespace tolvex::test
