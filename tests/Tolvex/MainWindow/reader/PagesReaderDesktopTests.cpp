// The main window's pages as a screen reader reads them: the window on a private desktop with a window manager
// (openbox) and the accessibility bridge on, its tree read over AT-SPI with libatspi, as Orca does, while the main
// thread serves Qt.
#include <QApplication>
#include <QCoreApplication>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Cloud/CloudAccess.hpp"
#include "Concurrency/MainQueue.hpp"
#include "MainWindow/CorrectDesk.hpp"
#include "MainWindow/MainView.hpp"
#include "MainWindow/MainWindowController.hpp"
#include "MainWindow/ResultPane.hpp"
#include "MainWindow/TranslateDesk.hpp"
#include "State/QtMainQueue.hpp"
#include "State/WorkspacePage.hpp"
#include "Text/Trim.hpp"
#include "TextEngine/Translation/Translator.hpp"
#include "Tolvex/OtherApps/desktop/DesktopTests.hpp"
#include "Tolvex/State/AppStateFixture.hpp"
#include "support/AccessibleTree.hpp"
#include "support/ScriptedModelClient.hpp"

namespace tolvex::test {

namespace {

using namespace std::chrono_literals;
using Tree = std::vector<AccessibleNode>;

std::string described(const AccessibleNode& node) { return node.role + " \"" + node.name + "\""; }

// The main window over an app state whose translator answers from a scripted client, every page's panel shown.
class PagesReader : public AppStateFixture {
protected:
    PagesReader() {
        MainQueue::install(std::make_shared<QtMainQueue>());
        state = make();
        CloudAccess::set("http://127.0.0.1:9", "pass");
        state->settings().save({{"assistProvider", "cloud"}});
        state->models().translator().setClientOverride([this](const std::string&) -> ModelClient* { return &client; });
        controller = std::make_unique<MainWindowController>(*state);
        controller->defaultsFile = dir / "defaults.ini";
        controller->show();
        EXPECT_TRUE(servedUntil([&] { return controller->window()->isActiveWindow(); }, 20s));
    }
    ~PagesReader() override {
        if (controller->window()) controller->window()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CloudAccess::set("", std::nullopt);
    }

    MainView& view() const { return *qobject_cast<MainView*>(controller->host()->rootView()); }
    std::string text(std::string_view key) const { return state->ui().t()(key); }

    // Goes to the page, with its panel shown when it has one.
    void go(WorkspacePage page, bool panel = true) {
        state->workspace().go(page);
        if (panel && !state->workspace().panelShown(page)) state->workspace().togglePanel(page);
        serveFor(100ms);
    }

    // The tree once `ready` holds of it; the last tree read after 20 s, with a failure.
    Tree read(const std::string& what, const std::function<bool(const Tree&)>& ready) {
        Tree tree;
        if (!servedUntil(
                [&] {
                    tree = served([] { return processTree(getpid()); });
                    return ready(tree);
                },
                20s))
            ADD_FAILURE() << what << " never read";
        return tree;
    }

    // The showing objects of that role and name.
    static std::vector<AccessibleNode> showing(const Tree& tree, const std::string& role, const std::string& name) {
        std::vector<AccessibleNode> found;
        for (const auto& node : tree)
            if (node.role == role && node.name == name && node.has(ATSPI_STATE_SHOWING)) found.push_back(node);
        return found;
    }

    std::unique_ptr<CountingState> state;
    ScriptedModelClient client{"Hallo, wie geht's?"};
    std::unique_ptr<MainWindowController> controller;
};

// Whatever the page, the window reads as the app's frame, and every stop of the keyboard that shows has a name.
TEST_F(PagesReader, EveryPageIsInAFrameAndNamesEachOfItsStops) {
    view().translateDesk().setSource("Good morning, how are you?");
    view().translateDesk().translate();
    ASSERT_TRUE(servedUntil([&] { return !view().translateDesk().session().isRunning(); }, 20s));
    view().correctDesk().paste("She go to school yesterday");
    client.enqueue({ScriptedModelClient::Reply::answer("She went to school yesterday.")});
    view().correctDesk().checkGrammar();
    ASSERT_TRUE(servedUntil([&] { return !view().correctDesk().grammar().isRunning(); }, 20s));

    // Each page with what shows that it is there: its heading, or the history's search field.
    struct Page {
        WorkspacePage page;
        const char* shows;
        bool panel;
    };
    for (const Page page : {Page{WorkspacePage::translate, "ws.page.translate", true},
                            Page{WorkspacePage::correct, "ws.page.correct", true},
                            Page{WorkspacePage::dictation, "ws.page.dictation", true},
                            Page{WorkspacePage::interpreter, "ws.page.interpreter", false},
                            Page{WorkspacePage::sessions, "s.se.title", false},
                            Page{WorkspacePage::history, "ws.searchHistory", false}}) {
        const std::string shows = text(page.shows);
        SCOPED_TRACE(std::string(WorkspacePages::rawValue(page.page)));
        go(page.page, page.panel);
        const Tree tree = read(shows, [&](const Tree& tree) {
            return std::ranges::any_of(
                tree, [&](const AccessibleNode& node) { return node.name == shows && node.has(ATSPI_STATE_SHOWING); });
        });
        EXPECT_EQ(showing(tree, "frame", "Tolvex").size(), 1u);
        EXPECT_TRUE(showing(tree, "filler", "Tolvex").empty());
        // A nameless stop, with what stands around it in the tree.
        std::ostringstream nameless;
        for (std::size_t i = 0; i < tree.size(); ++i) {
            if (!tree[i].has(ATSPI_STATE_FOCUSABLE) || !tree[i].has(ATSPI_STATE_SHOWING) || !tree[i].name.empty())
                continue;
            nameless << "\n " << tree[i].role << " after";
            for (std::size_t j = i >= 3 ? i - 3 : 0; j < i; ++j) nameless << " " << described(tree[j]);
        }
        EXPECT_EQ(nameless.str(), "") << "nameless stops";
    }
}

// The panels' demonstrations read as one sentence with one link, named by all its words, which alone of them the
// keyboard reaches.
TEST_F(PagesReader, AHintReadsAsOneSentenceAndItsLinkAsOneLink) {
    std::string sentence = text("ws.quickHint");
    sentence.replace(sentence.find("{keys}"), 6,
                     text::joined(quickTranslateKeycaps(state->settings().store(), state->ui().t()), " "));
    go(WorkspacePage::translate);
    const Tree translate =
        read("the quick hint", [&](const Tree& tree) { return !showing(tree, "label", sentence).empty(); });
    // The correct page's hint and the dictation page's own link too.
    go(WorkspacePage::correct);
    const Tree correct = read("the correct page", [&](const Tree& tree) {
        return !showing(tree, "heading", text("ws.page.correct")).empty();
    });
    go(WorkspacePage::dictation);
    const Tree dictation = read("the dictation page", [&](const Tree& tree) {
        return !showing(tree, "heading", text("ws.page.dictation")).empty();
    });
    for (const Tree* tree : {&translate, &correct, &dictation}) {
        const auto links = showing(*tree, "link", text("ws.howItLooks"));
        ASSERT_GE(links.size(), 1u);
        for (const auto& link : links) EXPECT_TRUE(link.has(ATSPI_STATE_FOCUSABLE));
        for (const auto& node : *tree) {
            if (!node.has(ATSPI_STATE_SHOWING)) continue;
            for (const std::string word : {"How", "it", "looks", "Select", "Press", "text"})
                EXPECT_NE(node.name, word) << described(node);
        }
    }
}

// The style picker's rows are a choice: the page's style is checked, the others are not, and a new style moves the
// check.
TEST_F(PagesReader, TheChosenStyleIsChecked) {
    const std::vector<TranslationStyle> styles{TranslationStyle::direct, TranslationStyle::formal,
                                               TranslationStyle::casual, TranslationStyle::strict,
                                               TranslationStyle::scientific};
    go(WorkspacePage::translate);
    for (const TranslationStyle chosen : {TranslationStyle::formal, TranslationStyle::scientific}) {
        view().translateDesk().setStyle(chosen);
        const std::string name = text("style." + std::string(rawValue(chosen)) + ".short");
        SCOPED_TRACE(name);
        const Tree tree = read(name + " checked", [&](const Tree& tree) {
            const auto rows = showing(tree, "radio button", name);
            return !rows.empty() && rows.front().has(ATSPI_STATE_CHECKED);
        });
        for (const TranslationStyle style : styles) {
            const std::string other = text("style." + std::string(rawValue(style)) + ".short");
            const auto rows = showing(tree, "radio button", other);
            ASSERT_EQ(rows.size(), 1u) << other;
            EXPECT_EQ(rows.front().has(ATSPI_STATE_CHECKED), style == chosen) << other;
            EXPECT_TRUE(rows.front().has(ATSPI_STATE_FOCUSABLE)) << other;
        }
    }
}

}  // namespace

}  // namespace tolvex::test
