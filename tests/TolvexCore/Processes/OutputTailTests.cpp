#include <gtest/gtest.h>

#include <string>

#include "Processes/OutputTail.hpp"

namespace tolvex {
namespace {

TEST(OutputTail, TailIsTheLastThreeNonEmptyLines) {
    OutputTail tail;
    EXPECT_EQ(tail.tail(), "");
    tail.append("one\ntwo\n\nthree\n");
    tail.append("four\n");
    EXPECT_EQ(tail.tail(), "two three four");
}

TEST(OutputTail, KeepsTheLastBytesOfALongOutput) {
    OutputTail tail;
    std::string bytes(20'000, 'x');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>('a' + i % 26);
    tail.append(bytes);
    EXPECT_EQ(tail.tail(), bytes.substr(bytes.size() - OutputTail::keptAfterTrim));
}

TEST(OutputTail, ACharacterCutByTheTrimmingReadsAsAReplacementCharacter) {
    OutputTail tail;
    // "é" is two bytes: the cut after 16,384 + 1 bytes keeps only its second byte.
    std::string bytes(OutputTail::maxKept - OutputTail::keptAfterTrim, 'a');
    bytes += "\xC3\xA9";
    bytes += std::string(OutputTail::keptAfterTrim - 1, 'b');
    tail.append(bytes);
    EXPECT_EQ(tail.tail(), "\xEF\xBF\xBD" + std::string(OutputTail::keptAfterTrim - 1, 'b'));
}

}  // namespace
}  // namespace tolvex
