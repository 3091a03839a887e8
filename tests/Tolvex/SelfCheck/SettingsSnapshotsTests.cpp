/*
 * Checks how a long settings section is photographed page by page and how its scroll areas are
 * found. A paging test builds a window with one scroll area for each document height, lets the
 * pager run over it and then looks at two results: the file names left in a temporary folder and
 * the positions where the scroll bars stopped. The folder keeps what a run wrote, so a window is
 * paged once; a second call would count the earlier pictures too.
 */
#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "DebugRecorder.hpp"
#include "SelfCheck/SettingsSnapshots.hpp"
#include "support/TestPaths.hpp"

namespace tolvex {
namespace {

// A window of scroll areas 300 high, each over a document of the given height.
struct Section {
    explicit Section(const std::vector<int>& documents) {
        auto* layout = new QHBoxLayout(&window);
        for (const int height : documents) {
            auto* area = new QScrollArea;
            area->setFixedSize(200, 300);
            area->setFrameShape(QFrame::NoFrame);
            auto* document = new QWidget;
            document->setFixedSize(180, height);
            area->setWidget(document);
            layout->addWidget(area);
            areas.push_back(area);
        }
        window.show();
        // The scroll ranges are read only after this layout pass: a document of 1000 in an area of
        // 300 then has its bottom at 700.
        QApplication::processEvents();
    }
    // The names of the pictures written, in order of their page numbers.
    std::vector<std::string> pages(const std::string& name = "models") {
        test::Recorder recorder;
        SettingsSnapshots::pageThrough(&window, name, folder.path().string(), recorder.system());
        std::vector<std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
            files.push_back(entry.path().filename().string());
        // A directory is listed in no fixed order. Sorting as text also sorts by page, as the
        // numbers stay at one digit.
        std::ranges::sort(files);
        EXPECT_EQ(std::ranges::count(recorder.calls, "pause 0.4"), static_cast<long>(files.size()));
        return files;
    }
    int shown(int area) const { return areas.at(area)->verticalScrollBar()->value(); }
    int bottom(int area) const { return areas.at(area)->verticalScrollBar()->maximum(); }

    QWidget window;
    std::vector<QScrollArea*> areas;
    test::TempDir folder;
};

TEST(SettingsSnapshots, ASectionThatFitsGetsNoFurtherPages) {
    Section fits({300});
    EXPECT_TRUE(fits.pages().empty());
    Section onePointOver({301});
    EXPECT_TRUE(onePointOver.pages().empty());
}

TEST(SettingsSnapshots, PagesRunDownToTheBottomExactly) {
    // Steps of 255 points: 255, 510, then the bottom at 700.
    Section tall({1000});
    EXPECT_EQ(tall.pages(),
              (std::vector<std::string>{"settings-models-2.png", "settings-models-3.png", "settings-models-4.png"}));
    EXPECT_EQ(tall.shown(0), tall.bottom(0));
    EXPECT_EQ(tall.bottom(0), 700);
}

TEST(SettingsSnapshots, AVeryLongSectionStopsAtItsEighthPicture) {
    Section endless({100000});
    const auto pages = endless.pages("about");
    ASSERT_EQ(pages.size(), 7U);
    EXPECT_EQ(pages.front(), "settings-about-2.png");
    EXPECT_EQ(pages.back(), "settings-about-8.png");
    EXPECT_EQ(endless.shown(0), 7 * 255);
}

TEST(SettingsSnapshots, TheTallerDocumentIsScrolledAndTheFirstOfEqualOnes) {
    // The ranges are 200 and 1700. Six steps of 255 reach 1530 and the seventh is cut to 1700, so
    // the second area alone gives seven pages.
    Section two({500, 2000});
    EXPECT_EQ(two.pages().size(), 7U);
    EXPECT_EQ(two.shown(0), 0);
    EXPECT_GT(two.shown(1), 0);
    Section equal({800, 800});
    EXPECT_EQ(equal.pages().size(), 2U);
    EXPECT_EQ(equal.shown(0), equal.bottom(0));
    EXPECT_EQ(equal.shown(1), 0);
}

TEST(SettingsSnapshots, TheSearchStopsAtAScrollAreaAndPassesHiddenWidgets) {
    QWidget root;
    auto* layout = new QVBoxLayout(&root);
    auto* hidden = new QScrollArea;
    layout->addWidget(hidden);
    hidden->hide();
    auto* outer = new QScrollArea;
    auto* inside = new QWidget;
    new QScrollArea(inside);
    outer->setWidget(inside);
    layout->addWidget(outer);
    auto* last = new QScrollArea;
    layout->addWidget(last);
    // The root is never shown, so no widget here is visible in Qt's sense; what leaves `hidden`
    // out is its own hide(). The area within `outer` is not listed, as the search does not go
    // below an area it has found.
    EXPECT_EQ(SettingsSnapshots::scrollAreas(&root), (std::vector<QAbstractScrollArea*>{outer, last}));
}

}  // namespace
}  // namespace tolvex
