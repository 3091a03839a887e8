// The kit gallery's pages as a screen reader reads them: kit_gallery runs on a private desktop with a window
// manager (openbox) and the accessibility bus, and the test reads its tree over AT-SPI with libatspi, as Orca does:
// each control's role, name, states and value.
#include <gtest/gtest.h>

#include <atspi/atspi.h>
#include <signal.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/AccessibleNodes.hpp"
#include "support/ChildProcess.hpp"
#include "support/DisplayClient.hpp"
#include "support/ProcessWatch.hpp"
#include "support/TestPaths.hpp"
#include "support/qt/OpenboxDesktop.hpp"

// Last: Xlib's macros would break the headers above.
#include <X11/keysym.h>

namespace tolvex::test {

namespace {

using Node = AccessibleNode;
using namespace std::chrono_literals;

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
    ChildProcess& process() { return *gallery_; }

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
    static const std::map<AtspiStateType, std::string> names{
        {ATSPI_STATE_CHECKED, "checked"}, {ATSPI_STATE_SELECTED, "selected"}, {ATSPI_STATE_FOCUSED, "focused"},
        {ATSPI_STATE_ENABLED, "enabled"}, {ATSPI_STATE_BUSY, "busy"},         {ATSPI_STATE_HAS_POPUP, "has popup"}};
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

// The roles of what a person acts on: each needs a name to be read by.
bool isControl(const Node& node) {
    static const std::set<std::string> roles{"push button", "check box",     "radio button", "slider",
                                             "combo box",   "toggle button", "link",         "menu button"};
    return roles.count(node.role) > 0;
}

// The role and name of every object that takes the reader's focus, in order, as Orca hears of them: from the
// accessibility bus's focus events, delivered while the test waits.
class FocusLog {
public:
    FocusLog() : listener_(atspi_event_listener_new(&FocusLog::heard, this, nullptr)) {
        atspi_event_listener_register(listener_, "object:state-changed:focused", nullptr);
    }
    ~FocusLog() {
        atspi_event_listener_deregister(listener_, "object:state-changed:focused", nullptr);
        g_object_unref(listener_);
    }
    FocusLog(const FocusLog&) = delete;
    FocusLog& operator=(const FocusLog&) = delete;

    // Waits, serving the bus, until one more object took the focus; false after `limit`.
    bool next(std::chrono::milliseconds limit = std::chrono::seconds(5)) {
        const std::size_t before = focused.size();
        return waitFor(
            [&] {
                while (g_main_context_iteration(nullptr, FALSE)) {
                }
                return focused.size() > before;
            },
            limit);
    }

    std::vector<Node> focused;

private:
    static void heard(AtspiEvent* event, void* log) {
        if (event->detail1 == 1 && event->source != nullptr)
            static_cast<FocusLog*>(log)->focused.push_back(readNode(event->source));
        g_boxed_free(ATSPI_TYPE_EVENT, event);
    }

    AtspiEventListener* listener_;
};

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
                    {"check box", "Switch, on", {checked, enabled}, {}},
                    {"check box", "Switch, off", {enabled}, {checked}},
                    {"check box", "Switch, right to left", {checked, enabled}, {}},
                    {"combo box", "Русский", {enabled}, {}},
                    {"combo box", "Language Русский", {}, {}},
                    {"combo box", "Choose…", {}, {}},
                    {"combo box", "Русский", {}, {enabled}, std::nullopt, std::nullopt, std::nullopt, 3},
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

// Every control of the page has a name, and the keyboard takes the reader through every switch and check box that
// can be used: Tab after Tab, each one takes the reader's focus.
TEST_F(GalleryReader, OnTheDesignSystemPageEveryControlIsNamedAndTabReachesEverySwitchAndCheckBox) {
    const GalleryPage page("ds", "Buttons");
    std::set<std::string> toggles;
    for (const auto& node : page.nodes()) {
        if (isControl(node)) {
            EXPECT_NE(node.name, "") << "a " << node.role << " without a name";
        }
        if (node.role == "check box" && node.has(enabled)) toggles.insert(node.name);
    }
    // Three bare switches, a switch row, two check boxes; the disabled row is no stop of the keyboard.
    EXPECT_EQ(toggles.size(), 6U) << testing::PrintToString(toggles);

    FocusLog log;
    const DisplayClient keyboard(std::getenv("DISPLAY"));
    // The window manager gives the gallery the focus once it maps it: Tab until the reader hears of the focus.
    ASSERT_TRUE(waitFor(
        [&] {
            keyboard.pressKeys({XK_Tab});
            return log.next(1s);
        },
        std::chrono::seconds(20)));
    for (int tab = 0; tab < 120 && !toggles.empty(); ++tab) {
        keyboard.pressKeys({XK_Tab});
        if (!log.next()) break;
        const Node& now = log.focused.back();
        if (now.role == "check box") toggles.erase(now.name);
    }
    EXPECT_TRUE(toggles.empty()) << "never focused: " << testing::PrintToString(toggles);
}

// SIGTERM, as a desktop or a test ends it, closes the gallery as its window would: status 0.
TEST_F(GalleryReader, SIGTERMEndsTheGalleryCleanly) {
    GalleryPage page("ds", "Buttons");
    ASSERT_NE(page.find("heading", "Buttons"), nullptr);
    ::kill(page.process().pid(), SIGTERM);
    EXPECT_EQ(page.process().wait(), 0);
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
