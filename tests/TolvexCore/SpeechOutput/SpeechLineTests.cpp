#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "SpeechOutput/SpeechLine.hpp"
#include "SpeechOutput/SpeechPCM.hpp"

namespace tolvex {
namespace {

using nlohmann::json;

std::string dumped(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

// The line is the object's own dump with the samples' base64 under the key, wherever the key sorts, a member of
// that name in the fields given way to the samples.
TEST(SpeechLine, WritesWhatTheObjectsDumpWould) {
    const std::vector<float> samples{0.25F, -1.0F, 3.0F};
    const json fields[] = {json::object(),
                           {{"id", 7}, {"ok", true}, {"seconds", 0.0000625}, {"synth_ms", 12}},
                           {{"a", nullptr}, {"pcm", "old"}, {"z", {1, 2}}},
                           {{"id", "\"quoted\" \u00e9 \n"}, {"pc", "x"}, {"pcmx", json::object()}},
                           {{"error", "bad \xff byte"}}};
    for (const auto& object : fields) {
        SCOPED_TRACE(dumped(object));
        for (const auto& speech : {samples, std::vector<float>{}}) {
            auto expected = object;
            expected["pcm"] = SpeechPCM::encode(speech);
            EXPECT_EQ(SpeechLine::write(object, "pcm", speech), dumped(expected));
        }
    }
    EXPECT_EQ(SpeechLine::write({{"id", 1}}, "mark", samples),
              dumped({{"id", 1}, {"mark", SpeechPCM::encode(samples)}}));
}

// Reading gives what parsing the whole line and decoding its member gives: the samples, and the other members as
// they are, for every place and form the member can take.
TEST(SpeechLine, ReadsWhatParsingTheWholeLineGives) {
    const auto pcm = SpeechPCM::encode(std::vector<float>{0.5F, -0.25F});
    const auto other = SpeechPCM::encode(std::vector<float>{1.0F});
    const std::string lines[] = {
        R"({"id":1,"ok":true,"pcm":")" + pcm + R"(","seconds":1})",
        " { \"pcm\" : \"" + pcm + "\" , \"id\" : [1, {\"pcm\": 2}] } ",
        R"({"pcm":")" + other + R"(","pcm":")" + pcm + R"("})",
        R"({"pcm":")" + pcm + R"(","pcm":5})",
        R"({"pcm":")" + pcm + R"(","p\u0063m":")" + other + R"("})",
        R"({"p\u0063m":")" + other + R"(","pcm":")" + pcm + R"("})",
        R"({"pcm":"AAAAA\/=="})",
        R"({"nested":{"pcm":")" + pcm + R"("},"text":"say \"pcm\":\")" + other + R"(\""})",
        R"({"pcm":"AAAA AAA="})",
        R"({"pcm":")" + pcm + R"("} trailing)",
        R"({"pcm":")" + pcm + R"(",})",
        R"([{"pcm":")" + pcm + R"("}])",
        R"({"ok":false,"error":"no"})",
        R"({"pcm":")" + pcm + R"(")",
        "{}",
        "",
    };
    for (const auto& line : lines) {
        SCOPED_TRACE(line);
        auto expected = json::parse(line, nullptr, false);
        std::optional<std::vector<float>> samples;
        if (expected.is_object() && expected.contains("pcm") && expected["pcm"].is_string())
            samples = SpeechPCM::decode(expected["pcm"].get<std::string>(), SpeechPCM::maxSamples);
        auto read = SpeechLine::read(line, "pcm", SpeechPCM::maxSamples);
        EXPECT_EQ(read.samples, samples);
        ASSERT_EQ(read.object.is_object(), expected.is_object());
        if (!expected.is_object()) continue;
        ASSERT_EQ(read.object.contains("pcm"), expected.contains("pcm"));
        if (expected.contains("pcm")) {
            EXPECT_EQ(read.object["pcm"].type(), expected["pcm"].type());
        }
        read.object.erase("pcm");
        expected.erase("pcm");
        EXPECT_EQ(read.object, expected);
    }
}

}  // namespace
}  // namespace tolvex
