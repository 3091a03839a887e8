/*
 * Starts demo recordings from made-up environment values and checks which window's frames are
 * written and what becomes of the teleprompter's kept frame. Every recording goes through
 * recordedSizes, which waits for two frames and hands back their sizes together with the afterRuns
 * callback; the test calls that callback itself once it has looked at the state during the run.
 * The defaults file in the fixture's folder links the steps: a test seeds it, a resize of the
 * panel changes it, and keptFrame reads it back.
 */
#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Concurrency/ManualClock.hpp"
#include "SelfCheck/DemoRecorder.hpp"
#include "SelfCheck/DemoTarget.hpp"
#include "State/WindowDefaults.hpp"
#include "Teleprompter/TeleprompterController.hpp"
#include "Tolvex/InterpreterKit/ViewFixture.hpp"
#include "support/ProcessWatch.hpp"

namespace tolvex::test {
namespace {

// The interpreter file run's demo records the interpreter's window, or the teleprompter at the size asked for; the
// teleprompter's kept frame is as it was once the runs are over.
class DemoTargetTest : public ViewFixture {
protected:
    DemoTargetTest() {
        teleprompter = std::make_unique<TeleprompterController>(*state, *service, *service, service->speech());
        teleprompter->defaultsFile = dir / "tolvex.conf";
        teleprompter->windowManager = {[](QWidget* panel) { panel->show(); }, [](QWidget*) {},
                                       [](QWidget*) { return true; }, [](QWidget*) { return true; }};
        state->links().teleprompter = teleprompter.get();
        window.resize(420, 260);
        window.show();
    }
    // The link is a raw pointer to an object this class owns. Members are destroyed before the
    // base's state, so a link left set would dangle while the state is torn down.
    ~DemoTargetTest() override { state->links().teleprompter = nullptr; }

    // The sizes of the frames a recording started by the demo target writes, once a few have been taken.
    std::vector<QSize> recordedSizes(const DebugEnvironment::Values& values, std::function<void()>& afterRuns) {
        // Its frames tick only while it is owned by a shared pointer, as the recorder of a run is.
        const auto recorder = std::make_shared<DemoRecorder>(dir / "demo", clock);
        // The callback holds its own share of the vector and the mutex, so both stay valid if the
        // recorder outlives this call.
        auto sizes = std::make_shared<std::vector<QSize>>();
        auto lock = std::make_shared<std::mutex>();
        recorder->writeFrame = [sizes, lock](const QImage& frame, const std::filesystem::path&) {
            std::lock_guard guard(*lock);
            sizes->push_back(frame.size());
            return true;
        };
        afterRuns = DemoTarget::record(*recorder, &window, teleprompter.get(), values);
        // No event loop runs in a test, so each poll pumps the events itself. It does so before
        // locking: a frame written on this thread from inside processEvents would otherwise block
        // on the same non-recursive mutex.
        const auto some = [&] {
            QCoreApplication::processEvents();
            std::lock_guard guard(*lock);
            return sizes->size() >= 2;
        };
        // On a timeout the function still goes on and may return an empty list, so callers check
        // for that before they use front().
        EXPECT_TRUE(waitFor(some, std::chrono::seconds(20)));
        recorder->finish();
        std::lock_guard guard(*lock);
        return *sizes;
    }
    QVariant keptFrame() const {
        return WindowDefaults::value(teleprompter->defaultsFile, TeleprompterController::frameKey);
    }

    ManualClock clock;
    QWidget window;
    std::unique_ptr<TeleprompterController> teleprompter;
};

TEST_F(DemoTargetTest, ASizeShowsTheTeleprompterThereAndItsKeptFrameComesBackAfterTheRuns) {
    for (const std::optional<QRect> kept : {std::optional<QRect>(), std::optional(QRect(40, 50, 700, 240))}) {
        SCOPED_TRACE(kept ? "a kept frame" : "no kept frame");
        // The controller serves both passes, so the first pass's panel must go before the second
        // expects one placed from the newly stored value.
        teleprompter->discardPanel();
        if (kept)
            WindowDefaults::setValue(teleprompter->defaultsFile, TeleprompterController::frameKey, *kept);
        else
            WindowDefaults::remove(teleprompter->defaultsFile, TeleprompterController::frameKey);
        std::function<void()> afterRuns;
        // Where the panel stands before the resize: at its kept frame's origin, or where a new one goes.
        const QPoint origin =
            TeleprompterController::initialFrame(kept, QGuiApplication::primaryScreen()->availableGeometry()).topLeft();
        const auto sizes = recordedSizes({{"TOLVEX_DEMO_TELEPROMPTER", "800x300"}}, afterRuns);
        ASSERT_TRUE(teleprompter->panel);
        // Only the size is overridden: a frame kept at (40, 50) with 700x240 gives a panel still
        // at (40, 50), now 800x300.
        EXPECT_EQ(teleprompter->panel->pos(), origin);
        EXPECT_EQ(teleprompter->panel->size(), QSize(800, 300));
        ASSERT_FALSE(sizes.empty());
        // Frames are in device pixels: at a ratio of 2, an 800x300 panel gives 1600x600 images.
        EXPECT_EQ(sizes.front(), QSize(800, 300) * teleprompter->panel->devicePixelRatio());
        EXPECT_EQ(keptFrame().toRect().size(), QSize(800, 300)) << "the resize is kept meanwhile, as any resize";
        afterRuns();
        // With nothing kept beforehand the key must be absent again, not hold the demo's size.
        EXPECT_EQ(keptFrame().isValid(), kept.has_value());
        if (kept) {
            EXPECT_EQ(keptFrame().toRect(), *kept);
        }
    }
}

TEST_F(DemoTargetTest, WithoutAWholeSizeTheInterpreterWindowIsRecordedAndTheTeleprompterLeftAlone) {
    const QRect kept(40, 50, 700, 240);
    WindowDefaults::setValue(teleprompter->defaultsFile, TeleprompterController::frameKey, kept);
    // The variable is absent, then has no height or separator, then has a separator with no height
    // after it. None of them gives a whole size.
    for (const DebugEnvironment::Values& values :
         {DebugEnvironment::Values{}, DebugEnvironment::Values{{"TOLVEX_DEMO_TELEPROMPTER", "800"}},
          DebugEnvironment::Values{{"TOLVEX_DEMO_TELEPROMPTER", "800x"}}}) {
        std::function<void()> afterRuns;
        const auto sizes = recordedSizes(values, afterRuns);
        EXPECT_FALSE(teleprompter->panel);
        ASSERT_FALSE(sizes.empty());
        EXPECT_EQ(sizes.front(), window.size() * window.devicePixelRatio());
        // The callback must be callable here too, since calling an empty std::function throws.
        afterRuns();
        EXPECT_EQ(keptFrame().toRect(), kept);
    }
}

}  // namespace
}  // namespace tolvex::test
