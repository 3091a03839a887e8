/*
 * Checks which playback streams count as another program's. Each case fills a SinkInput and asks
 * isOtherProgram with 4 as our speech stream, 100 as our process and 50 as our parent's; a match
 * with any of the three rules the stream out, while an unknown process id does not.
 */
#include <gtest/gtest.h>

#include "outsound/SinkInput.hpp"

namespace tolvex::outsound {
namespace {

struct OtherCase {
    const char* what;
    std::uint32_t index;
    std::optional<pid_t> processId;
    bool other;
};

void PrintTo(const OtherCase& c, std::ostream* out) { *out << c.what; }

class OtherProgram : public testing::TestWithParam<OtherCase> {};

TEST_P(OtherProgram, LeavesOutOurOwnStreamAndOursAndOurParentsPrograms) {
    const auto& c = GetParam();
    SinkInput input;
    input.index = c.index;
    input.processId = c.processId;
    EXPECT_EQ(isOtherProgram(input, 4u, 100, 50), c.other) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Streams, OtherProgram,
                         testing::Values(OtherCase{"another program", 9, 300, true},
                                         OtherCase{"a program the server cannot name", 9, std::nullopt, true},
                                         OtherCase{"our speech stream", 4, std::nullopt, false},
                                         OtherCase{"a stream of ours", 9, 100, false},
                                         OtherCase{"a stream of our parent", 9, 50, false}));

TEST(OtherProgram, WithoutASpeechStreamOnlyProcessesCount) {
    SinkInput input;
    input.index = 4;
    // Index 4, ruled out above, counts here because there is no speech stream to match.
    EXPECT_TRUE(isOtherProgram(input, std::nullopt, 100, 50));
}

}  // namespace
}  // namespace tolvex::outsound
