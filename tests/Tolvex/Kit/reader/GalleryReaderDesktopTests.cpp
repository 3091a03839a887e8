// The kit gallery's pages as a screen reader reads them: kit_gallery runs on a private desktop with a window
// manager (openbox) and the accessibility bus, and the test reads its tree over AT-SPI with libatspi, as Orca does:
// each control's role, name, states and value.
#include <gtest/gtest.h>

#include <atspi/atspi.h>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/AccessibleNodes.hpp"
#include "support/ChildProcess.hpp"
#include "support/ProcessWatch.hpp"
#include "support/TestPaths.hpp"
#include "support/qt/OpenboxDesktop.hpp"

namespace tolvex::test {

namespace {

using Node = AccessibleNode;

// The running gallery's application object on the accessibility bus; null when it is not there.
AtspiAccessible* galleryApplication() {
    AtspiAccessible* desktop = atspi_get_desktop(0);
    AtspiAccessible* found = nullptr;
    const int count = atspi_accessible_get_child_count(desktop, nullptr);
    for (int i = 0; i < count && found == nullptr; ++i) {
        AtspiAccessible* application = atspi_accessible_get_child_at_index(desktop, i, nullptr);
        if (application == nullptr) continue;
        if (ownedText(atspi_accessible_get_name(application, nullptr)) == "kit_gallery") {
            found = application;
        } else {
            g_object_unref(application);
        }
    }
    g_object_unref(desktop);
    return found;
}

// kit_gallery showing one page, and its tree once the page is on it.
class GalleryPage {
public:
    GalleryPage(const std::string& page, const std::string& shownText) {
        gallery_ = std::make_unique<ChildProcess>(
            buildDir() / "bin" / "kit_gallery", std::vector<std::string>{"--page", page},
            ChildProcess::Options{
                .environment = {{"QT_QPA_PLATFORM", "xcb"}, {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1"}}, .output = {}});
        waitFor(
            [&] {
                AtspiAccessible* application = galleryApplication();
                if (application == nullptr) return false;
                atspi_accessible_clear_cache(application);
                nodes_.clear();
                collectNodes(application, nodes_);
                g_object_unref(application);
                return find("label", shownText) != nullptr || find("heading", shownText) != nullptr;
            },
            std::chrono::seconds(20));
    }

    // The `index`th object of that role and name, in the tree's order; null when there is none.
    const Node* find(const std::string& role, const std::string& name, int index = 0) const {
        for (const auto& node : nodes_) {
            if (node.role == role && node.name == name && index-- == 0) return &node;
        }
        return nullptr;
    }

    const std::vector<Node>& nodes() const { return nodes_; }

private:
    std::unique_ptr<ChildProcess> gallery_;
    std::vector<Node> nodes_;
};

// What a reader must find: an object of a role and name, with these states set and these not, and a value.
struct Expected {
    std::string role;
    std::string name;
    std::vector<AtspiStateType> set;
    std::vector<AtspiStateType> unset;
    std::optional<double> value = std::nullopt, minimum = std::nullopt, maximum = std::nullopt;
    int index = 0;
};

std::string stateName(AtspiStateType state) {
    static const std::map<AtspiStateType, std::string> names{{ATSPI_STATE_CHECKED, "checked"},
                                                             {ATSPI_STATE_SELECTED, "selected"},
                                                             {ATSPI_STATE_FOCUSED, "focused"},
                                                             {ATSPI_STATE_ENABLED, "enabled"},
                                                             {ATSPI_STATE_BUSY, "busy"}};
    const auto found = names.find(state);
    return found == names.end() ? std::to_string(int(state)) : found->second;
}

void check(const GalleryPage& page, const std::vector<Expected>& table) {
    for (const auto& row : table) {
        SCOPED_TRACE(row.role + " \"" + row.name + "\"");
        const Node* node = page.find(row.role, row.name, row.index);
        if (node == nullptr) {
            std::ostringstream named;
            for (const auto& other : page.nodes()) {
                if (other.role == row.role) named << " \"" << other.name << "\"";
            }
            ADD_FAILURE() << "not found; the objects of that role are named" << named.str();
            continue;
        }
        for (const auto state : row.set) EXPECT_TRUE(node->has(state)) << "not " << stateName(state);
        for (const auto state : row.unset) EXPECT_FALSE(node->has(state)) << stateName(state);
        if (row.value) {
            ASSERT_TRUE(node->value.has_value()) << "no value";
            EXPECT_DOUBLE_EQ(*node->value, *row.value);
            EXPECT_DOUBLE_EQ(*node->minimum, *row.minimum);
            EXPECT_DOUBLE_EQ(*node->maximum, *row.maximum);
        }
    }
}

class GalleryReader : public testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(atspi_init(), 0); }
};

constexpr auto checked = ATSPI_STATE_CHECKED;
constexpr auto selected = ATSPI_STATE_SELECTED;
constexpr auto enabled = ATSPI_STATE_ENABLED;

TEST_F(GalleryReader, TheDesignSystemPageReadsItsControls) {
    const GalleryPage page("ds", "Buttons");
    check(page, {
                    {"heading", "Buttons", {}, {}},
                    {"label", "DSLabel with a symbol", {}, {}},
                    {"push button", "Primary", {enabled}, {}},
                    {"push button", "Pin", {enabled}, {}},
                    {"push button", "Add", {}, {enabled}},
                    {"check box", "Звук при записи", {checked, enabled}, {}},
                    {"check box", "Disabled row", {checked}, {enabled}},
                    {"check box", "Субтитры", {checked}, {}},
                    {"check box", "Off", {}, {checked}},
                    {"radio button", "Light", {checked, selected}, {}},
                    {"radio button", "System", {}, {checked, selected}},
                    {"push button", "Русский", {enabled}, {}},
                    {"push button", "Language Русский", {}, {}},
                    {"push button", "Choose…", {}, {}},
                    {"slider", "Font size", {enabled}, {}, 7, 2, 12},
                    {"slider", "Speed", {enabled}, {}, 0.35, 0, 1},
                    {"slider", "Speed, disabled", {}, {enabled}, 0.35, 0, 1},
                    // Three spinners come first, busy without a value, then the bars of -0.5, 0.25, 0.7 and 1.7 done.
                    {"progress bar", "", {ATSPI_STATE_BUSY}, {}},
                    {"progress bar", "", {}, {ATSPI_STATE_BUSY}, 0, 0, 100, 3},
                    {"progress bar", "", {}, {}, 25, 0, 100, 4},
                    {"progress bar", "", {}, {}, 100, 0, 100, 6},
                    {"panel", "The key was refused: 401 Unauthorized.", {}, {}},
                    {"label", "The key was refused: 401 Unauthorized.", {}, {}},
                });
}

TEST_F(GalleryReader, TheAControlsPageReadsItsControls) {
    const GalleryPage page("a", "A buttons");
    check(page, {
                    {"heading", "A buttons", {}, {}},
                    {"push button", "Translate", {enabled}, {}},
                    {"push button", "Dictate", {enabled}, {}},
                    {"push button", "Copy", {enabled}, {}},
                    {"check box", "Launch at login", {checked, enabled}, {}},
                    {"check box", "Звуки", {enabled}, {checked}},
                    {"check box", "Disabled, on", {checked}, {enabled}},
                    {"radio button", "Speak", {checked, selected}, {}},
                    {"radio button", "Listen", {}, {checked, selected}},
                    {"push button", "Language: German", {enabled}, {}},
                    {"label", "Section caption", {}, {}},
                    {"label", "Ready", {}, {}},
                    {"label", "Tip: hold the hotkey and speak.", {}, {}},
                    {"progress bar", "", {}, {}, 50, 0, 100, 0},
                    {"progress bar", "", {}, {}, 100, 0, 100, 1},
                    {"heading", "Delete this session?", {}, {}},
                    {"label", "The recording and its transcript are removed for good.", {}, {}},
                });
}

TEST_F(GalleryReader, OnTheMenusPageTheMenuButtonsAreNamedAndNoListRowClaimsTheFocus) {
    const GalleryPage page("menus", "Menus, light");
    check(page, {
                    {"heading", "Menus, dark", {}, {}},
                    {"push button", "More actions ▾", {enabled}, {}},
                    {"push button", "Language ▾", {enabled}, {}},
                });
    // Four lists are drawn in the page, each with its highlighted row selected; at most the one with the keys has a
    // focused row. (The gallery's own list of pages is no kit list.)
    const std::set<std::string> galleryPages{"foundation", "icons", "menus", "ds", "a"};
    int rows = 0;
    std::vector<std::string> focused;
    for (const auto& node : page.nodes()) {
        if (node.role != "list item" || galleryPages.count(node.name) > 0) continue;
        ++rows;
        if (node.has(ATSPI_STATE_FOCUSED)) focused.push_back(node.name);
    }
    EXPECT_GT(rows, 0);
    EXPECT_LE(focused.size(), 1U) << testing::PrintToString(focused);
}

}  // namespace

}  // namespace tolvex::test

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    testing::AddGlobalTestEnvironment(new tolvex::test::OpenboxDesktop());
    return RUN_ALL_TESTS();
}
