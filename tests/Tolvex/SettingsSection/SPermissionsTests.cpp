/*
 * Shows the permissions page over a PermissionsStatus whose reads answer from values the test
 * sets, and checks its pills, buttons and strip. A changed value reaches the page only after a new
 * read, whose answer comes back through the main queue; until serves that queue, settle does not.
 * The sound probe blocks until release, so a test can look at the page while the check is running.
 * The page refers to the record, so the fixture takes the window down before it.
 */
#include <QGuiApplication>
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "Kit/A/AButton.hpp"
#include "Kit/A/AContainers.hpp"
#include "Kit/A/Spinner.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "SettingsSection/SPermissions.hpp"
#include "SettingsSection/SRow.hpp"
#include "State/PermissionsStatus.hpp"
#include "Tolvex/SettingsSection/SettingsPageFixture.hpp"

namespace tolvex::test {
namespace {

// The page over a permission record whose reads answer what the test sets, its sound probe held until released.
class SPermissionsTest : public SettingsPageFixture {
protected:
    SPermissionsTest() {
        start();
        // The opener is a static hook; here it notes the pane asked for and opens nothing.
        SPermissions::paneOpener() = [this](const std::string& anchor) { panes.push_back(anchor); };
        PermissionsStatus::Reads reads{
            .accessibility = [this] { return accessibility.load(); },
            .inputMonitoring = [this] { return inputMonitoring.load(); },
            .microphone =
                [this] {
                    // Counts the reads, so a test can tell that a refresh took place even when the
                    // answer is the same.
                    ++microphoneReads;
                    return microphone.load();
                },
            .outsoundHelper = [] { return std::optional<std::filesystem::path>("/usr/bin/true"); },
            .outsound = [this](const std::filesystem::path&, std::stop_token stop) -> std::optional<bool> {
                // Counted before the wait, so a test can see that the probe has started while it
                // is still held.
                ++probes;
                std::unique_lock held(lock);
                // Ends on release or on a stop request, whichever comes first. The mutex is given
                // up while waiting, which lets release take it.
                releasedOrStopped.wait(held, stop, [this] { return released; });
                return heard.load();
            },
        };
        permissions = std::make_unique<PermissionsStatus>(std::move(reads), main);
    }
    // The order matters: a held probe is let go, then the page is removed, and only then the
    // record that the page refers to.
    ~SPermissionsTest() override {
        release();
        window.reset();
        permissions.reset();
        // The static hook outlives the fixture and the old function captured `this`, so it is
        // replaced with one that does nothing.
        SPermissions::paneOpener() = [](const std::string&) {};
    }

    // With `refreshed` false the page is shown before the record has any answer, which is how the
    // "not checked" pills come about.
    SPermissions* open(bool refreshed = true) {
        if (refreshed) refresh();
        auto* made =
            shown(new SPermissions(state->ui(), *draft, recorder(), *permissions, [this] { trustAsked(); }), 680);
        settle();
        return made;
    }
    void refresh() {
        permissions->refresh();
        // Both parts are needed: a record can be idle because it has not read anything yet, or
        // loaded while a later read is still under way.
        ASSERT_TRUE(until([&] { return permissions->loaded() && !permissions->checking(); }));
    }
    // Serves the page's queue and its rebuilds until `done`, for up to half a minute.
    bool until(const std::function<bool()>& done) {
        return QTest::qWaitFor(
            [&] {
                main->drain();
                QApplication::processEvents();
                return done();
            },
            30000);
    }
    // Lays the page out again after a change; answers of reads wait in the queue until `until` serves them.
    void settle() {
        // Handling events can post new ones, so a second pass picks up what the first left behind.
        QApplication::processEvents();
        QApplication::processEvents();
    }
    void release() {
        // The flag is changed under the mutex that the probe waits with; otherwise the wake-up
        // could fall between its check and its sleep and be lost.
        const std::lock_guard held(lock);
        released = true;
        releasedOrStopped.notify_all();
    }
    void trustAsked() {
        ++trustRequests;
        // Acts like a desktop that grants the request at once; the page learns of it only through
        // the next read.
        accessibility = true;
    }

    std::string text(const std::string& key) const { return state->ui().t()(key); }
    // Each row's title key's text to its pill's text.
    std::map<std::string, std::string> pills() {
        settle();
        std::map<std::string, std::string> found;
        // Rows without a pill are left out of the map, and so do not count in the comparisons.
        for (auto* row : controls<SRow>())
            if (auto* pill = row->right()->findChild<APill*>()) found[row->titleView()->text()] = pill->text();
        return found;
    }
    AButton* button(const std::string& name) {
        settle();
        for (auto* found : controls<AButton>())
            if (found->objectName().toStdString() == name) return found;
        return nullptr;
    }
    bool stripShown() { return !controls<AStrip>().empty(); }
    void press(AButton* pressed) {
        // A null button ends the helper here, so a test can pass on the result of a lookup
        // directly.
        ASSERT_TRUE(pressed);
        QTest::mouseClick(pressed, Qt::LeftButton, {}, pressed->rect().center());
        settle();
    }

    // The answers are atomic because the reads may run on another thread while the test changes
    // them.
    std::atomic<bool> accessibility = true;
    std::atomic<bool> inputMonitoring = true;
    std::atomic<bool> microphone = true;
    std::atomic<int> microphoneReads = 0;
    std::atomic<int> probes = 0;
    std::mutex lock;
    std::condition_variable_any releasedOrStopped;
    bool released = false;  // under lock
    std::atomic<bool> heard = true;
    int trustRequests = 0;
    std::vector<std::string> panes;
    // Declared last and therefore destroyed first, ahead of the mutex, the condition and the
    // values that its reads use.
    std::unique_ptr<PermissionsStatus> permissions;
};

TEST_F(SPermissionsTest, ThePillsAndButtonsFollowWhatTheDesktopGrants) {
    struct Case {
        const char* name;
        bool refreshed;
        bool accessibility, inputMonitoring, microphone;
        std::vector<const char*> pills;  // accessibility, keyboard, microphone, sound
        std::vector<const char*> buttons;
        bool strip;
    };
    // These are text keys, not texts; both sides are looked up through `text`, so the test does
    // not depend on the wording.
    const char* notChecked = "settings.notChecked";
    const char* granted = "settings.granted";
    const char* missing = "s.pe.notGranted";
    // Missing keyboard input is the odd case: it brings up the strip and no button, while the
    // other two missing permissions offer a button and no strip. The sound pill stays at "not
    // checked" in every case, since a refresh does not probe the sound.
    const std::vector<Case> cases{
        {"before the first refresh",
         false,
         false,
         false,
         false,
         {notChecked, notChecked, notChecked, notChecked},
         {},
         false},
        {"all granted", true, true, true, true, {granted, granted, granted, notChecked}, {}, false},
        {"accessibility off",
         true,
         false,
         true,
         true,
         {missing, granted, granted, notChecked},
         {"perm.open.accessibility"},
         false},
        {"no keyboard input", true, true, false, true, {granted, missing, granted, notChecked}, {}, true},
        {"no microphone",
         true,
         true,
         true,
         false,
         {granted, granted, missing, notChecked},
         {"perm.open.microphone"},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        accessibility = c.accessibility;
        inputMonitoring = c.inputMonitoring;
        microphone = c.microphone;
        // A new record for each case has read nothing yet, which the first case depends on. It
        // names no sound helper and has no probe.
        permissions = std::make_unique<PermissionsStatus>(
            PermissionsStatus::Reads{.accessibility = [this] { return accessibility.load(); },
                                     .inputMonitoring = [this] { return inputMonitoring.load(); },
                                     .microphone = [this] { return microphone.load(); },
                                     .outsoundHelper = [] { return std::nullopt; },
                                     .outsound = {}},
            main);
        open(c.refreshed);
        const std::map<std::string, std::string> expected{
            {text("perm.accessibility"), text(c.pills[0])},
            {text("perm.inputMonitoring"), text(c.pills[1])},
            {text("perm.microphone"), text(c.pills[2])},
            {text("native.perm.outsound"), text(c.pills[3])},
        };
        // The whole map is compared, so a missing row and an extra pill both fail.
        EXPECT_EQ(pills(), expected);
        std::vector<std::string> offered;
        for (auto* found : controls<AButton>())
            if (found->objectName().startsWith("perm.open.")) offered.push_back(found->objectName().toStdString());
        EXPECT_EQ(offered, std::vector<std::string>(c.buttons.begin(), c.buttons.end()));
        EXPECT_EQ(stripShown(), c.strip);
        EXPECT_TRUE(button("perm.check"));
    }
}

TEST_F(SPermissionsTest, ThePillTellsUnknownGrantedCheckedAndMissingApart) {
    struct Case {
        std::optional<bool> state;
        bool checked;
        APill::Kind kind;
        const char* key;
    };
    // `checked` makes a difference only for a granted state, where the words change from "granted"
    // to "checked". Unknown and missing read the same either way.
    for (const auto& c : std::vector<Case>{{std::nullopt, false, APill::Kind::neu, "settings.notChecked"},
                                           {std::nullopt, true, APill::Kind::neu, "settings.notChecked"},
                                           {true, false, APill::Kind::ok, "settings.granted"},
                                           {true, true, APill::Kind::ok, "s.pe.checked"},
                                           {false, false, APill::Kind::warn, "s.pe.notGranted"},
                                           {false, true, APill::Kind::warn, "s.pe.notGranted"}}) {
        // The pill is made without a parent, so the test owns it and deletes it.
        std::unique_ptr<APill> pill(SPermissions::pill(state->ui().t(), c.state, c.checked));
        EXPECT_EQ(pill->kind(), c.kind) << c.key;
        EXPECT_EQ(pill->text(), text(c.key));
    }
}

TEST_F(SPermissionsTest, TheAppBecomingActiveReadsThePermissionsAgain) {
    inputMonitoring = false;
    open();
    EXPECT_TRUE(stripShown());
    EXPECT_EQ(pills()[text("perm.inputMonitoring")], text("s.pe.notGranted"));

    // The display gains what it lacked while the app was in the background.
    inputMonitoring = true;
    settle();
    EXPECT_TRUE(stripShown()) << "nothing reads again by itself";
    // The signal is sent by hand, so the test does not depend on a window system really moving the
    // focus.
    Q_EMIT qApp->applicationStateChanged(Qt::ApplicationActive);
    // The read was only started by the signal; its answer arrives while the queue is served.
    ASSERT_TRUE(until([&] { return !stripShown(); }));
    EXPECT_EQ(pills()[text("perm.inputMonitoring")], text("settings.granted"));

    // Going to the background reads nothing.
    const int before = microphoneReads;
    Q_EMIT qApp->applicationStateChanged(Qt::ApplicationInactive);
    settle();
    EXPECT_FALSE(permissions->checking());
    EXPECT_EQ(microphoneReads, before);
}

TEST_F(SPermissionsTest, TheAccessibilityButtonAsksTheDesktopAndTheRefreshShowsItOn) {
    accessibility = false;
    open();
    EXPECT_EQ(pills()[text("perm.accessibility")], text("s.pe.notGranted"));
    press(button("perm.open.accessibility"));
    EXPECT_EQ(trustRequests, 1);
    EXPECT_EQ(panes, std::vector<std::string>{SPermissions::Pane::accessibility});
    // The test does not refresh here: pressing the button has to lead to a new read by itself.
    ASSERT_TRUE(until([&] { return pills()[text("perm.accessibility")] == text("settings.granted"); }));
    EXPECT_FALSE(button("perm.open.accessibility"));
}

TEST_F(SPermissionsTest, TheMicrophoneButtonAsksAndOpensThePaneOnlyWhenRefused) {
    for (const bool answer : {true, false}) {
        SCOPED_TRACE(answer);
        // One fixture serves both passes, so the pane noted in an earlier pass would otherwise be
        // counted again.
        panes.clear();
        microphone = false;
        SPermissions* page = open();
        std::atomic<int> asked = 0;
        // Stands in for the system's question. It changes the value that the next read returns, so
        // the pill has to agree with the answer given here.
        page->microphone.request = [&, answer] {
            ++asked;
            microphone = answer;
            return answer;
        };
        const int before = microphoneReads;
        press(button("perm.open.microphone"));
        // An idle record alone would satisfy the wait before the new read had begun, so the count
        // has to have grown as well.
        ASSERT_TRUE(until([&] { return microphoneReads > before && !permissions->checking(); }));
        EXPECT_EQ(asked, 1);
        // A granted request needs no settings pane; only a refusal sends the user there.
        EXPECT_EQ(panes,
                  answer ? std::vector<std::string>{} : std::vector<std::string>{SPermissions::Pane::microphone});
        EXPECT_EQ(pills()[text("perm.microphone")], text(answer ? "settings.granted" : "s.pe.notGranted"));
    }
}

TEST_F(SPermissionsTest, TheSoundCheckRunsOnceAtATimeAndEndsInItsAnswer) {
    open();
    // The last sound result is static, so a probe by an earlier test in this process would change
    // the pill that this test starts from.
    ASSERT_EQ(PermissionsStatus::lastOutsound(), std::nullopt) << "a probe ran earlier in this process";
    AButton* check = button("perm.check");
    ASSERT_TRUE(check);
    EXPECT_EQ(check->label().title, text("perm.check"));
    EXPECT_EQ(pills()[text("native.perm.outsound")], text("settings.notChecked"));

    press(check);
    // The probe may start on another thread, so its count is waited for along with the disabled
    // button.
    ASSERT_TRUE(until([&] { return probes == 1 && button("perm.check") && !button("perm.check")->isEnabled(); }));
    EXPECT_FALSE(controls<Spinner>().empty());
    // A second press while the check runs starts nothing.
    check = button("perm.check");
    press(check);
    // Goes past the disabled button straight to the record, which has to turn down a second check
    // by itself.
    permissions->checkOutsound();
    settle();
    EXPECT_EQ(probes, 1);

    release();
    // Releasing lets the probe return `heard`, which is true; the pill changes once that answer
    // has been served from the queue.
    ASSERT_TRUE(until([&] { return pills()[text("native.perm.outsound")] == text("s.pe.checked"); }));
    EXPECT_EQ(button("perm.check")->label().title, text("s.pe.checkAgain"));
    EXPECT_TRUE(button("perm.check")->isEnabled());
    EXPECT_TRUE(controls<Spinner>().empty());
    // Still one: neither the extra press nor the direct call was kept back to run after the first
    // check ended.
    EXPECT_EQ(probes, 1);
}

}  // namespace
}  // namespace tolvex::test
