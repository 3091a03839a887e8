/*
 * Drives the offer strip through a real application state and reads back its visibility, words,
 * geometry and painted pixels. A strain set in the models brings the strip up; its buttons answer
 * by changing settings or the models, which takes it down again. Events have to be settled after
 * each change before anything is read, because layout and visibility follow through the event
 * loop. The strip holds alternative arrangements of the same content, so lookups go by object name
 * and take the one that is showing.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Cloud/CloudAccess.hpp"
#include "Concurrency/ManualClock.hpp"
#include "Kit/Base/FirstThatFits.hpp"
#include "Kit/DS/DSButton.hpp"
#include "Kit/DS/DSSymbol.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "PageKit/CapacityOfferStrip.hpp"
#include "State/CapacityOffer.hpp"
#include "Tolvex/InterpreterPage/LiveLook.hpp"
#include "Tolvex/State/AppStateFixture.hpp"
#include "support/qt/KitFixture.hpp"

namespace tolvex::test {
namespace {

using Task = CapacityStrain::Task;

// The strip under a window's content, in a host as wide as asked, over a state on a manual clock.
class CapacityOfferStripTest : public AppStateFixture {
protected:
    // The clock has to be set before make(), so that the state is built on the manual one. The
    // provider starts as local, which lets tests see an accepted offer change it, and the account
    // starts signed in, so accepting acts at once instead of asking for a sign-in.
    CapacityOfferStripTest() {
        resetKit();
        clock = &manual;
        state = make();
        state->settings().save({{"interpreterProvider", "local"}});
        signIn(true);
        auto* column = new QVBoxLayout(&host);
        column->setContentsMargins(0, 0, 0, 0);
        strip = new CapacityOfferStrip(state->ui(), state->settings(), state->models(), state->records().clock(),
                                       state->workspace(), state->links(), state->account());
        column->addWidget(strip);
        column->addStretch(1);
    }
    // The strip is deleted by hand so that it is gone before the kit is reset; left to the host,
    // it would live until the members are destroyed, after this body. Deleting a child also takes
    // it off its parent, so the host does not delete it again.
    ~CapacityOfferStripTest() override {
        delete strip;
        resetKit();
        CloudAccess::set("", std::nullopt);
    }

    // Signs in to the stand-in service, or out.
    void signIn(bool in) {
        state->account().setSignedIn(in ? std::optional(AccountStore::Account{"a@b.c", "session", "http://127.0.0.1:9"})
                                        : std::nullopt);
    }

    void showAt(int width) {
        host.resize(width, 400);
        host.show();
        settle();
    }
    // Layout requests are sent first so that geometry is up to date for the other events. Deferred
    // deletes need their own call, since processEvents() does not deliver them when no event loop
    // is running. One round can post new events, for example a relayout after a deletion, hence
    // the repeats.
    static void settle() {
        for (int round = 0; round < 3; ++round) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    void offer(CapacityStrain strain) {
        state->models().capacityStrain.set(strain);
        settle();
    }
    // More than one arrangement can hold a button of the same name, so the first that is not
    // hidden within the strip is taken. Visibility is asked relative to the strip, which works
    // even while the host is not shown. Returns null when there is none, so tests assert before
    // using a doubtful result.
    QAbstractButton* button(const char* anchor) const {
        for (auto* found : strip->findChildren<QAbstractButton*>(anchor))
            if (found->isVisibleTo(strip)) return found;
        return nullptr;
    }
    // Puts a nested widget's rectangle in strip coordinates, so it can be compared with the
    // strip's paddings and with widgets under other parents.
    QRect inStrip(const QWidget* widget) const { return QRect(widget->mapTo(strip, QPoint()), widget->size()); }

    // Declared before the state, so it is destroyed after it and the state never outlives its
    // clock.
    ManualClock manual;
    std::unique_ptr<CountingState> state;
    QWidget host;
    CapacityOfferStrip* strip;
};

TEST_F(CapacityOfferStripTest, SignedOutTheFirstAnswerAsksForTheSignInAndMovesNothingUntilSignedIn) {
    signIn(false);
    std::vector<std::string> asked;
    // Replaces the real sign-in with a recorder: the click is noted but the account stays signed
    // out until the test signs in itself.
    state->account().operations.signInWithAccount = [&] { asked.push_back("signIn"); };
    showAt(1000);
    offer({Task::recognition, 0.8});
    auto* accept = static_cast<DSButton*>(button("capacity.accept"));
    ASSERT_TRUE(accept);
    EXPECT_EQ(accept->title().toStdString(), state->ui().t()("ws.signInToUse"));
    accept->click();
    settle();
    EXPECT_EQ(asked, std::vector<std::string>{"signIn"});
    EXPECT_EQ(state->workspace().settings(), SettingsSection::account);
    EXPECT_EQ(state->settings().store().string("interpreterProvider"), "local");
    EXPECT_TRUE(strip->isVisible()) << "the offer waits for the sign-in";

    signIn(true);
    settle();
    // The button is looked up again after the sign-in, as nothing here relies on the earlier
    // pointer still being the one shown.
    accept = static_cast<DSButton*>(button("capacity.accept"));
    ASSERT_TRUE(accept);
    EXPECT_EQ(accept->title().toStdString(), state->ui().t()("cap.use"));
    accept->click();
    settle();
    EXPECT_EQ(state->settings().store().string("interpreterProvider"), "cloud:tolvex");
    EXPECT_FALSE(strip->isVisible());
}

TEST_F(CapacityOfferStripTest, ShowsOnlyWhileAnOfferIsDueAndItsButtonsAnswerIt) {
    showAt(1000);
    // isHidden() is about the strip itself, not its parents, and a layout gives a hidden widget no
    // space.
    EXPECT_TRUE(strip->isHidden()) << "no room taken";

    offer({Task::recognition, 0.81});
    ASSERT_TRUE(strip->isVisible());
    EXPECT_EQ(strip->objectName(), "capacity.offer");

    button("capacity.later")->click();
    settle();
    EXPECT_FALSE(strip->isVisible());
    EXPECT_EQ(nlohmann::json(state->settings().store()["capacityOfferSnoozedUntil"].value()), "2025-01-08T00:00:00Z");
    // The strain is still in the models, so moving the snooze to a time already past is enough to
    // bring the offer back without a new strain.
    state->settings().save({{"capacityOfferSnoozedUntil", "2024-01-01T00:00:00Z"}});
    settle();
    ASSERT_TRUE(strip->isVisible());

    button("capacity.never")->click();
    settle();
    EXPECT_FALSE(strip->isVisible());
    EXPECT_EQ(state->settings().store()["capacityOffers"], nlohmann::json(false));
    state->settings().save({{"capacityOffers", true}});
    settle();
    ASSERT_TRUE(strip->isVisible());

    // Unlike the other two answers, accepting clears the strain as well, and a recognition strain
    // moves both the dictation and the interpreter provider.
    button("capacity.accept")->click();
    settle();
    EXPECT_FALSE(strip->isVisible());
    EXPECT_FALSE(state->models().capacityStrain());
    EXPECT_EQ(state->settings().store().string("dictationAsrProvider"), "cloud");
    EXPECT_EQ(state->settings().store().string("interpreterProvider"), "cloud:tolvex");
}

// Another strain, another figure or another language changes the words where they stand: a button under the
// pointer is still there for the click.
TEST_F(CapacityOfferStripTest, TheWordsChangeInPlace) {
    // Wide enough for the Russian words in a row too: the same arrangement stays shown.
    showAt(1600);
    offer({Task::recognition, 0.81});
    // QPointer turns null if the button is destroyed, so the later assertion shows that it
    // survived the new words, and the comparison after it shows that it is still the one
    // displayed.
    const QPointer<QAbstractButton> accept = button("capacity.accept");
    ASSERT_TRUE(accept);
    offer({Task::recognition, 0.93});
    offer({Task::memory, 2});
    state->settings().save({{"uiLanguage", "ru"}});
    state->ui().reloadLocale();
    settle();
    ASSERT_TRUE(accept);
    EXPECT_EQ(button("capacity.accept"), accept.data());
    EXPECT_EQ(static_cast<DSButton*>(accept.data())->title().toStdString(), state->ui().t()("cap.use"));
    EXPECT_EQ(strip->arrangements()->shown()->findChild<KitLabel*>("capacity.title")->text(),
              state->ui().t()("cap.title.memory"));
    accept->click();
    settle();
    EXPECT_FALSE(strip->isVisible());
    EXPECT_FALSE(state->models().capacityStrain());
}

TEST_F(CapacityOfferStripTest, TheWordsNameTheTaskWithItsSymbolAndFigure) {
    showAt(1000);
    for (const auto& [strain, symbol] :
         {std::pair{CapacityStrain{Task::memory, 3}, "memorychip"},
          std::pair{CapacityStrain{Task::recognition, 0.81}, "gauge.with.dots.needle.67percent"},
          std::pair{CapacityStrain{Task::interpreter, 9.5}, "gauge.with.dots.needle.67percent"}}) {
        SCOPED_TRACE(std::string(rawValue(strain.task)));
        // The state is shared by the rows, so this setting stays in force for the two that follow.
        if (strain.task == Task::memory) state->settings().save({{"assistProvider", "local"}});
        offer(strain);
        ASSERT_TRUE(strip->isVisible());
        const auto texts = CapacityOffer::texts(state->ui(), strain);
        QWidget* shown = strip->arrangements()->shown();
        // Only symbols that are not hidden are collected, and the whole list is compared, so an
        // extra visible symbol fails as well as a wrong one.
        std::vector<std::string> symbols;
        for (auto* found : shown->findChildren<DSSymbol*>())
            if (found->isVisibleTo(strip)) symbols.push_back(found->name());
        EXPECT_EQ(symbols, std::vector<std::string>{symbol});
        EXPECT_EQ(shown->findChild<KitLabel*>("capacity.title")->text(), texts.title);
        EXPECT_EQ(shown->findChild<KitLabel*>("capacity.body")->text(),
                  texts.figure + " " + state->ui().t()("cap.switchHint"));
        const auto labels = {button("capacity.accept"), button("capacity.later"), button("capacity.never")};
        std::vector<std::string> titles;
        for (auto* found : labels) titles.push_back(static_cast<DSButton*>(found)->title().toStdString());
        EXPECT_EQ(titles, (std::vector<std::string>{"Use the cloud", "Later", "Never"}));
        EXPECT_EQ(static_cast<DSButton*>(button("capacity.accept"))->buttonStyle().variant, DSVariant::primary);
        EXPECT_EQ(static_cast<DSButton*>(button("capacity.never"))->buttonStyle().variant, DSVariant::ghost);
    }
}

TEST_F(CapacityOfferStripTest, OneRowWhenItFitsElseTheButtonsIndentedUnderTheWords) {
    offer({Task::recognition, 0.81});
    showAt(1400);
    QWidget* rowForm = strip->arrangements()->shown();
    // The narrowest width at which the single row still fits: its size hint plus the padding on
    // both sides. The cases test the exact edge, where `fits` keeps the row and one pixel less
    // moves the buttons below.
    const int fits = rowForm->sizeHint().width() + 2 * CapacityOfferStrip::sidePadding;
    const struct {
        int width;
        bool row;
    } cases[] = {{fits + 300, true}, {fits, true}, {fits - 1, false}, {420, false}, {320, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        showAt(c.width);
        ASSERT_TRUE(strip->isVisible());
        EXPECT_EQ(strip->width(), c.width) << "the strip never holds the window wider";
        // The arrangement is told by its pointer, so the row must be the same widget each time it
        // is shown, not a rebuilt copy.
        EXPECT_EQ(strip->arrangements()->shown() == rowForm, c.row);
        const QRect title = inStrip(strip->arrangements()->shown()->findChild<KitLabel*>("capacity.title"));
        const QRect accept = inStrip(button("capacity.accept"));
        const QRect never = inStrip(button("capacity.never"));
        EXPECT_EQ(title.top(), CapacityOfferStrip::endPadding) << "8 points above the words";
        EXPECT_LE(never.right(), c.width - CapacityOfferStrip::sidePadding);
        if (c.row) {
            EXPECT_GT(accept.left(), title.right()) << "the buttons beside the words";
            // QRect::right() is the last column inside the rectangle, one less than left plus
            // width: a rectangle at 0 with width 10 ends at 9. Hence the extra 1.
            EXPECT_EQ(never.right(), c.width - CapacityOfferStrip::sidePadding - 1) << "at the trailing side";
        } else {
            EXPECT_GT(accept.top(), title.bottom()) << "the buttons under the words";
            EXPECT_EQ(accept.left(), CapacityOfferStrip::sidePadding + CapacityOfferStrip::buttonsIndent);
        }
        const QRect body = inStrip(strip->arrangements()->shown()->findChild<KitLabel*>("capacity.body"));
        EXPECT_LE(body.right(), c.width - CapacityOfferStrip::sidePadding) << "the body wraps, never cut";
    }
}

TEST_F(CapacityOfferStripTest, TheGroundIsTheWarningTintWithAStrongerBottomLine) {
    offer({Task::recognition, 0.81});
    showAt(900);
    for (const Skin skin : {Skin::aurora, Skin::graphite}) {
        SCOPED_TRACE(int(skin));
        Skins::setCurrent(skin);
        settle();
        // Resolved anew for each skin, so the expected colours follow the skin just set. The
        // ground takes a tenth of the warning colour's own alpha and the line three tenths.
        const QColor warning = kit::resolve(SkinField::warning, strip);
        QColor tint = warning, line = warning;
        tint.setAlphaF(warning.alphaF() * 0.1);
        line.setAlphaF(warning.alphaF() * 0.3);
        const int bottom = strip->height() - 1;
        EXPECT_TRUE(nearRgb(paintedAt(*strip, {3, 3}), laidOver(tint)))
            << paintedAt(*strip, {3, 3}).name().toStdString();
        // Two pixels above the bottom row must still be plain ground, which limits how thick the
        // line can be.
        EXPECT_TRUE(nearRgb(paintedAt(*strip, {strip->width() - 3, bottom - 2}), laidOver(tint)));
        // The line lies over the ground.
        const QColor underLine = laidOver(line, laidOver(tint));
        EXPECT_TRUE(nearRgb(paintedAt(*strip, {3, bottom}), underLine));
        EXPECT_TRUE(nearRgb(paintedAt(*strip, {strip->width() - 3, bottom}), underLine));
        // Compares the two expected colours with each other: were they nearly equal, the line
        // checks above would pass on a strip without any line.
        EXPECT_FALSE(nearRgb(laidOver(tint), underLine, 4)) << "the line stands out of the ground";
    }
}

}  // namespace
}  // namespace tolvex::test
