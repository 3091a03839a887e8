#include "Text/CJK.hpp"

#include <gtest/gtest.h>

namespace tolvex {
namespace {

TEST(CJK, RangesCoverHanKanaAndFullWidthFormsButNotHangul) {
    for (char32_t c : {U'\u3000', U'\u3002', U'\u3042', U'\u30FF', U'\u31F0', U'\u3400', U'\u4E00', U'\u9FFF',
                       U'\uF900', U'\uFF0C', U'\uFF11', U'\uFFEF'}) {
        EXPECT_TRUE(CJK::isCJK(c)) << std::hex << int(c);
    }
    for (char32_t c : {U'a', U'\u2FFF', U'\u3100', U'\uAC00', U'\uFFF0', U'\U00020000'}) {
        EXPECT_FALSE(CJK::isCJK(c)) << std::hex << int(c);
    }
    EXPECT_TRUE(CJK::contains("abc \uFF11"));
    EXPECT_FALSE(CJK::contains("한국어"));
    EXPECT_FALSE(CJK::contains(""));
}

TEST(CJK, JoinPutsASpaceOnlyWhereTheSeamNeedsOne) {
    struct Case { std::vector<std::string> pieces; std::string joined; };
    for (const auto& [pieces, joined] : {
             Case{{"我们", "走了"}, "我们走了"},
             Case{{"Hello", "世界"}, "Hello 世界"},
             Case{{"Hello ", "world"}, "Hello world"},
             Case{{"Hello", "", "world"}, "Hello world"},
             Case{{"안녕", "하세요"}, "안녕 하세요"},
             Case{{"はい，", "漢字"}, "はい，漢字"},
             Case{{"a", "\nb"}, "a\nb"},
             Case{{}, ""}}) {
        EXPECT_EQ(CJK::join(pieces), joined);
    }
}

}  // namespace
}  // namespace tolvex
