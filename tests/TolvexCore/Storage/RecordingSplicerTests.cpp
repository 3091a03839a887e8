#include <gtest/gtest.h>

#include <vector>

#include "Storage/RecordingSplicer.hpp"

namespace tolvex {
namespace {

std::vector<float> ones(std::size_t count) { return std::vector<float>(count, 1.0f); }

TEST(RecordingSplicer, HoldsBackTheLastTwentyMilliseconds) {
    RecordingSplicer splicer;
    EXPECT_TRUE(splicer.push({}).empty());
    EXPECT_TRUE(splicer.push(ones(100)).empty());
    EXPECT_EQ(splicer.push(ones(400)).size(), 180u);
    EXPECT_EQ(splicer.finish(), ones(320));
    EXPECT_TRUE(splicer.finish().empty());
}

TEST(RecordingSplicer, FadesOutBeforeASkipAndInAfterIt) {
    RecordingSplicer splicer;
    splicer.push(ones(500));
    const std::vector<float> tail = splicer.skip();
    ASSERT_EQ(tail.size(), 320u);
    for (std::size_t i = 0; i < tail.size(); ++i) {
        EXPECT_FLOAT_EQ(tail[i], static_cast<float>(319 - i) / 320.0f) << i;
    }
    EXPECT_EQ(tail.back(), 0.0f);
    EXPECT_TRUE(splicer.skip().empty());  // nothing held after a skip

    const std::vector<float> written = splicer.push(ones(1'000));
    ASSERT_EQ(written.size(), 680u);
    for (std::size_t i = 0; i < 320; ++i) EXPECT_FLOAT_EQ(written[i], static_cast<float>(i) / 320.0f) << i;
    for (std::size_t i = 320; i < written.size(); ++i) ASSERT_EQ(written[i], 1.0f) << i;
    EXPECT_EQ(splicer.finish(), ones(320));  // no fade at the end
}

TEST(RecordingSplicer, AShortBlockAfterASkipGetsOnlyTheStartOfTheRamp) {
    RecordingSplicer splicer;
    splicer.push(ones(10));
    EXPECT_EQ(splicer.skip().size(), 10u);
    EXPECT_TRUE(splicer.push({}).empty());  // an empty block leaves the fade pending
    splicer.push(ones(4));
    splicer.push(ones(4));
    EXPECT_EQ(splicer.finish(), (std::vector<float>{0.0f, 1 / 320.0f, 2 / 320.0f, 3 / 320.0f, 1, 1, 1, 1}));
}

}  // namespace
}  // namespace tolvex
