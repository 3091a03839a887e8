#include <gtest/gtest.h>

#include <map>

#include "Desktop/ClipboardBudget.hpp"

namespace tolvex {
namespace {

using ClipboardBudget::Saved;
using Types = std::vector<std::vector<std::string>>;

constexpr std::size_t mebibyte = 1024 * 1024;

// A clipboard of items whose types hold data of the given sizes; a type without a size cannot be read. It
// remembers what was read, in order.
class FakeClipboard {
public:
    explicit FakeClipboard(std::vector<std::map<std::string, std::size_t>> sizes) : sizes_(std::move(sizes)) {}

    ClipboardBudget::Reader reader() {
        return [this](std::size_t item, const std::string& type) -> std::optional<std::string> {
            reads.push_back(type);
            const auto size = sizes_[item].find(type);
            if (size == sizes_[item].end()) return std::nullopt;
            return std::string(size->second, 'x');
        };
    }

    std::vector<std::string> reads;

private:
    std::vector<std::map<std::string, std::size_t>> sizes_;
};

std::vector<std::vector<std::string>> savedTypes(const Saved& saved) {
    std::vector<std::vector<std::string>> types;
    for (const auto& item : saved.items) {
        auto& names = types.emplace_back();
        for (const auto& entry : item) names.push_back(entry.type);
    }
    return types;
}

TEST(ClipboardBudget, LargeDataIsLeftOutAndTheRestIsKept) {
    FakeClipboard clipboard({{{"text/plain;charset=utf-8", 10}, {"image/png", 40 * mebibyte}}});
    const auto saved =
        ClipboardBudget::save({{"image/png", "text/plain;charset=utf-8"}}, ClipboardBudget::cap, clipboard.reader());
    EXPECT_EQ(savedTypes(saved), (Types{{"text/plain;charset=utf-8"}}));
    EXPECT_EQ(saved.items[0][0].data, std::string(10, 'x'));
    EXPECT_FALSE(saved.complete);
    EXPECT_TRUE(saved.restorable);
}

TEST(ClipboardBudget, KeptFirstDataBeyondTheBudgetCannotBePutBack) {
    struct Case {
        std::size_t size;
        bool restorable;
    };
    for (const auto& [size, restorable] : {Case{33 * mebibyte, false}, Case{32 * mebibyte, true}}) {
        SCOPED_TRACE(size);
        FakeClipboard clipboard({{{"text/plain", size / 2}}, {{"text/html", size - size / 2}}});
        const auto saved =
            ClipboardBudget::save({{"text/plain"}, {"text/html"}}, ClipboardBudget::cap, clipboard.reader());
        EXPECT_EQ(saved.restorable, restorable);
        EXPECT_EQ(saved.complete, restorable);
        EXPECT_EQ(savedTypes(saved), restorable ? (Types{{"text/plain"}, {"text/html"}}) : Types{});
    }
}

TEST(ClipboardBudget, KeptFirstTypesAreReadFirstAndTheRestStopsAtTheFirstThatDoesNotFit) {
    FakeClipboard clipboard(
        {{{"image/png", 50}, {"text/plain", 10}, {"x-kde-passwordManagerHint", 6}, {"application/x-a", 40}},
         {{"application/x-b", 1}, {"text/html", 4}}});
    const auto saved = ClipboardBudget::save(
        {{"image/png", "text/plain", "x-kde-passwordManagerHint", "application/x-a"}, {"application/x-b", "text/html"}},
        100, clipboard.reader());
    // 20 bytes kept first, then the image fits and the next type would pass 100: nothing after it is read.
    EXPECT_EQ(clipboard.reads, (std::vector<std::string>{"text/plain", "x-kde-passwordManagerHint", "text/html",
                                                         "image/png", "application/x-a"}));
    // Each item lists its types in its own order.
    EXPECT_EQ(savedTypes(saved), (Types{{"image/png", "text/plain", "x-kde-passwordManagerHint"}, {"text/html"}}));
    EXPECT_FALSE(saved.complete);
    EXPECT_TRUE(saved.restorable);
}

TEST(ClipboardBudget, UnreadableTypesAreLeftOutWithoutMakingTheSaveIncomplete) {
    FakeClipboard clipboard({{{"text/plain", 5}}, {}, {{"image/png", 7}}});
    const Types types = {{"text/plain", "text/uri-list"}, {"image/png", "text/html"}, {"image/png"}};
    const auto saved = ClipboardBudget::save(types, ClipboardBudget::cap, clipboard.reader());
    EXPECT_EQ(savedTypes(saved), (Types{{"text/plain"}, {}, {"image/png"}}));
    EXPECT_TRUE(saved.complete);
    EXPECT_TRUE(saved.restorable);
}

TEST(ClipboardBudget, AnEmptyClipboardSavesNothingCompletely) {
    FakeClipboard clipboard({});
    EXPECT_EQ(ClipboardBudget::save({}, ClipboardBudget::cap, clipboard.reader()), (Saved{{}, true, true}));
}

}  // namespace
}  // namespace tolvex
