#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "App/AppInfo.hpp"
#include "Kit/Style/ThemeHub.hpp"
#include "State/BuildIdentity.hpp"
#include "Tolvex/State/AppStateFixture.hpp"

namespace tolvex::test {
namespace {

// The interface state as the UI kit sees it.
TEST_F(AppStateFixture, TheKitReachesTheStatesTextsLanguagesSiteAndOpener) {
    std::vector<std::string> opened;
    auto environment = this->environment();
    environment.services.open = [&](const std::string& url) {
        opened.push_back(url);
        return true;
    };
    auto state = make(std::move(environment));
    const KitContext& context = state->ui();
    EXPECT_EQ(&context.t(), &state->ui().texts());
    EXPECT_EQ(context.localeTag(), "en-US");
    EXPECT_EQ(context.languages(), state->ui().languages());
    EXPECT_FALSE(context.languages().empty());
    EXPECT_EQ(context.site(), AppInfo::website);

    static_cast<KitContext&>(state->ui()).openURL("https://tolvex.app/help?q=Привет");
    EXPECT_EQ(opened, std::vector<std::string>{"https://tolvex.app/help?q=Привет"});

    switches({{"TOLVEX_SITE_URL", "http://127.0.0.1:8080"}});
    EXPECT_EQ(BuildIdentity::site(), "http://127.0.0.1:8080");
}

TEST(LiveAppearance, TheThemeSettingReachesTheKitsHub) {
    auto& hub = ThemeHub::shared();
    hub.setSystemAppearance(Appearance::light);
    AppServices::liveSetAppearance(Appearance::dark);
    EXPECT_EQ(hub.appearance(), Appearance::dark);
    hub.setSystemAppearance(Appearance::dark);
    AppServices::liveSetAppearance(Appearance::light);
    EXPECT_EQ(hub.appearance(), Appearance::light);
    AppServices::liveSetAppearance(std::nullopt);  // the desktop's
    EXPECT_EQ(hub.appearance(), Appearance::dark);
    hub.setSystemAppearance(Appearance::light);
}

}  // namespace
}  // namespace tolvex::test
