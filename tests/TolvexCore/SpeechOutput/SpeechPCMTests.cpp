#include "SpeechOutput/SpeechPCM.hpp"

#include <gtest/gtest.h>

namespace tolvex {
namespace {

TEST(SpeechPCM, FloatsReadsLittleEndianAndIgnoresTrailingBytes) {
    // 1.0f is 0x3F800000 and -2.5f is 0xC0200000.
    const std::string bytes("\x00\x00\x80\x3F\x00\x00\x20\xC0\x01\x02\x03", 11);
    EXPECT_EQ(SpeechPCM::floats(bytes), (std::vector<float>{1.0f, -2.5f}));
    EXPECT_TRUE(SpeechPCM::floats(std::string("\x00\x00\x80", 3)).empty());
    EXPECT_TRUE(SpeechPCM::floats("").empty());
}

}  // namespace
}  // namespace tolvex
