#include <gtest/gtest.h>

#include "Desktop/ClipboardPrivacy.hpp"

namespace tolvex {
namespace {

using namespace std::chrono_literals;
using ClipboardPrivacy::AfterUse;
using ClipboardPrivacy::PasteOutcome;

TEST(ClipboardPrivacy, SecretsAreNeverPutBackAndAnotherWriterIsLeftAlone) {
    const ClipboardItem text = {{"text/plain;charset=utf-8", "hello"}};
    struct Case {
        std::string name;
        std::vector<ClipboardItem> saved;
        AfterUse sameCount;
    };
    for (const auto& [name, saved, sameCount] : {
             Case{"text", {text}, AfterUse::putBack},
             Case{"nothing saved", {}, AfterUse::putBack},
             Case{"concealed",
                  {{{"text/plain;charset=utf-8", "pw"}, {"org.nspasteboard.ConcealedType", ""}}},
                  AfterUse::empty},
             Case{"a password manager's own type", {{{"com.agilebits.onepassword", "x"}}}, AfterUse::empty},
             Case{"the desktop password managers' mark, in a later item",
                  {text, {{"x-kde-passwordManagerHint", "secret"}}},
                  AfterUse::empty},
             Case{"the mark with another value",
                  {{{"text/plain", "pw"}, {"x-kde-passwordManagerHint", "public"}}},
                  AfterUse::putBack},
             Case{"our own short-lived mark", {{{"org.nspasteboard.TransientType", ""}}}, AfterUse::putBack},
         }) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ClipboardPrivacy::isConcealed(saved), sameCount == AfterUse::empty);
        EXPECT_EQ(ClipboardPrivacy::afterUse(saved, 7, 7), sameCount);
        EXPECT_EQ(ClipboardPrivacy::afterUse(saved, 7, 8), AfterUse::leave);
    }
}

TEST(ClipboardPrivacy, PasteKeyOnlyWhileTheClipboardHoldsOurText) {
    EXPECT_TRUE(ClipboardPrivacy::mayPressPaste(3, 3));
    EXPECT_FALSE(ClipboardPrivacy::mayPressPaste(3, 4));
}

TEST(ClipboardPrivacy, ClipboardBeforeAPendingPasteIsItsSavedOne) {
    using Pending = ClipboardPrivacy::Pending<std::string>;
    int reads = 0;
    const auto current = [&reads] {
        ++reads;
        return std::string("current");
    };
    EXPECT_EQ(ClipboardPrivacy::before(std::optional<Pending>(Pending{"saved", 3}), 3, current), "saved");
    EXPECT_EQ(reads, 0);
    EXPECT_EQ(ClipboardPrivacy::before(std::optional<Pending>(Pending{"saved", 3}), 4, current), "current");
    EXPECT_EQ(ClipboardPrivacy::before(std::optional<Pending>(), 3, current), "current");
    EXPECT_EQ(reads, 2);
}

TEST(ClipboardPrivacy, PasteIsTakenOnceRequestsAfterTheKeySettle) {
    const Clock::Instant posted = Clock::Instant{} + 100s;
    const auto at = [posted](double seconds) {
        return posted + std::chrono::duration_cast<Clock::Duration>(std::chrono::duration<double>(seconds));
    };
    struct Case {
        std::string name;
        std::vector<double> asked;
        double now;
        PasteOutcome outcome;
    };
    for (const auto& [name, asked, now, outcome] : {
             Case{"no request yet", {}, 1, PasteOutcome::waiting},
             Case{"no request by the timeout", {}, 5, PasteOutcome::notTaken},
             Case{"a request that has settled", {0.2}, 0.6, PasteOutcome::taken},
             Case{"a request still settling", {0.2}, 0.3, PasteOutcome::waiting},
             Case{"a request just settled", {0.2}, 0.5, PasteOutcome::taken},
             Case{"a request at the key itself", {0}, 0.3, PasteOutcome::taken},
             Case{"the latest request counts", {0.1, 0.4}, 0.6, PasteOutcome::waiting},
             Case{"a request still settling at the timeout", {4.9}, 5, PasteOutcome::taken},
             // A clipboard manager fetched the content before the key: the target never asked.
             Case{"requests only before the key", {-0.5}, 1, PasteOutcome::waiting},
             Case{"requests only before the key, at the timeout", {-0.5}, 5, PasteOutcome::notTaken},
             Case{"requests before and after the key", {-0.5, 0.1}, 0.3, PasteOutcome::waiting},
             Case{"requests before and after the key, settled", {-0.5, 0.1}, 0.4, PasteOutcome::taken},
         }) {
        SCOPED_TRACE(name);
        std::vector<Clock::Instant> moments;
        for (const double moment : asked) moments.push_back(at(moment));
        EXPECT_EQ(ClipboardPrivacy::pasteOutcome(moments, posted, at(now), 0.3s, 5s), outcome);
        EXPECT_EQ(ClipboardPrivacy::pasteTaken(moments, posted, at(now), 0.3s, 5s), outcome == PasteOutcome::taken);
    }
}

}  // namespace
}  // namespace tolvex
