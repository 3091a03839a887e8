/*
 * Checks that microphones which come and go on a private sound server reach the source menus of
 * views that are already open. A test loads or unloads a server module, then runs the main queue
 * until the view's device list follows, and finally reads what the select or the popup shows. The
 * first test covers the interpreter's own window and the second the page in the main window. Views
 * are built inside the test bodies, so they are gone before the fixture's server is.
 */
#include <QApplication>
#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "InterpreterKit/InterpreterView.hpp"
#include "InterpreterPage/InterpreterPage.hpp"
#include "InterpreterPage/LiveScreen.hpp"
#include "InterpreterWindow/InterpreterControls.hpp"
#include "InterpreterWindow/InterpreterWindowView.hpp"
#include "Kit/A/ADropdown.hpp"
#include "Kit/DS/DSSelect.hpp"
#include "Kit/Popups/APopupListView.hpp"
#include "Tolvex/InterpreterKit/ViewFixture.hpp"
#include "support/PulseAudioFixture.hpp"

namespace tolvex::test {
namespace {

using namespace std::chrono_literals;

// The own window's view over the tests' private sound server.
class InterpreterViewDevices : public ViewFixture {
protected:
    // A microphone that records the output "one" under `name`; answers its module's index.
    std::string loadMicrophone(const std::string& name, const std::string& description) {
        // The new source listens to the monitor of output "one", so no hardware is needed. `name`
        // becomes the uid the views list, and `description` the title they show.
        auto index = pulse.pactl({"load-module", "module-remap-source", "master=one.monitor", "source_name=" + name,
                                  "source_properties='device.description=\"" + description + "\"'"});
        while (!index.empty() && index.back() == '\n') index.pop_back();
        return index;
    }

    // Runs the main queue until `done` holds, at most ten seconds.
    bool servedUntil(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + 10s;
        // The condition is tested before the deadline, so one that already holds returns without
        // waiting. Each turn drains the main queue, through which the change of devices arrives,
        // and removes replaced widgets.
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            main->drain();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            std::this_thread::sleep_for(20ms);
        }
        return true;
    }

    bool offers(const InterpreterView& view, const std::string& uid) const {
        return std::ranges::find(view.devices, uid, &AudioDevices::Input::uid) != view.devices.end();
    }

    // The source select as built after the last change: rows replaced by a change go at the next turn.
    std::string shownSource(const InterpreterWindowView& view) const {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Relies on the source select being the first select in the controls, and on there being
        // at least one.
        return view.controls()->findChildren<DSSelectBase*>().front()->shownText();
    }

    PulseAudioFixture pulse;
};

TEST_F(InterpreterViewDevices, AMicrophoneThatGoesLeavesTheMenuWhileTheWindowStaysOpen) {
    const std::string module = loadMicrophone("usbmic", "USB Mic");
    loadMicrophone("headset", "Headset");
    InterpreterWindowView view(
        state->ui(), state->settings(), state->models(), state->records().clock(), state->workspace(), state->links(),
        state->account(), *service, *service, service->speech(), service->liveSession(), [](SettingsTab) {}, [] {});
    view.resize(535, 620);
    view.show();
    ASSERT_TRUE(offers(view, "usbmic"));
    ASSERT_TRUE(offers(view, "headset"));
    // A microphone is chosen as "mic:" followed by its uid.
    service->source.set("mic:usbmic");
    EXPECT_EQ(shownSource(view), "USB Mic");

    // Only this module is unloaded; the headset stays, which shows that the list is updated and
    // not just emptied.
    pulse.pactl({"unload-module", module});
    EXPECT_TRUE(servedUntil([&] { return !offers(view, "usbmic"); }));
    EXPECT_TRUE(offers(view, "headset"));
    EXPECT_NE(shownSource(view), "USB Mic");
    EXPECT_EQ(service->source(), "mic:usbmic");  // kept until the user chooses again
    EXPECT_TRUE(view.isVisible());

    // The same source name gives the same uid, so the choice kept in the service matches again and
    // its title returns without a new selection.
    loadMicrophone("usbmic", "USB Mic");
    EXPECT_TRUE(servedUntil([&] { return offers(view, "usbmic"); }));
    EXPECT_EQ(shownSource(view), "USB Mic");
}

TEST_F(InterpreterViewDevices, AMicrophonePluggedInWhileThePageShowsIsOffered) {
    InterpretedSentence heard;
    heard.id = 1;
    heard.translation = "Привет.";
    service->sentences.set({heard});
    state->links().interpreter.assign(service.get());
    {
        // The page lives in an inner block so that it is destroyed before the link to the service
        // is cleared.
        InterpreterPage page(state->ui(), state->settings(), state->models(), state->records(), state->workspace(),
                             state->links(), state->account());
        page.resize(1200, 780);
        page.show();
        auto& view = *static_cast<InterpreterView*>(page.shown());
        ASSERT_FALSE(offers(view, "usbmic"));
        loadMicrophone("usbmic", "USB Mic");
        EXPECT_TRUE(servedUntil([&] { return offers(view, "usbmic"); }));

        // The live screen's source menu lists it; the chips it replaced go at the next turn.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Lets pending layout and show events run, so that the new chip is visible and its centre
        // is a valid place to click.
        QCoreApplication::processEvents();
        auto* chip = page.main()->findChild<AChipMenuBase*>("interp.source");
        ASSERT_TRUE(chip);
        ASSERT_TRUE(chip->isVisible()) << chip->width();
        QTest::mouseClick(chip, Qt::LeftButton, {}, chip->rect().center());
        auto* popup = QApplication::activePopupWidget();
        ASSERT_TRUE(popup);
        // The titles are copied before the popup closes, since its list may not outlive it.
        std::vector<std::string> titles;
        for (const auto& entry : popup->findChild<APopupListView*>()->model().entries()) titles.push_back(entry.title);
        popup->close();
        EXPECT_NE(std::ranges::find(titles, "USB Mic"), titles.end()) << testing::PrintToString(titles);
    }
    state->links().interpreter.assign(nullptr);
}

}  // namespace
}  // namespace tolvex::test
