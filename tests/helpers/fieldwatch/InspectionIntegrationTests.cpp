#include <gtest/gtest.h>

#include <X11/keysym.h>

#include "FieldwatchHarness.hpp"

namespace tolvex::test {
namespace {

// "a😀b😀c" in UTF-8.
const std::string emojiText =
    "a\xF0\x9F\x98\x80"
    "b\xF0\x9F\x98\x80"
    "c";

bool hasText(const json& context) { return !context.value("text", "").empty(); }

// fieldwatch on a desktop where the test application shows its window.
struct Session {
    explicit Session(const std::vector<std::string>& appArguments, std::map<std::string, std::string> environment = {})
        : app(desktop, appArguments), fieldwatch({"--include-parent"}, environment) {
        ready = fieldwatch.nextOfType("ready");
    }
    DesktopFixture desktop;
    TextApp app;
    FieldwatchProcess fieldwatch;
    std::optional<json> ready;
};

TEST(FieldwatchInspection, ReportsTheFocusedFieldsTextCursorAndSelection) {
    Session session({"--field", "line", "--text", "hello world", "--select", "6", "5"});
    ASSERT_TRUE(session.ready);
    EXPECT_EQ((*session.ready)["isTrusted"], 1);
    auto context = session.fieldwatch.inspectUntil(hasText);
    ASSERT_TRUE(context) << session.fieldwatch.transcript();
    EXPECT_EQ((*context)["text"], "hello world");
    EXPECT_EQ((*context)["cursor"], 11);
    EXPECT_EQ((*context)["selLength"], 5);
    EXPECT_EQ((*context)["pid"], session.app.pid());
    EXPECT_FALSE(context->contains("base"));
    EXPECT_FALSE(context->contains("windowed"));
    EXPECT_TRUE((*context)["fontSize"].is_number());
    // The caret stands right of the last character, on the field.
    EXPECT_EQ((*context)["caretSource"], "char");
    EXPECT_GT((*context)["caretX"].get<double>(), 0);
    EXPECT_GT((*context)["caretH"].get<double>(), 1);
}

TEST(FieldwatchInspection, TheFontIsReportedByItsFamilyNameAndSize) {
    Session session({"--field", "text", "--text", "hello"});
    auto context = session.fieldwatch.inspectUntil(hasText);
    ASSERT_TRUE(context) << session.fieldwatch.transcript();
    // Qt quotes the family as a style sheet would; the name is what is inside.
    const std::string family = context->value("fontFamily", "");
    EXPECT_FALSE(family.empty()) << context->dump();
    EXPECT_EQ(family.find_first_of("'\""), std::string::npos) << family;
    EXPECT_GT(context->value("fontSize", 0.0), 0) << context->dump();
}

TEST(FieldwatchInspection, PositionsCountUtf16UnitsAcrossSurrogatePairs) {
    // The caret after "a😀", then "b😀" selected.
    Session session({"--field", "text", "--text", emojiText, "--cursor", "3"});
    auto caret = session.fieldwatch.inspectUntil(hasText);
    ASSERT_TRUE(caret) << session.fieldwatch.transcript();
    EXPECT_EQ((*caret)["text"], emojiText);
    EXPECT_EQ((*caret)["cursor"], 3);
    EXPECT_EQ((*caret)["selLength"], 0);

    Session selected({"--field", "line", "--text", emojiText, "--select", "3", "3"});
    auto selection = selected.fieldwatch.inspectUntil(hasText);
    ASSERT_TRUE(selection) << selected.fieldwatch.transcript();
    EXPECT_EQ((*selection)["cursor"], 6);
    EXPECT_EQ((*selection)["selLength"], 3);
}

TEST(FieldwatchInspection, LongFieldsAreReadAsAWindowAroundTheCaret) {
    Session session({"--field", "line", "--text-length", "20001", "--cursor", "10000"});
    auto context = session.fieldwatch.inspectUntil(hasText);
    ASSERT_TRUE(context) << session.fieldwatch.transcript();
    EXPECT_EQ((*context)["base"], 2000);
    EXPECT_EQ((*context)["windowed"], 1);
    EXPECT_EQ((*context)["cursor"], 8000);
    const std::string text = (*context)["text"];
    ASSERT_EQ(text.size(), 16000u);
    EXPECT_EQ(text.substr(0, 10), "0123456789");  // unit 2,000 of the field is a "0"

    Session whole({"--field", "line", "--text-length", "20000", "--cursor", "10000"});
    auto all = whole.fieldwatch.inspectUntil(hasText);
    ASSERT_TRUE(all) << whole.fieldwatch.transcript();
    EXPECT_EQ((*all)["text"].get<std::string>().size(), 20000u);
    EXPECT_EQ((*all)["cursor"], 10000);
    EXPECT_FALSE(all->contains("base"));
}

TEST(FieldwatchInspection, APasswordFieldAnswersSecureWithoutItsText) {
    Session session({"--field", "password", "--text", "hunter2"});
    auto context = session.fieldwatch.inspectUntil([](const json& context) { return context.contains("secure"); });
    ASSERT_TRUE(context) << session.fieldwatch.transcript();
    EXPECT_EQ((*context)["secure"], 1);
    EXPECT_EQ((*context)["text"], "");
    EXPECT_EQ((*context)["cursor"], 0);
    EXPECT_EQ((*context)["pid"], session.app.pid());
    EXPECT_EQ(session.fieldwatch.transcript().find("hunter2"), std::string::npos);
}

TEST(FieldwatchInspection, WithoutAFocusedElementTheNoElementReplyComesAfterTheRetries) {
    Session session({"--field", "none"});
    auto noField = session.fieldwatch.inspectUntil(
        [](const json& context) { return context.value("diag", "") == "no focused element in tolvex_test_textapp"; });
    ASSERT_TRUE(noField) << session.fieldwatch.transcript();
    EXPECT_EQ((*noField)["text"], "");
    EXPECT_FALSE(noField->contains("pid"));

    // Nothing in front at all: the application's name is "?". Four tries, 250 ms apart.
    DesktopFixture empty;
    FieldwatchProcess fieldwatch;
    ASSERT_TRUE(fieldwatch.nextOfType("ready"));
    const auto start = std::chrono::steady_clock::now();
    auto nothing = fieldwatch.inspect("n1", 5s);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(nothing) << fieldwatch.transcript();
    EXPECT_EQ(*nothing, json::parse(R"({"type":"context","text":"","cursor":0,"request":"n1",
        "diag":"no focused element in ?"})"));
    EXPECT_GE(elapsed, 700ms);
}

TEST(FieldwatchInspection, TheApplicationThatStartedItIsInspectedOnlyWithIncludeParent) {
    for (const bool includeParent : {false, true}) {
        DesktopFixture desktop;
        // The test application in front starts fieldwatch on the test's pipes.
        std::vector<std::string> arguments{"--field",     "line",   "--text",
                                           "parent text", "--exec", (helperDir() / "fieldwatch").string()};
        if (includeParent) arguments.push_back("--include-parent");
        FieldwatchProcess parent(arguments, {{"QT_QPA_PLATFORM", "xcb"}, {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1"}},
                                 TextApp::program());
        ASSERT_TRUE(parent.nextOfType("ready")) << parent.transcript();
        // Once the window is up, the answer stays: the text, or nothing because it is the parent.
        auto context = parent.inspectUntil([&](const json& context) {
            return includeParent ? hasText(context)
                                 : context.value("diag", "") == "no focused element in tolvex_test_textapp";
        });
        ASSERT_TRUE(context) << parent.transcript();
        if (includeParent) {
            EXPECT_EQ((*context)["text"], "parent text");
        } else {
            EXPECT_EQ((*context)["diag"], "no focused element in tolvex_test_textapp");
            EXPECT_FALSE(context->contains("pid"));
        }
        parent.send("QUIT");
    }
}

TEST(FieldwatchInspection, AnApplicationStartedWithoutTheAccessibilitySwitchPublishesOnceFieldwatchRuns) {
    // fieldwatch turns the session's accessibility on; Qt reads it when the application starts.
    DesktopFixture desktop;
    FieldwatchProcess fieldwatch;
    ASSERT_TRUE(fieldwatch.nextOfType("ready"));
    TextApp app(desktop, {"--field", "line", "--text", "plain Qt"}, false);
    auto context = fieldwatch.inspectUntil(hasText);
    ASSERT_TRUE(context) << fieldwatch.transcript();
    EXPECT_EQ((*context)["text"], "plain Qt");
    EXPECT_EQ((*context)["pid"], app.pid());
}

TEST(FieldwatchInspection, AutomaticInspectionFollowsAPauseInTyping) {
    Session session({"--field", "line", "--text", "draft"});
    ASSERT_TRUE(session.fieldwatch.inspectUntil(hasText));
    session.fieldwatch.command("AUTO:1");
    DesktopUser user;
    user.focus(session.app.window());
    user.type("ab");
    ASSERT_TRUE(session.fieldwatch.nextOfType("keystroke")) << session.fieldwatch.transcript();
    auto context = session.fieldwatch.nextOfType("context");
    ASSERT_TRUE(context) << session.fieldwatch.transcript();
    EXPECT_EQ((*context)["text"], "draftab");
    EXPECT_FALSE(context->contains("request"));
    // One keystroke line for the burst.
    const std::string transcript = session.fieldwatch.transcript();
    EXPECT_EQ(transcript.find("keystroke"), transcript.rfind("keystroke")) << transcript;
}

// A context written in the middle of a typing burst re-arms the burst's report: the next key is reported again, so
// that the assistant knows that the text changed after that context and asks for a completion after the pause.
TEST(FieldwatchInspection, TheFirstKeyAfterAContextInTheMiddleOfABurstIsReported) {
    Session session({"--field", "line", "--text", "draft"});
    ASSERT_TRUE(session.fieldwatch.inspectUntil(hasText));
    session.fieldwatch.command("AUTO:1");
    DesktopUser user;
    user.focus(session.app.window());
    user.type("a");
    ASSERT_TRUE(session.fieldwatch.nextOfType("keystroke")) << session.fieldwatch.transcript();
    session.fieldwatch.send("INSPECT:probe");
    // Keys every 100 ms keep the burst going, with no pause that would end it, until the inspection answered.
    const auto isProbe = [](const json& object) { return object.value("request", "") == "probe"; };
    bool answered = false;
    for (int key = 0; key < 80 && !answered; ++key) {
        user.type("x");
        answered = session.fieldwatch.next(isProbe, 100ms).has_value();
    }
    ASSERT_TRUE(answered) << session.fieldwatch.transcript();
    user.type("b");
    auto keystroke = session.fieldwatch.nextOfType("keystroke", 5s);
    EXPECT_TRUE(keystroke) << session.fieldwatch.transcript();
}

bool isAutomatic(const json& object) { return object.value("type", "") == "context" && !object.contains("request"); }

// A word processor's paragraph, whose accessible object is replaced at each key with no focus event for the new one,
// under a document that manages its descendants: the paragraph is found again for the context after typing, after an
// accepted ghost's text and on demand, whether the focus events name the paragraph or only its document. The
// application starts after fieldwatch, which so hears its first focus event.
TEST(FieldwatchInspection, AParagraphWhoseObjectIsReplacedAtEachKeyIsFoundAgain) {
    for (const std::string named : {"paragraph", "document"}) {
        SCOPED_TRACE("focus events name the " + named);
        DesktopFixture desktop;
        FieldwatchProcess fieldwatch;
        ASSERT_TRUE(fieldwatch.nextOfType("ready"));
        TextApp app(desktop, {"--field", "paragraph", "--text", "draft", "--focus-events", named});
        auto context = fieldwatch.inspectUntil(hasText);
        ASSERT_TRUE(context) << fieldwatch.transcript();
        EXPECT_EQ((*context)["text"], "draft") << fieldwatch.transcript();
        fieldwatch.command("AUTO:1");
        DesktopUser user;
        user.focus(app.window());
        user.type(" ab");
        ASSERT_TRUE(app.waitForText("paragraph", "draft ab")) << app.log();
        context = fieldwatch.next(isAutomatic);
        ASSERT_TRUE(context) << fieldwatch.transcript();
        EXPECT_EQ((*context)["text"], "draft ab") << fieldwatch.transcript();

        fieldwatch.command("STATE:1:0");
        user.tap(XK_Tab);
        ASSERT_TRUE(fieldwatch.nextOfType("tab")) << fieldwatch.transcript();
        fieldwatch.send("TYPE:0:" + text::encodeBase64(" cd"));
        ASSERT_TRUE(app.waitForText("paragraph", "draft ab cd")) << app.log();
        context = fieldwatch.inspect("on-demand");
        ASSERT_TRUE(context) << fieldwatch.transcript();
        EXPECT_EQ((*context)["text"], "draft ab cd") << fieldwatch.transcript();
        EXPECT_EQ((*context)["cursor"], 11);
        EXPECT_EQ((*context)["pid"], app.pid());
    }
}

// A word processor started before fieldwatch, whose focus event it never heard: the search for the focused paragraph
// passes over the menus, which would spend it first.
TEST(FieldwatchInspection, TheFocusedParagraphIsFoundBehindAThousandMenus) {
    Session session({"--field", "paragraph", "--text", "draft", "--menus", "1200"});
    auto context = session.fieldwatch.inspectUntil(hasText);
    ASSERT_TRUE(context) << session.fieldwatch.transcript();
    EXPECT_EQ((*context)["text"], "draft") << session.fieldwatch.transcript();
}

TEST(FieldwatchInspection, TheDebugLogHonoursItsLevel) {
    for (const std::string level : {"errors", "1"}) {
        Session session({"--field", "line", "--text", "logged"}, {{"TOLVEX_DEBUG", level}});
        session.fieldwatch.send("AUTO:1");
        ASSERT_TRUE(session.fieldwatch.inspectUntil(hasText)) << level;
        session.fieldwatch.send("QUIT");
        ASSERT_EQ(session.fieldwatch.exitStatus(), 0);
        const std::string log = readFile(session.desktop.stateHome() / "Tolvex" / "debug.log");
        EXPECT_NE(log.find("][fieldwatch] fieldwatch ready. isTrusted=1, PID="), std::string::npos) << log;
        EXPECT_NE(log.find("][fieldwatch] event tap on"), std::string::npos) << log;
        const bool activity = log.find("][fieldwatch] context: len=6 cursor=6") != std::string::npos;
        EXPECT_EQ(activity, level != "errors") << log;
    }
}

}  // namespace
}  // namespace tolvex::test
