// The download control of a model row as a screen reader reads it: the control in a window of its own on a private
// desktop with a window manager (openbox) and the accessibility bridge on, over the app state's real model manager,
// its file served by a local file server that breaks as a test scripts it.
#include <QApplication>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <sstream>
#include <string>

#include "PageKit/ModelActions.hpp"
#include "PageKit/SDownload.hpp"
#include "State/ModelJobs.hpp"
#include "Tolvex/Onboarding/WelcomeFlowFixture.hpp"
#include "support/OwnAccessibleTree.hpp"
#include "support/SmallDisk.hpp"

namespace tolvex::test {
namespace {

using namespace std::chrono_literals;

class SDownloadReader : public WelcomeFlowFixture {
protected:
    void SetUp() override {
        makeState();
        state->settings().save({{"uiLanguage", "en"}});
        serveAll();
    }

    // Presses Download in a window of the control's own and lets every retry delay pass on the manual clock at once,
    // until the download has ended.
    void downloadInAWindow() {
        window = std::make_unique<QWidget>();
        control = new SDownload(state->ui(), state->models(), state->settings(), ModelEngine::translation);
        (new QVBoxLayout(window.get()))->addWidget(control);
        window->show();
        control->download();
        ASSERT_TRUE(pump([&] {
            if (clock.sleeperCount() > 0) clock.advance(30s);
            return !state->models().modelJobs().running();
        }));
        settle();
    }

    // Whether the reader finds a showing label of exactly these words within 20 s; the showing labels' names in the
    // failure otherwise.
    bool reads(const std::string& words) {
        std::ostringstream named;
        const auto end = std::chrono::steady_clock::now() + 20s;
        while (std::chrono::steady_clock::now() < end) {
            settle();
            named.str("");
            for (const auto& node : ownTree()) {
                if (node.role != "label" || !node.has(ATSPI_STATE_SHOWING)) continue;
                if (node.name == words) return true;
                named << " \"" << node.name << "\"";
            }
        }
        ADD_FAILURE() << "\"" << words << "\" not read; the showing labels named" << named.str();
        return false;
    }

    std::unique_ptr<QWidget> window;
    SDownload* control = nullptr;
};

TEST_F(SDownloadReader, AServerThatGoesAwayMidWayReadsAsADroppedConnection) {
    server.serve(modelPath, modelBytes, {}, FileReply::cut(100));
    downloadInAWindow();
    EXPECT_TRUE(reads("The connection dropped: 500 bytes of 5.0 kB downloaded"));
}

TEST_F(SDownloadReader, AFileWithAFlippedByteReadsAsDamagedAndRemoved) {
    std::string flipped = modelBytes;
    flipped[2500] ^= 0x20;
    server.serve(modelPath, flipped);
    downloadInAWindow();
    EXPECT_TRUE(reads("The file was damaged; it was removed. Download it again."));
}

TEST_F(SDownloadReader, ADiskTooSmallReadsWithTheRoomNeededAndFree) {
    SmallDisk disk(state->models().localModels().baseDir(), 4096);
    if (!disk.mounted()) GTEST_SKIP() << disk.failure();
    downloadInAWindow();
    EXPECT_TRUE(reads(
        "Not enough disk space: the download needs 1.1 GB, the disk has 4.1 kB free. Free some space and try again."));
}

}  // namespace
}  // namespace tolvex::test
