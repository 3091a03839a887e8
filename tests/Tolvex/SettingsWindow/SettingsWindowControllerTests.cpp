#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "SettingsWindow/SettingsWindowController.hpp"
#include "Tolvex/State/AppStateFixture.hpp"

namespace tolvex {
namespace {

struct ShowCase {
    const char* name;
    std::optional<SettingsTab> tab;
    bool localModels;
    std::optional<std::string> panel;
    std::optional<std::string> forwardedPanel;
};

class SettingsWindowShow : public test::AppStateFixture {};

// Every request to show the settings reaches the forwarder once, with its tab and the panel it stands for.
TEST_F(SettingsWindowShow, ARequestGoesToTheForwarderWithItsTabAndPanel) {
    const std::vector<ShowCase> cases{
        {"no tab", std::nullopt, false, std::nullopt, std::nullopt},
        {"a tab", SettingsTab::voice, false, std::nullopt, std::nullopt},
        {"local models", SettingsTab::provider, true, std::nullopt, "local"},
        {"local models without a tab", std::nullopt, true, std::nullopt, "local"},
        {"a given panel", SettingsTab::permissions, false, "accessibility", "accessibility"},
        {"a given panel wins over the local models", SettingsTab::provider, true, "cloud", "cloud"},
    };
    auto state = make();
    SettingsWindowController controller(*state);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::pair<std::optional<SettingsTab>, std::optional<std::string>>> forwarded;
        controller.openInMain = [&](std::optional<SettingsTab> tab, std::optional<std::string> panel) {
            forwarded.emplace_back(tab, panel);
        };
        controller.show(c.tab, c.localModels, c.panel);
        ASSERT_EQ(forwarded.size(), 1U);
        EXPECT_EQ(forwarded[0].first, c.tab);
        EXPECT_EQ(forwarded[0].second, c.forwardedPanel);
    }
}

TEST_F(SettingsWindowShow, WithoutAForwarderNothingOpens) {
    auto state = make();
    SettingsWindowController controller(*state);
    controller.show(SettingsTab::voice, true, std::nullopt);
    EXPECT_EQ(controller.window(), nullptr);
    EXPECT_EQ(controller.draft(), nullptr);
}

}  // namespace
}  // namespace tolvex
