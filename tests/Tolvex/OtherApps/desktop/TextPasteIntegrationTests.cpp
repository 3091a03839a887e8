#include <QApplication>
#include <QByteArray>
#include <QClipboard>
#include <QTimer>
#include <gtest/gtest.h>

#include <signal.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "OtherApps/PasteSource.hpp"
#include "OtherApps/TextPaste.hpp"
#include "OtherApps/TextSystem.hpp"
#include "Platform/X11Desktop.hpp"
#include "Tolvex/OtherApps/desktop/DesktopTests.hpp"
#include "support/ChildProcess.hpp"
#include "support/ProcessWatch.hpp"
#include "support/TextApp.hpp"

namespace tolvex::test {
namespace {

using namespace std::chrono_literals;
using Left = TextPaste::LeftOnClipboard;

std::string base64(const std::string& text) { return QByteArray::fromStdString(text).toBase64().toStdString(); }

class TextPasteDesktop : public testing::Test {
protected:
    void SetUp() override { TextSystem::system = TextSystemCalls::live(); }
    void TearDown() override { TextSystem::restoring.reset(); }

    // Pastes on a worker while the main thread serves the desktop, then waits for the confirmation to end.
    bool paste(const std::string& text, pid_t target) {
        auto left = reasons;
        const bool posted = served([&] {
            return TextPaste::paste(text, target, false, std::nullopt, std::nullopt,
                                    [left](Left reason) { left->push_back(reason); });
        });
        EXPECT_TRUE(servedUntil([] { return !TextSystem::restoring; }, 10s)) << "confirmed in time";
        return posted;
    }

    std::shared_ptr<std::vector<Left>> reasons = std::make_shared<std::vector<Left>>();
};

TEST_F(TextPasteDesktop, PasteLandsAndTheUsersClipboardComesBackWhileAClipboardManagerRuns) {
    TextApp manager(desktop(), {"--background", "--clipboard-manager", "0"});
    auto user = otherOwner({"text/plain", "user's clip 👋"});
    ASSERT_TRUE(clipboardShows("user's clip 👋"));
    TextApp app(desktop(), {"--field", "line", "--text", "Hello", "--cursor", "5"});
    EXPECT_TRUE(paste(" мир 🌍", app.pid()));
    EXPECT_TRUE(app.waitForText("line", "Hello мир 🌍")) << app.log();
    EXPECT_TRUE(reasons->empty());
    EXPECT_TRUE(clipboardShows("user's clip 👋"));
    EXPECT_TRUE(manager.said("manager read " + base64(" мир 🌍"))) << manager.log();
    EXPECT_FALSE(manager.said("manager took " + base64(" мир 🌍"))) << "the manager left our paste alone";
}

// The desktop's clipboard, which a clipboard manager takes again at a moment our process has not heard of, within
// the paste's job on the main thread: before it reads the user's clipboard, or before it writes its own text. Qt asks
// and claims with the last server time it has seen, which such an owner and the X server refuse.
class TakenBefore final : public Clipboard {
public:
    enum class Moment { snapshot, write };

    // `take`: how many times the manager will have taken the clipboard again.
    TakenBefore(Clipboard& live, const TextApp& manager, Moment moment, int take)
        : live_(live), manager_(manager), moment_(moment), take_(take) {}

    std::int64_t changeCount() override { return live_.changeCount(); }
    std::vector<std::vector<std::string>> types() override {
        if (moment_ == Moment::snapshot) takeOnce();
        return live_.types();
    }
    std::optional<std::string> data(std::size_t item, const std::string& type) override {
        return live_.data(item, type);
    }
    void clear() override { live_.clear(); }
    bool write(const std::vector<ClipboardItem>& items) override { return live_.write(items); }
    bool offer(std::shared_ptr<PasteSource> source, const ClipboardItem& beside) override {
        if (moment_ == Moment::write) takeOnce();
        return live_.offer(std::move(source), beside);
    }
    std::optional<std::uint32_t> frontClient() override { return live_.frontClient(); }
    std::optional<std::string> selectionText() override { return live_.selectionText(); }
    std::optional<std::uint32_t> selectionOwner() override { return live_.selectionOwner(); }
    void offerSelection(std::shared_ptr<PasteSource> source) override { live_.offerSelection(std::move(source)); }
    void setSelection(const std::optional<std::string>& text, bool onlyWhileOurs) override {
        live_.setSelection(text, onlyWhileOurs);
    }

private:
    void takeOnce() {
        if (taken_) return;
        taken_ = true;
        // The server's clock moves past the last event our process has seen.
        std::this_thread::sleep_for(20ms);
        ::kill(manager_.pid(), SIGUSR1);
        EXPECT_TRUE(manager_.waitForLine("manager retook " + std::to_string(take_))) << manager_.log();
    }

    Clipboard& live_;
    const TextApp& manager_;
    const Moment moment_;
    const int take_;
    bool taken_ = false;
};

TEST_F(TextPasteDesktop, PasteWinsTheClipboardFromAManagerThatTookItAMomentBefore) {
    TextApp manager(desktop(), {"--background", "--clipboard-manager", "0", "--retake-on-usr1"});
    auto user = otherOwner({"text/plain", "user's clip"});
    // The manager holds the user's clipboard before each paste: it took the user's copy, then the one put back.
    const auto managerHolds = [&](int times) {
        const std::string log = manager.log();
        const std::string line = "manager took " + base64("user's clip");
        int found = 0;
        for (auto at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++found;
        return found == times;
    };
    int take = 0;
    for (const auto moment : {TakenBefore::Moment::snapshot, TakenBefore::Moment::write}) {
        SCOPED_TRACE(moment == TakenBefore::Moment::snapshot ? "before the snapshot" : "before the write");
        ASSERT_TRUE(servedUntil([&] { return managerHolds(take + 1); })) << manager.log();
        ASSERT_TRUE(clipboardShows("user's clip"));
        TextApp app(desktop(), {"--field", "line", "--text", "Hello", "--cursor", "5"});
        TakenBefore taken(TextSystem::system.clipboard(), manager, moment, ++take);
        TextSystem::system.clipboard = [&taken]() -> Clipboard& { return taken; };
        EXPECT_TRUE(paste(" мир", app.pid()));
        EXPECT_TRUE(app.waitForText("line", "Hello мир")) << app.log();
        EXPECT_TRUE(reasons->empty());
        EXPECT_TRUE(clipboardShows("user's clip"));
        TextSystem::system = TextSystemCalls::live();
    }
}

TEST_F(TextPasteDesktop, TargetIgnoringPasteIsNotTakenThoughAClipboardManagerReadsTheText) {
    // The manager reads a second after each new content: after the paste key.
    TextApp manager(desktop(), {"--background", "--clipboard-manager", "1000"});
    auto user = otherOwner({"text/plain", "user's"});
    ASSERT_TRUE(clipboardShows("user's"));
    TextApp app(desktop(), {"--field", "none"});
    EXPECT_TRUE(paste("dictated ✓", app.pid()));
    EXPECT_TRUE(manager.said("manager read " + base64("dictated ✓"))) << manager.log();
    EXPECT_EQ(*reasons, std::vector<Left>{Left::notPasted});
    EXPECT_TRUE(clipboardShows("dictated ✓"));
    // Left without the secret mark: the manager keeps it, and the next snapshot would put it back. We serve its
    // requests meanwhile.
    EXPECT_TRUE(servedUntil([&] { return manager.said("manager took " + base64("dictated ✓")); })) << manager.log();
}

// The second paste comes once xterm has the first one's text, before that paste's confirmation, and takes its
// restore over: both of the user's selections come back, not the first paste's text. xterm pastes PRIMARY.
TEST_F(TextPasteDesktop, TwoQuickPastesIntoXtermGiveBackBothSelections) {
    auto user = otherOwner({"text/plain", "user's"});
    QApplication::clipboard()->setText("user's primary", QClipboard::Selection);
    const auto received = desktop().folder() / "xterm.txt";
    ChildProcess xterm("xterm", {"-e", "sh", "-c", "stty -icanon -echo; exec cat > '" + received.string() + "'"});
    platform::X11Desktop x11;
    ASSERT_TRUE(waitFor([&] { return x11.activate(xterm.pid()) && x11.frontPid() == xterm.pid(); }));
    const bool posted = served([&] {
        return TextPaste::paste("one ", xterm.pid(), false, std::nullopt, std::nullopt, nullptr) &&
               waitFor([&] { return readFile(received) == "one "; }) &&
               TextPaste::paste("two", xterm.pid(), false, std::nullopt, std::nullopt, nullptr);
    });
    EXPECT_TRUE(posted);
    EXPECT_TRUE(servedUntil([] { return !TextSystem::restoring; }, 10s)) << "confirmed in time";
    EXPECT_TRUE(waitFor([&] { return readFile(received) == "one two"; })) << readFile(received);
    EXPECT_TRUE(clipboardShows("user's"));
    EXPECT_EQ(QApplication::clipboard()->text(QClipboard::Selection).toStdString(), "user's primary");
}

// Two dictations' pastes back to back: xterm asks for the first text only once the paste key reaches it, which can
// be after the second paste would have put its own text there. Each text lands once, in order, also when xterm
// stops a moment and handles the first key late.
TEST_F(TextPasteDesktop, BackToBackPastesIntoXtermLandOnceEach) {
    auto user = otherOwner({"text/plain", "user's"});
    for (const bool late : {false, true}) {
        SCOPED_TRACE(late ? "xterm late" : "xterm in time");
        const auto received = desktop().folder() / (late ? "xterm-late.txt" : "xterm.txt");
        ChildProcess xterm("xterm", {"-e", "sh", "-c", "stty -icanon -echo; exec cat > '" + received.string() + "'"});
        platform::X11Desktop x11;
        ASSERT_TRUE(waitFor([&] { return x11.activate(xterm.pid()) && x11.frontPid() == xterm.pid(); }));
        if (late) {
            ::kill(xterm.pid(), SIGSTOP);
            QTimer::singleShot(300ms, [&xterm] { ::kill(xterm.pid(), SIGCONT); });
        }
        const bool posted = served([&] {
            return TextPaste::paste("one ", xterm.pid(), false, std::nullopt, std::nullopt, nullptr) &&
                   TextPaste::paste("two", xterm.pid(), false, std::nullopt, std::nullopt, nullptr);
        });
        EXPECT_TRUE(posted);
        EXPECT_TRUE(servedUntil([] { return !TextSystem::restoring; }, 10s)) << "confirmed in time";
        EXPECT_TRUE(waitFor([&] { return readFile(received) == "one two"; })) << readFile(received);
        EXPECT_TRUE(clipboardShows("user's"));
    }
}

}  // namespace
}  // namespace tolvex::test
