/*
 * Checks the header over the interpreter page: which controls it shows for the live flag, the
 * status and the session, and what each control does. The tests set values in `model`, build a
 * header with make(), then look controls up by object name and click them. What comes out is read
 * from the recorded commands, the settings, the workspace, the clipboard or the page's view. The
 * header rebuilds its row on changes, so controls have to be looked up again after each one.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include "InterpreterKit/InterpreterView.hpp"
#include "InterpreterPage/EmbeddedHeader.hpp"
#include "InterpreterService/InterpreterModelSource.hpp"
#include "Kit/A/AContainers.hpp"
#include "Kit/A/AIconButton.hpp"
#include "Kit/Popups/APopupListView.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "OtherApps/TextSystem.hpp"
#include "Tolvex/InterpreterKit/ViewFixture.hpp"

namespace tolvex::test {
namespace {

using namespace std::chrono_literals;
using Status = InterpreterObserved::Status;

class EmbeddedHeaderTest : public ViewFixture {
protected:
    // Runs before the members and the base's state are destroyed. An open popup is closed first,
    // then the header goes, and the last line carries out deletions still queued with
    // deleteLater() while everything they may refer to is alive.
    ~EmbeddedHeaderTest() override {
        if (auto* popup = QApplication::activePopupWidget()) popup->close();
        header.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A header for the live flag over the page's view.
    EmbeddedHeader& make(bool live) {
        // Hides the base's make(), which builds the app state. A second call replaces the header,
        // so pointers to the former one's controls are no longer valid.
        header = std::make_unique<EmbeddedHeader>(state->ui(), state->settings(), state->models(), state->workspace(),
                                                  state->links(), state->account(), model, commands, view, live,
                                                  [this] { ++renames; });
        header->resize(1000, EmbeddedHeader::height);
        header->show();
        return *header;
    }

    // A control of the header as it is now: the row is built again after every change.
    template <class Control = QAbstractButton>
    Control* control(const char* anchor) {
        // Replaced controls stay children of the header until their deferred deletion runs, and
        // findChild() could return one of them. Flushing first leaves only the present row; it
        // also ends the life of pointers fetched before the last rebuild.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return header->findChild<Control*>(anchor);
    }
    APill* pill() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return header->findChild<APill*>();
    }
    // Needs the title label to exist, since the result is not checked for null.
    std::string title() { return control<KitLabel>("interp.title")->text(); }

    // Replaces the session as a whole; the same id with another title acts as a rename.
    void onScreen(const std::string& id, const std::string& title) {
        InterpreterSession session;
        session.id = id;
        session.title = title;
        model.record.set(session);
    }

    // The entries of the more menu, as it opens now.
    std::vector<AMenuEntry> menu() {
        auto* more = control("interp.more");
        // A real click at the button's centre, after which the popup has to be open already; if
        // none is, the list comes back empty.
        QTest::mouseClick(more, Qt::LeftButton, {}, more->rect().center());
        auto* popup = QApplication::activePopupWidget();
        if (!popup) return {};
        // The entries are copied, because the list they come from belongs to the popup closed on
        // the next line.
        auto entries = popup->findChild<APopupListView*>()->model().entries();
        popup->close();
        return entries;
    }
    void pick(const std::string& title) {
        // The popup is closed by now, and the action runs from the copied entry. An entry that has
        // the title but no action is passed over, so the test then fails as if it were absent.
        for (const AMenuEntry& entry : menu())
            if (entry.title == title && entry.action) return entry.action();
        FAIL() << "no entry " << title;
    }

    // Declared before the header, which gets a reference to it, so the view is destroyed later.
    // The rename test reads its dialog fields.
    InterpreterView view{state->settings(), state->models(),    model, commands,
                         service->speech(), [](SettingsTab) {}, [] {}};
    std::unique_ptr<EmbeddedHeader> header;
    // Counts the calls of the callback that make() hands to the header.
    int renames = 0;
};

TEST(EmbeddedHeaderRules, ElapsedIsMinutesAndSecondsWithoutHours) {
    // A fixed time serves as the clock, so no result depends on when the test runs.
    const auto start = std::chrono::system_clock::time_point(std::chrono::hours(480000));
    struct Case {
        std::optional<std::chrono::system_clock::duration> since;  // before the clock; none: no start
        std::string text;
    };
    // Minutes run on past an hour: 75 min 3 s is 4503 s, shown as 75:03. Part seconds are cut off,
    // not rounded, so 59999 ms is 0:59, and a start 5 s after the clock is held at 0:00.
    for (const Case& c : {
             Case{0s, "0:00"},
             Case{3600s, "60:00"},
             Case{75min + 3s, "75:03"},
             Case{59999ms, "0:59"},
             Case{-5s, "0:00"},
             Case{std::nullopt, "0:00"},
         }) {
        const auto since = c.since ? std::optional(start - *c.since) : std::nullopt;
        EXPECT_EQ(EmbeddedHeader::elapsed(since, start), c.text) << c.text;
    }
}

TEST_F(EmbeddedHeaderTest, InCloudTakesTheProviderThenTheRecognitionThenTheExtraQuality) {
    struct Case {
        const char* name;
        std::string provider;  // the badge's id
        std::string interpreter;
        std::string voice;
        bool cloud;
    };
    // A cloud provider is enough by itself, even with everything else local. A local or empty
    // provider leaves the decision to the recognition setting: "local" gives false and "cloud"
    // gives true.
    for (const Case& c : {
             Case{"a cloud provider", "openai", "local", "local", true},
             Case{"the local provider, all local", "local", "local", "local", false},
             Case{"the local provider, recognition in the cloud", "local", "cloud", "local", true},
             Case{"no provider known yet, all local", "", "local", "local", false},
             Case{"no provider known yet, recognition in the cloud", "", "cloud", "local", true},
             Case{"the local provider, the extra quality", "local", "cloud", "cloud", true},
         }) {
        SCOPED_TRACE(c.name);
        // Both settings are written for each case, so nothing carries over from the case before.
        ASSERT_TRUE(
            state->settings().save({{"interpreterProvider", c.interpreter}, {"interpreterTtsProvider", c.voice}}));
        EXPECT_EQ(InterpreterModelSource::inCloud(state->settings(), state->models(), c.provider), c.cloud);
    }
}

TEST_F(EmbeddedHeaderTest, TheElementsFollowTheLiveFlagTheStatusAndTheSessionOnScreen) {
    struct Case {
        const char* name;
        bool live;
        Status status;
        std::optional<std::string> session;
        bool back, rename;
        std::optional<APill::Kind> pill;
    };
    // Back needs the live flag and a run that is idle or in error. Rename needs the live flag and
    // a session, whatever the status. The pill shows only while listening or finishing.
    for (const Case& c : {
             Case{"the start screen", false, Status::idle, std::nullopt, false, false, std::nullopt},
             Case{"the start screen with a session kept", false, Status::idle, "Talk", false, false, std::nullopt},
             Case{"an offer before listening", true, Status::idle, std::nullopt, true, false, std::nullopt},
             Case{"stopped with a session", true, Status::idle, "Talk", true, true, std::nullopt},
             Case{"starting", true, Status::starting, "Talk", false, true, std::nullopt},
             Case{"listening", true, Status::listening, "Talk", false, true, APill::Kind::live},
             Case{"finishing", true, Status::finishing, std::nullopt, false, false, APill::Kind::neu},
             Case{"an error", true, Status::error, "Talk", true, true, std::nullopt},
         }) {
        SCOPED_TRACE(c.name);
        model.setStatus(c.status);
        if (c.session)
            onScreen("s1", *c.session);
        else
            model.record.set(std::nullopt);
        // Built after the model is set, so this covers the header's first build; changes under a
        // standing header have their own test.
        make(c.live);
        EXPECT_EQ(control("interp.back") != nullptr, c.back);
        EXPECT_EQ(control("interp.rename") != nullptr, c.rename);
        // A session kept behind the start screen does not lend its title: without the live flag
        // the page's name stays.
        EXPECT_EQ(title(), c.live && c.session ? *c.session : text("ws.page.interpreter"));
        // Has to stop the test on a mismatch, because the pill is dereferenced below.
        ASSERT_EQ(pill() != nullptr, c.pill.has_value());
        if (c.pill) {
            EXPECT_EQ(pill()->kind(), *c.pill);
            EXPECT_EQ(pill()->text(),
                      *c.pill == APill::Kind::live ? text("ws.listening") + " · 0:00" : text("interp.finishing"));
        }
        EXPECT_EQ(control("interp.pin") != nullptr, c.live);
        EXPECT_EQ(control("interp.more") != nullptr, c.live);
        // The panel toggle and the source control are there in every case, live or not.
        EXPECT_TRUE(control("ws.panelToggle"));
        EXPECT_TRUE(control("ws.source"));
    }
}

// Muted, the run goes on: the pill keeps the time but no longer says it listens.
TEST_F(EmbeddedHeaderTest, WhileMutedThePillSaysTheRunHearsNothing) {
    model.setStatus(Status::listening);
    make(true);
    // One header goes through muting, unmuting and muting again, so the pill has to change both
    // ways without a new header.
    for (const bool muted : {true, false, true}) {
        model.inputMuted.set(muted);
        ASSERT_TRUE(pill()) << muted;
        EXPECT_EQ(pill()->kind(), muted ? APill::Kind::neu : APill::Kind::live) << muted;
        EXPECT_EQ(pill()->text(), text(muted ? "ws.notListening" : "ws.listening") + " · 0:00") << muted;
    }
    // The loop's last round left the input muted, so this shows that finishing takes precedence
    // over the muted text.
    model.setStatus(Status::finishing);
    EXPECT_EQ(pill()->text(), text("interp.finishing")) << "finishing says so, muted or not";
}

TEST_F(EmbeddedHeaderTest, TheHeaderFollowsTheServiceWhileItShows) {
    onScreen("s1", "Talk");
    make(true);
    EXPECT_TRUE(control("interp.back"));
    // From here on only the model changes; make() is not called again, so each difference comes
    // from the header's own updates.
    model.setStatus(Status::listening);
    EXPECT_FALSE(control("interp.back"));
    ASSERT_TRUE(pill());
    EXPECT_EQ(pill()->kind(), APill::Kind::live);
    onScreen("s1", "Planning");
    EXPECT_EQ(title(), "Planning");
    model.setStatus(Status::error);
    EXPECT_FALSE(pill());
    EXPECT_TRUE(control("interp.back"));
}

TEST_F(EmbeddedHeaderTest, TheBackButtonClearsAndTheRenameButtonFillsTheDialogsFields) {
    onScreen("s1", "Talk");
    model.setStatus(Status::error);
    make(true);
    // The command is only written down: the session and the error status stay as they were, which
    // is why the rename button is still there below.
    control("interp.back")->click();
    EXPECT_EQ(commands.calls, std::vector<std::string>{"clear"});
    auto* rename = control<AIconButton>("interp.rename");
    EXPECT_EQ(rename->accessibleName().toStdString(), text("ws.renameSession"));
    EXPECT_EQ(rename->iconName(), "pencil");
    EXPECT_TRUE(rename->buttonStyle().ghost);
    rename->click();
    // The button copies the session's title into the view's field, marks the view as renaming and
    // calls the callback once. No rename command is sent at this point.
    EXPECT_EQ(view.newTitle, "Talk");
    EXPECT_TRUE(view.renaming);
    EXPECT_EQ(renames, 1);
}

TEST_F(EmbeddedHeaderTest, ThePinWithTheSettingAbsentIsOnAsInTheOwnWindowAndLiftsTheMainWindowOnly) {
    // The two windows differ in their object names, and only the one named "MainWindow" may get
    // the flag. Both are shown first, since windowHandle() is null until a widget has its native
    // window.
    QWidget main;
    main.setObjectName("MainWindow");
    main.show();
    QWidget other;
    other.setObjectName("InterpreterWindow");
    other.show();
    make(true);
    auto* pin = control<AIconButton>("interp.pin");
    EXPECT_TRUE(pin->buttonStyle().on) << "absent counts as on, on the page as in the own window";
    EXPECT_EQ(pin->accessibleName().toStdString(), text("ws.onTop"));
    pin->click();
    // The absent setting counted as on, so the first click stores false rather than true.
    EXPECT_EQ(state->settings().store()["interpreterAlwaysOnTop"], nlohmann::json(false));
    EXPECT_FALSE(main.windowHandle()->flags() & Qt::WindowStaysOnTopHint);
    // Looked up again, because the click changed the setting and the row may have been rebuilt.
    pin = control<AIconButton>("interp.pin");
    EXPECT_FALSE(pin->buttonStyle().on);
    pin->click();
    EXPECT_EQ(state->settings().store()["interpreterAlwaysOnTop"], nlohmann::json(true));
    EXPECT_TRUE(main.windowHandle()->flags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(other.windowHandle()->flags() & Qt::WindowStaysOnTopHint);
}

TEST_F(EmbeddedHeaderTest, TheMenuCopiesStartsANewSessionAndOpensAllSessions) {
    make(true);
    const auto entries = menu();
    // The separator counts as an entry, and the checks below use fixed positions, so another size
    // has to end the test here.
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].title, text("interp.copy"));
    EXPECT_EQ(entries[0].icon, "doc.on.doc");
    EXPECT_EQ(entries[1].title, text("interp.newSession"));
    EXPECT_EQ(entries[1].icon, "plus");
    EXPECT_EQ(entries[2].kind, AMenuEntry::Kind::separator);
    EXPECT_EQ(entries[3].title, text("ws.allSessions"));
    EXPECT_EQ(entries[3].icon, "list.bullet");
    for (const AMenuEntry& entry : entries) {
        EXPECT_TRUE(entry.enabled);
        EXPECT_FALSE(entry.checked);
        EXPECT_FALSE(entry.destructive);
    }

    // With an empty transcript the copy leaves empty text, replacing what was there.
    TextSystem::system.clipboard().clear();
    TextSystem::system.clipboard().write({{{"text/plain", "before"}}});
    pick(text("interp.copy"));
    // The text comes from wholeTranslation(), which answers an empty string unless the test sets
    // one.
    EXPECT_EQ(TextSystem::system.clipboard().data(0, "text/plain"), "");
    pick(text("interp.newSession"));
    // A new session from this menu is sent as "clear", not as "newSession" or "startNewSession".
    // Opening the menu adds no call of its own, and the copy's request for the text comes first.
    EXPECT_EQ(commands.calls, (std::vector<std::string>{"wholeTranslation", "clear"}));
    pick(text("ws.allSessions"));
    // This entry goes to the workspace, not through the commands.
    EXPECT_EQ(state->workspace().page(), WorkspacePage::sessions);
}

TEST_F(EmbeddedHeaderTest, ThePanelToggleIsNamedForWhatItWillDo) {
    make(false);
    auto* toggle = control("ws.panelToggle");
    // The starting state is read, not assumed, so the test holds whether the panel begins shown or
    // hidden; the name must be the opposite action before and after the click.
    const bool shown = state->workspace().panelShown(WorkspacePage::interpreter);
    EXPECT_EQ(toggle->accessibleName().toStdString(), text(shown ? "ws.hidePanel" : "ws.showPanel"));
    toggle->click();
    EXPECT_NE(state->workspace().panelShown(WorkspacePage::interpreter), shown);
    EXPECT_EQ(control("ws.panelToggle")->accessibleName().toStdString(), text(shown ? "ws.showPanel" : "ws.hidePanel"));
}

}  // namespace
}  // namespace tolvex::test
