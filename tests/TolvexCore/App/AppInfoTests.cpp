#include <gtest/gtest.h>

#include "App/AppInfo.hpp"

namespace tolvex {
namespace {

struct PageCase {
    const char* page;
    const char* language;
    const char* site;
    const char* expected;
};

class SitePage : public testing::TestWithParam<PageCase> {};

TEST_P(SitePage, Address) {
    const auto& c = GetParam();
    EXPECT_EQ(AppInfo::sitePage(c.page, c.language, c.site), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SitePage,
    testing::Values(PageCase{"privacy", "pl", "https://tolvex.app", "https://tolvex.app/pl/privacy"},
                    PageCase{"privacy", "en", "https://tolvex.app", "https://tolvex.app/privacy"},
                    PageCase{"privacy", "PL", "https://tolvex.app", "https://tolvex.app/privacy"},
                    PageCase{"privacy", "", "https://tolvex.app", "https://tolvex.app/privacy"},
                    PageCase{"privacy", "pl-PL", "https://tolvex.app", "https://tolvex.app/privacy"},
                    PageCase{"terms", "pl", "https://tolvex.app/", "https://tolvex.app//pl/terms"},
                    PageCase{"a b?c", "de", "http://127.0.0.1:8080", "http://127.0.0.1:8080/a b?c"}));

TEST(AppInfo, PrivacyAndTermsPages) {
    EXPECT_EQ(AppInfo::privacyURL("pl", AppInfo::website), "https://tolvex.app/pl/privacy");
    EXPECT_EQ(AppInfo::termsURL("en", AppInfo::devWebsite), "https://dev.tolvex.app/terms");
}

}  // namespace
}  // namespace tolvex
