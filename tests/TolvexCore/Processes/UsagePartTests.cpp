#include <gtest/gtest.h>

#include "Processes/UsagePart.hpp"

namespace tolvex {
namespace {

struct PartCase {
    const char* path;
    const char* arguments;
    UsagePart part;
};

class UsagePartOf : public testing::TestWithParam<PartCase> {};

TEST_P(UsagePartOf, PlacesTheProcess) {
    const auto& c = GetParam();
    EXPECT_EQ(UsageParts::of(c.path, c.arguments), c.part) << c.path << " " << c.arguments;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UsagePartOf,
    testing::Values(PartCase{"/opt/t/llama-server", "/opt/t/llama-server -m a.gguf ", UsagePart::llm},
                    PartCase{"/opt/t/whisper-server", "", UsagePart::whisper},
                    PartCase{"/opt/t/whisper-cli", "", UsagePart::whisper},
                    PartCase{"/opt/t/vadscan", "", UsagePart::whisper},
                    PartCase{"/x/soloexec", "/x/soloexec /opt/t/llama-server --port 1 ", UsagePart::llm},
                    PartCase{"/x/soloexec", "/x/soloexec /opt/t/whisper-server -m m ", UsagePart::whisper},
                    PartCase{"/x/soloexec", "/x/soloexec /opt/t/voicegen_server ", UsagePart::tts},
                    PartCase{"/x/soloexec", "/x/soloexec /opt/t/voicegen_server --mark-only ", UsagePart::voiceMark},
                    PartCase{"/x/soloexec", "/x/soloexec /opt/t/vadscan m ", UsagePart::app},
                    // Without the space after the name the launcher's argument is another program.
                    PartCase{"/x/soloexec", "/x/soloexec /opt/t/llama-server2 ", UsagePart::app},
                    PartCase{"/x/voicegen_server", "/x/voicegen_server ", UsagePart::tts},
                    PartCase{"/x/voicegen_server", "/x/voicegen_server --mark-only ", UsagePart::voiceMark},
                    PartCase{"/x/outsound", "", UsagePart::helpers}, PartCase{"/x/fieldwatch", "", UsagePart::helpers},
                    PartCase{"/x/Llama-server", "", UsagePart::app}, PartCase{"", "", UsagePart::app}));

TEST(UsagePart, RawValuesGoBothWays) {
    for (UsagePart part : UsageParts::allCases) EXPECT_EQ(UsageParts::fromRawValue(rawValue(part)), part);
    EXPECT_EQ(rawValue(UsagePart::voiceMark), "voiceMark");
    EXPECT_FALSE(UsageParts::fromRawValue("VoiceMark"));
    EXPECT_FALSE(UsageParts::fromRawValue(""));
}

}  // namespace
}  // namespace tolvex
