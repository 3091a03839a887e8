#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "ContextReply.hpp"

namespace tolvex::fieldwatch {
namespace {

using nlohmann::json;

TEST(ContextReply, AFullContextCarriesTheFieldAndOnlyTheKeysThatApply) {
    FieldContext context;
    context.text = "h\xC3\xA9llo";
    context.cursor = 5;
    context.selectionLength = 0;
    context.caretX = 12.5;
    context.caretY = 40;
    context.caretHeight = 14;
    context.caretSource = "char";
    context.pid = 4242;
    const json plain = json::parse(contextJson(context));
    EXPECT_EQ(plain, json::parse(R"({"type":"context","text":"héllo","cursor":5,"selLength":0,"caretX":12.5,
        "caretY":40.0,"caretH":14.0,"caretSource":"char","fontSize":0.0,"pid":4242})"));
    EXPECT_TRUE(plain["caretY"].is_number_float());
    EXPECT_TRUE(plain["fontSize"].is_number_float());

    context.base = 2000;
    context.fontSize = 11;
    context.fontFamily = "Noto Sans";
    context.request = "r7";
    context.selectionOnly = true;
    const json full = json::parse(contextJson(context));
    EXPECT_EQ(full["base"], 2000);
    EXPECT_EQ(full["windowed"], 1);
    EXPECT_EQ(full["fontSize"], 11.0);
    EXPECT_EQ(full["fontFamily"], "Noto Sans");
    EXPECT_EQ(full["request"], "r7");
    EXPECT_EQ(full["selectionOnly"], 1);
}

TEST(ContextReply, IsOneCompactLine) {
    FieldContext context;
    context.text = "two\nlines";
    const std::string line = contextJson(context);
    EXPECT_EQ(line.find('\n'), std::string::npos);
    EXPECT_EQ(line.find(": "), std::string::npos);
}

TEST(ContextReply, TheShortRepliesSayThereIsNothingToShow) {
    EXPECT_EQ(json::parse(secureJson(7, "r1")),
              json::parse(R"({"type":"context","text":"","cursor":0,"pid":7,"request":"r1","secure":1})"));
    EXPECT_EQ(json::parse(noElementJson("", "?")),
              json::parse(R"({"type":"context","text":"","cursor":0,"request":"","diag":"no focused element in ?"})"));
    EXPECT_EQ(json::parse(noTextFoundJson(7, "r2", "gedit", {"text", "parent:panel", "children:3"})),
              json::parse(R"({"type":"context","text":"","cursor":0,"pid":7,"request":"r2",
                  "diag":"gedit: text > parent:panel > children:3"})"));
    EXPECT_EQ(json::parse(noTextJson(7, std::nullopt)),
              json::parse(R"({"type":"context","text":"","cursor":0,"pid":7})"));
    EXPECT_EQ(json::parse(noTextJson(7, "r3"))["request"], "r3");
}

}  // namespace
}  // namespace tolvex::fieldwatch
