// The capacity offer in the app as it starts on the private desktop: slow local recognitions reported from a worker
// offer the cloud in the main window and the interpreter's own window, and "Use the cloud" takes every offer away.
#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <gtest/gtest.h>

#include <thread>

#include "Cloud/CloudAccess.hpp"
#include "InterpreterService/InterpreterService.hpp"
#include "InterpreterWindow/InterpreterWindowController.hpp"
#include "ModelFiles/LocalCapacity.hpp"
#include "PageKit/CapacityOfferStrip.hpp"
#include "Tolvex/MainWindow/desktop/AppOnOpenbox.hpp"
#include "support/qt/XView.hpp"

namespace tolvex::test {
namespace {

using namespace std::chrono_literals;

class CapacityOfferDesktop : public AppOnOpenbox {
protected:
    CapacityOfferDesktop() { LocalCapacity::shared().reset(); }
    ~CapacityOfferDesktop() override {
        stop();
        LocalCapacity::shared().setOnStrain({});
        LocalCapacity::shared().reset();
        CloudAccess::set("", std::nullopt);
    }

    // The strips on show in a window.
    static std::vector<CapacityOfferStrip*> shown(QWidget* window) {
        std::vector<CapacityOfferStrip*> strips;
        if (!window) return strips;
        for (auto* strip : window->findChildren<CapacityOfferStrip*>())
            if (strip->isVisible() && !strip->visibleRegion().isEmpty()) strips.push_back(strip);
        return strips;
    }
    bool showsOne(QWidget* window) const {
        return servedUntil([&] { return shown(window).size() == 1; });
    }
    void showPage(WorkspacePage page) {
        state().workspace().go(page);
        state().links().mainWindowOpener();
        ASSERT_TRUE(servedUntil([&] { return window() && window()->isVisible(); }));
    }

    XView display;
};

TEST_F(CapacityOfferDesktop, SlowRecognitionsOfferTheCloudInBothWindowsUntilTheUserTakesIt) {
    // Only dictation's recognition runs here: what moves is the same for a strain of recognition and of memory,
    // which the machine's real memory pressure may report in between.
    writeConfig(R"({"welcomeDone": true, "dictationAsrProvider": "local"})");
    start();
    CloudAccess::set("http://127.0.0.1:9", "pass");  // signed in: the answer moves the work at once
    // Five recognitions that took 0.9 s for each second of audio, as the recogniser reports them on its worker.
    std::thread([] {
        for (int run = 0; run < 5; ++run) LocalCapacity::shared().recordRecognition(9, 10);
    }).join();
    ASSERT_TRUE(servedUntil([&] { return state().models().capacityStrain().has_value(); }));

    showPage(WorkspacePage::translate);
    EXPECT_TRUE(showsOne(window())) << "translate page";
    showPage(WorkspacePage::dictation);
    EXPECT_TRUE(showsOne(window())) << "dictation page";
    // The interpreter page's live screen, here for the session it offers to resume.
    InterpreterService::ResumeOffer resume;
    resume.id = "s1";
    state().links().interpreter()->resumeOffer.set(resume);
    showPage(WorkspacePage::interpreter);
    EXPECT_TRUE(showsOne(window())) << "interpreter page";

    shell->interpreterWindow()->open();
    QWidget* own = shell->interpreterWindow()->window();
    ASSERT_TRUE(own);
    ASSERT_TRUE(servedUntil([&] { return own->isActiveWindow(); }));
    ASSERT_TRUE(showsOne(own)) << "interpreter window";

    // The user clicks "Use the cloud" in the interpreter window, as the X server delivers it.
    QPointer<QAbstractButton> accept;
    ASSERT_TRUE(servedUntil([&] {
        for (auto* button : own->findChildren<QAbstractButton*>("capacity.accept"))
            if (button->isVisible() && !button->visibleRegion().isEmpty()) accept = button;
        return accept != nullptr;
    }));
    serveFor(200ms);
    ASSERT_TRUE(accept);
    display.click(accept->mapToGlobal(accept->rect().center()));
    EXPECT_TRUE(servedUntil([&] { return shown(own).empty() && shown(window()).empty(); }));
    EXPECT_FALSE(state().models().capacityStrain());
    EXPECT_EQ(state().settings().store().string("dictationAsrProvider"), "cloud");
    for (const auto page : {WorkspacePage::translate, WorkspacePage::dictation}) {
        showPage(page);
        serveFor(100ms);
        EXPECT_TRUE(shown(window()).empty()) << int(page);
    }
}

}  // namespace
}  // namespace tolvex::test
