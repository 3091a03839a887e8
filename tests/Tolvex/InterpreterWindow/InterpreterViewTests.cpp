/*
 * Checks how the interpreter window's view is put together: its controls, transcript and footer,
 * and the banner that appears with a notice. The tests change the skin or the service's observable
 * values and then count the widgets in the tree, so that a leftover from an earlier form is
 * noticed. Replaced widgets are deleted later, so those deletions have to run before counting.
 */
#include <QCoreApplication>
#include <gtest/gtest.h>

#include "InterpreterKit/Hairline.hpp"
#include "InterpreterKit/InterpreterBanner.hpp"
#include "InterpreterKit/InterpreterView.hpp"
#include "InterpreterWindow/InterpreterControls.hpp"
#include "InterpreterWindow/InterpreterFooter.hpp"
#include "InterpreterWindow/InterpreterWindowView.hpp"
#include "InterpreterWindow/TranscriptView.hpp"
#include "Kit/Style/SkinWindows.hpp"
#include "Tolvex/InterpreterKit/ViewFixture.hpp"

namespace tolvex::test {
namespace {

class InterpreterViewTest : public ViewFixture {
protected:
    // The view is shown at the window's usual size, so its parts are laid out before a test looks
    // at them.
    InterpreterViewTest() {
        view.resize(535, 620);
        view.show();
    }

    void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    // As the state applies a theme: the kit's skin first, then the state's.
    void setSkin(Skin skin) {
        Skins::setCurrent(skin);
        state->ui().skin.set(skin);
        settle();
    }
    // Searches the whole tree, including replaced widgets still waiting for deletion; call
    // settle() after a change or the old ones count too.
    template <class T>
    int count() {
        return static_cast<int>(view.findChildren<T*>().size());
    }

    // Both targets of the callbacks are declared before the view, so they exist when it is built
    // and outlast it.
    std::vector<SettingsTab> tabs;
    int modelsOpened = 0;
    InterpreterWindowView view{state->ui(),
                               state->settings(),
                               state->models(),
                               state->records().clock(),
                               state->workspace(),
                               state->links(),
                               state->account(),
                               *service,
                               *service,
                               service->speech(),
                               service->liveSession(),
                               [this](SettingsTab tab) { tabs.push_back(tab); },
                               [this] { ++modelsOpened; }};
};

TEST_F(InterpreterViewTest, TheBodyHoldsControlsTranscriptAndFooter) {
    EXPECT_FALSE(view.embedded);
    EXPECT_EQ(count<InterpreterControls>(), 1);
    EXPECT_EQ(count<TranscriptView>(), 1);
    EXPECT_EQ(count<InterpreterFooter>(), 1);
    EXPECT_EQ(view.banner(), nullptr);
    EXPECT_NE(view.body()->findChild<QWidget*>("interp.controlsCard"), nullptr);

    view.footer()->findChild<FooterMark*>("interp.footer.saved")->click();
    EXPECT_EQ(tabs, std::vector<SettingsTab>{SettingsTab::interpreter});
}

TEST_F(InterpreterViewTest, ASkinSwappedTwiceLeavesOneFormAndTheReadLine) {
    std::vector<InterpretedSentence> sentences(2);
    for (int i = 0; i < 2; ++i) {
        sentences[i].id = i + 1;
        sentences[i].source = "heard " + std::to_string(i);
        sentences[i].translation = "said " + std::to_string(i);
        sentences[i].done = true;
    }
    service->sentences.set(sentences);
    // Taken before the skin changes, to compare with the line after two rebuilds.
    const auto readLine = view.transcript()->follow().readLine();
    ASSERT_TRUE(readLine);

    // Graphite lays the controls out as rows and aurora as a card, so each change swaps one form
    // for the other.
    setSkin(Skin::graphite);
    EXPECT_NE(view.body()->findChild<QWidget*>("interp.controlsRows"), nullptr);
    EXPECT_EQ(view.body()->findChild<QWidget*>("interp.controlsCard"), nullptr);
    setSkin(Skin::aurora);
    // Finding a card would not be enough here: a count of exactly one shows that the form from
    // before the first swap is gone as well.
    EXPECT_EQ(view.findChildren<QWidget*>("interp.controlsCard").size(), 1);
    EXPECT_EQ(view.findChildren<QWidget*>("interp.controlsRows").size(), 0);
    EXPECT_EQ(count<InterpreterControls>(), 1);
    EXPECT_EQ(count<TranscriptView>(), 1);
    EXPECT_EQ(count<InterpreterFooter>(), 1);
    // The reader's place must survive both swaps, although the form around the transcript was
    // replaced.
    EXPECT_EQ(view.transcript()->follow().readLine(), readLine);
}

TEST_F(InterpreterViewTest, TheBannerComesAndGoesWithTheNotice) {
    // The text brings the banner up, and the missing model gives it the button that opens the
    // models.
    service->message.set("No model");
    service->modelMissing.set(true);
    settle();
    ASSERT_NE(view.banner(), nullptr);
    EXPECT_EQ(count<InterpreterBanner>(), 1);
    view.banner()->findChild<QAbstractButton*>("interp.openModels")->click();
    EXPECT_EQ(modelsOpened, 1);
    // modelMissing stays true here, so the banner depends on the message alone.
    service->message.set(std::nullopt);
    settle();
    EXPECT_EQ(view.banner(), nullptr);
    EXPECT_EQ(count<InterpreterBanner>(), 0);
}

}  // namespace
}  // namespace tolvex::test
