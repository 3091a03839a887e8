/*
 * Tests the permissions tab by showing it over a record whose answers the test controls, then
 * reading its labels, badges, buttons and notes by object name. The permission reads return flags
 * the test sets, while the sound probe blocks until the test gives it an answer. Results come back
 * through the main queue, so a test has to serve that queue after each refresh, probe or click
 * before it looks at the tab. The tab keeps a reference to the record, so the window is always
 * closed before the record is replaced. The last tests press the watcher card's restart button and
 * follow its confirmation on a manual clock.
 */
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "Concurrency/DroppedTasks.hpp"
#include "Concurrency/ManualClock.hpp"
#include "InlineAssist/InlineAssistService.hpp"
#include "Kit/A/Callout.hpp"
#include "Kit/A/Spinner.hpp"
#include "Kit/DS/DSButton.hpp"
#include "Kit/DS/DSSymbol.hpp"
#include "Kit/Style/SkinColors.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "SettingsWindow/PermissionBadge.hpp"
#include "SettingsWindow/PermissionsTab.hpp"
#include "SettingsWindow/WatcherCard.hpp"
#include "State/PermissionsStatus.hpp"
#include "Tolvex/SettingsSection/RowKitFixture.hpp"

namespace tolvex::test {
namespace {

using namespace std::chrono_literals;

// The tab over a permission record whose reads answer what the test sets, its sound probe held until released,
// on a clock that moves only when the test says.
class PermissionsTabTest : public RowKitFixture {
protected:
    PermissionsTabTest() {
        // The clock has to be set before the state is made, so that the state is built on the
        // manual one.
        clock = &manual;
        state = make();
        fresh();
    }
    ~PermissionsTabTest() override {
        // A probe still held is let go first, then the tab is closed before the record it refers
        // to.
        release();
        window.reset();
        permissions.reset();
        // The waits of the tab's confirmation sleep on this fixture's clock until they have ended.
        EXPECT_TRUE(droppedTasks::waitForAll(std::chrono::seconds(30)));
    }

    // Builds a record whose reads capture this fixture, so it must not outlive the fixture. Every
    // read is replaced, and nothing is asked of the real system.
    std::unique_ptr<PermissionsStatus> record() {
        PermissionsStatus::Reads reads{
            .accessibility = [this] { return accessibility.load(); },
            .inputMonitoring = [this] { return inputMonitoring.load(); },
            .microphone =
                [this] {
                    // Counts the reads, which lets a test tell that a refresh really took place
                    // even when no permission has changed.
                    ++microphoneReads;
                    return microphone.load();
                },
            .outsoundHelper = [] { return std::optional<std::filesystem::path>("/usr/bin/true"); },
            .outsound = [this](const std::filesystem::path&, std::stop_token stop) -> std::optional<bool> {
                // Counted before the wait, so a probe that was started but not yet answered is
                // included.
                ++probes;
                std::unique_lock held(lock);
                // Returns when the test releases it or when a stop is requested, so a record can
                // end its probe without an answer. The flag is tested before sleeping, so a
                // release that comes before the probe gets here is not lost.
                releasedOrStopped.wait(held, stop, [this] { return released; });
                // Each release serves one probe; the next one blocks again until it is answered.
                released = false;
                return heard;
            },
        };
        return std::make_unique<PermissionsStatus>(std::move(reads), main);
    }
    // A record made anew, as a window opened again makes one, after the sound probes of earlier tests were
    // forgotten unless `keepProbe`.
    void fresh(bool keepProbe = false) {
        // The old tab refers to the old record and must go before that record is replaced.
        window.reset();
        permissions = record();
        if (keepProbe) return;
        // The last sound answer outlives a record, so it can only be cleared by a probe that could
        // not tell. That takes one record to run the probe and a second one that starts without an
        // answer. The count then returns to zero so the clearing probe is not seen by the tests.
        probe(std::nullopt);
        permissions = record();
        probes = 0;
    }
    PermissionsTab* open() {
        return shown(new PermissionsTab(state->ui(), state->links(), state->records(), *permissions,
                                        [this] {
                                            // Stands in for the system's trust request: it counts
                                            // the call and grants at once, so the next refresh
                                            // reads accessibility as on.
                                            ++trustRequests;
                                            accessibility = true;
                                        }),
                     680);
    }
    // Serves the main queue until `done`, for up to half a minute, then lets the tab follow.
    bool until(const std::function<bool()>& done) {
        const bool reached = QTest::qWaitFor(
            [&] {
                main->drain();
                QApplication::processEvents();
                return done();
            },
            30000);
        settle();
        return reached;
    }
    // The tab makes its rows again after the record's changes.
    static void settle() {
        QApplication::processEvents();
        QApplication::processEvents();
    }
    void refresh() {
        permissions->refresh();
        // Waits for a first answer to be there and for no check to be under way, so a second
        // refresh of the same record is waited for as well.
        ASSERT_TRUE(until([&] { return permissions->loaded() && !permissions->checking(); }));
    }
    // The probe answers `answer`.
    void probe(std::optional<bool> answer) {
        // Started before the answer is set, and answered whether or not the probe has reached its
        // wait yet. An empty answer means that the probe could not tell.
        permissions->checkOutsound();
        {
            // The lock is held only for this block. The probe needs it to wake up, so holding it
            // during the wait below would keep the probe from ever finishing.
            const std::lock_guard held(lock);
            heard = answer;
            released = true;
            releasedOrStopped.notify_all();
        }
        ASSERT_TRUE(until([&] { return !permissions->checkingOutsound(); }));
    }
    // Lets a held probe end with whatever answer was set last, without waiting for it.
    void release() {
        const std::lock_guard held(lock);
        released = true;
        releasedOrStopped.notify_all();
    }

    std::string text(const std::string& key) const { return state->ui().t()(key); }
    std::string label(const char* name) const {
        auto* found = window->findChild<KitLabel*>(name);
        // A missing label gives "?", so the comparison fails with a readable message instead of a
        // null access.
        return found ? found->text() : "?";
    }
    QWidget* permissionRow(const std::string& title) const {
        return window->findChild<QWidget*>(QString::fromStdString("permissions:" + title));
    }
    // The row itself must exist; only a missing badge is answered with "?".
    std::string badge(const std::string& title) const {
        auto* found = permissionRow(title)->findChild<PermissionBadge*>();
        return found ? found->text() : "?";
    }
    // The buttons of a row, by name.
    std::vector<std::string> buttons(const std::string& title) const {
        std::vector<std::string> names;
        for (auto* button : permissionRow(title)->findChildren<DSButton*>())
            names.push_back(button->objectName().toStdString());
        return names;
    }
    // The text of the row's callout, or none when the row has no callout, so that tests can tell
    // an absent note from an empty one.
    std::optional<std::string> note(const std::string& title) const {
        auto* callout = permissionRow(title)->findChild<Callout*>();
        if (!callout) return std::nullopt;
        return callout->findChild<KitLabel*>()->text();
    }

    ManualClock manual;
    std::unique_ptr<PermissionsStatus> permissions;
    // The flags are atomic because the record may read them on another thread while the test sets
    // them.
    std::atomic<bool> accessibility = true;
    std::atomic<bool> inputMonitoring = true;
    std::atomic<bool> microphone = true;
    std::atomic<int> microphoneReads = 0;
    std::atomic<int> probes = 0;
    // A plain number is enough, since the request is made from the button's click on the test's
    // own thread.
    int trustRequests = 0;
    // Guards `released` and `heard`, which the test and the waiting probe share.
    std::mutex lock;
    // The _any form is needed because only it has a wait that also ends on a stop token.
    std::condition_variable_any releasedOrStopped;
    bool released = false;
    std::optional<bool> heard;
};

// One state of the permissions with what the header and the four badges must show for it. In
// `probe` the outer optional says whether a probe runs at all and the inner one holds its answer,
// so a probe that got no sample differs from no probe.
struct HeaderCase {
    const char* name;
    bool accessibility, inputMonitoring, microphone;
    std::optional<std::optional<bool>> probe;  // none: never probed
    const char* title;
    const char* description;
    bool success;
    std::vector<std::string> badges;  // accessibility, input, microphone, computer sound
};

// The header warns when accessibility or keyboard input is off, or when the sound probe heard only
// silence. A denied microphone shows on its own badge but leaves the header at all granted, as the
// second case has it. When the sound answer is unknown, the header still counts as a success but
// with its own wording, whether the probe never ran or got no sample.
TEST_F(PermissionsTabTest, TheHeaderAndTheBadgesFollowTheStates) {
    const std::string granted = "settings.granted", required = "settings.required", unknown = "settings.notChecked";
    const std::vector<HeaderCase> cases{
        {"all granted, sound never checked",
         true,
         true,
         true,
         std::nullopt,
         "settings.grantedButAudio",
         "settings.grantedButAudioDesc",
         true,
         {granted, granted, granted, unknown}},
        {"microphone denied, sound heard",
         true,
         true,
         false,
         std::optional<bool>(true),
         "settings.allGranted",
         "settings.allGrantedDesc",
         true,
         {granted, granted, required, granted}},
        {"sound only silence",
         true,
         true,
         true,
         std::optional<bool>(false),
         "settings.needPermissions",
         "settings.needPermissionsDesc",
         false,
         {granted, granted, granted, required}},
        {"no sample at all",
         true,
         true,
         true,
         std::optional<bool>(),
         "settings.grantedButAudio",
         "settings.grantedButAudioDesc",
         true,
         {granted, granted, granted, unknown}},
        {"accessibility off",
         false,
         true,
         true,
         std::nullopt,
         "settings.needPermissions",
         "settings.needPermissionsDesc",
         false,
         {required, granted, granted, unknown}},
        {"no keyboard input",
         true,
         false,
         true,
         std::optional<bool>(true),
         "settings.needPermissions",
         "settings.needPermissionsDesc",
         false,
         {granted, required, granted, granted}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        accessibility = c.accessibility;
        inputMonitoring = c.inputMonitoring;
        microphone = c.microphone;
        // Also forgets the previous case's sound answer. Otherwise the "heard" of the second case
        // would still be there for later cases that run no probe.
        fresh();
        open();
        refresh();
        // Strips the outer optional: the fourth case passes an empty answer on to the probe, and
        // cases without one skip this step.
        if (c.probe) probe(*c.probe);
        EXPECT_EQ(label("permissions:title"), text(c.title));
        EXPECT_EQ(label("permissions:description"), text(c.description));
        const PermissionsTab::Summary summary = PermissionsTab::summary(*permissions);
        EXPECT_EQ(summary.colour, c.success ? SkinColors::current().success : SkinColors::current().warning);
        EXPECT_EQ(window->findChild<QWidget*>("permissions:header")->findChild<DSSymbol*>()->name(),
                  c.success ? "checkmark.shield" : "exclamationmark.triangle");
        const std::vector<std::string> titles{"perm.accessibility", "perm.inputMonitoring", "perm.microphone",
                                              "native.perm.outsound"};
        // The titles stand in the same order as the badges of a case, and the index pairs them.
        for (std::size_t i = 0; i < titles.size(); ++i) EXPECT_EQ(badge(titles[i]), text(c.badges[i])) << titles[i];
        // Only a definite "no" brings the note. An empty answer leaves the row without one, just
        // as no probe does.
        const bool silence = c.probe && *c.probe == std::optional<bool>(false);
        EXPECT_EQ(note("native.perm.outsound"),
                  silence ? std::optional(text("perm.outsoundDenied")) : std::optional<std::string>());
    }
}

// The three states of a badge are unknown, granted and missing. A missing permission uses the
// danger text colour, not the warning colour of the header.
TEST_F(PermissionsTabTest, BadgesHaveTheirSymbolsAndColours) {
    const SkinColors& colours = SkinColors::current();
    EXPECT_EQ(PermissionBadge::look(std::nullopt).symbol, "info.circle");
    EXPECT_EQ(PermissionBadge::look(std::nullopt).colour, colours.muted);
    EXPECT_EQ(PermissionBadge::look(true).symbol, "checkmark.circle");
    EXPECT_EQ(PermissionBadge::look(true).colour, colours.success);
    EXPECT_EQ(PermissionBadge::look(false).symbol, "exclamationmark.circle");
    EXPECT_EQ(PermissionBadge::look(false).colour, colours.dangerText);
}

// Accessibility is off, but nothing has been read yet. The tab must not take an unread permission
// for a denied one, so it shows no verdict and offers no button.
TEST_F(PermissionsTabTest, UntilTheFirstRefreshTheBadgesAreNotCheckedAndNoTrustIsOffered) {
    accessibility = false;
    fresh();
    open();
    for (const char* title : {"perm.accessibility", "perm.inputMonitoring", "perm.microphone"})
        EXPECT_EQ(badge(title), text("settings.notChecked")) << title;
    EXPECT_TRUE(buttons("perm.accessibility").empty());
}

TEST_F(PermissionsTabTest, OnlyAccessibilityHasAButtonThatAsksThenReadsAgain) {
    accessibility = false;
    fresh();
    open();
    refresh();
    // The trust button belongs to a missing accessibility permission only, and it is gone again at
    // the end, once the permission reads as granted.
    EXPECT_EQ(buttons("perm.accessibility"), std::vector<std::string>{"permissions:trust"});
    EXPECT_TRUE(buttons("perm.inputMonitoring").empty());
    EXPECT_TRUE(buttons("perm.microphone").empty());
    EXPECT_EQ(buttons("native.perm.outsound"), std::vector<std::string>{"permissions:check"});
    const int readsBefore = microphoneReads;
    QTest::mouseClick(permissionRow("perm.accessibility")->findChild<DSButton*>("permissions:trust"), Qt::LeftButton);
    EXPECT_EQ(trustRequests, 1);
    // Waiting for the checks to end would not be enough, because that is also true before the
    // click's refresh begins. The higher read count proves that the refresh was made.
    ASSERT_TRUE(until([&] { return microphoneReads > readsBefore && !permissions->checking(); }));
    EXPECT_EQ(badge("perm.accessibility"), text("settings.granted"));
    EXPECT_TRUE(buttons("perm.accessibility").empty());
}

// Nobody releases the probe at first, so the row can be looked at while the check is under way.
TEST_F(PermissionsTabTest, TheCheckButtonWaitsForItsProbeAndTheAnswerOutlivesTheTab) {
    open();
    refresh();
    permissions->checkOutsound();
    settle();
    // Looked up after settling, since the row is made again when the probe starts and an earlier
    // pointer could belong to a deleted button.
    auto* check = permissionRow("native.perm.outsound")->findChild<DSButton*>("permissions:check");
    ASSERT_TRUE(check);
    EXPECT_FALSE(check->isEnabled());
    EXPECT_TRUE(permissionRow("native.perm.outsound")->findChild<Spinner*>());
    QTest::mouseClick(check, Qt::LeftButton);  // disabled: no second probe
    {
        // Answered by hand, because the helper `probe` would ask for another check before
        // answering and the count below has to show just one.
        const std::lock_guard held(lock);
        heard = false;
        released = true;
        releasedOrStopped.notify_all();
    }
    ASSERT_TRUE(until([&] { return !permissions->checkingOutsound(); }));
    EXPECT_EQ(probes, 1);
    EXPECT_EQ(badge("native.perm.outsound"), text("settings.required"));
    // The window opened again starts with the last answer; one that could not tell forgets it.
    fresh(true);
    open();
    EXPECT_EQ(badge("native.perm.outsound"), text("settings.required"));
    probe(std::nullopt);
    EXPECT_EQ(badge("native.perm.outsound"), text("settings.notChecked"));
    fresh(true);
    open();
    EXPECT_EQ(badge("native.perm.outsound"), text("settings.notChecked"));
}

// The two presses are 1 s apart, and each confirmation waits 2.5 s. The first wait ends at 2.5 s
// and takes the label away, although the second press alone would have kept it until 3.5 s.
TEST_F(PermissionsTabTest, TwoRestartsWithinTheWhileRestartTwiceAndTheLabelGoesWithTheFirst) {
    ManualClock still;  // the service's own: its start after the stop never comes
    InlineAssistService service(state->ui(), state->settings(), state->models(), still);
    std::vector<std::string> sent;
    // Collects the commands the service would send, so that the restarts can be counted by their
    // "QUIT".
    service.sendCommand = [&sent](const std::string& command) { sent.push_back(command); };
    state->links().inlineAssist.assign(&service);
    PermissionsTab* tab = open();
    WatcherCard* card = tab->watcherCard();
    auto* done = card->findChild<QWidget*>("watcher:restarted");
    EXPECT_TRUE(done->isHidden());
    QTest::mouseClick(card->restartButton(), Qt::LeftButton);
    EXPECT_TRUE(card->restarted());
    EXPECT_FALSE(done->isHidden());
    // The wait must already be sleeping before the clock moves. If it began only after the
    // advance, it would count from the later time and end too late.
    manual.waitForSleepers(1);
    manual.advance(1s);
    QTest::mouseClick(card->restartButton(), Qt::LeftButton);
    // The second press is not swallowed while the first is still being confirmed: each one sends
    // its own stop.
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "QUIT"), 2);
    manual.waitForSleepers(2);
    // Brings the clock to 2.499 s, one millisecond short of the first wait's end. The queue is
    // then drained so that an early change would show in the check that follows.
    manual.advance(1499ms);
    main->drain();
    EXPECT_TRUE(card->restarted());
    manual.advance(1ms);  // 2.5 s after the first press
    ASSERT_TRUE(until([&] { return !card->restarted(); }));
    EXPECT_TRUE(done->isHidden());
    EXPECT_TRUE(until([&] { return microphoneReads >= 2; }));  // each press read the permissions again
    // The service is a local of this test, while the state goes on living, so the link is taken
    // back before the service is destroyed.
    state->links().inlineAssist.assign(nullptr);
}

// With no service linked there is nothing to restart, but the press must still show its
// confirmation. The test never refreshes by itself, so a loaded record shows that the press did.
TEST_F(PermissionsTabTest, WithoutAnAssistantTheRestartStillConfirmsAndReads) {
    PermissionsTab* tab = open();
    QTest::mouseClick(tab->watcherCard()->restartButton(), Qt::LeftButton);
    EXPECT_TRUE(tab->watcherCard()->restarted());
    EXPECT_TRUE(until([&] { return microphoneReads >= 1 && permissions->loaded(); }));
}

}  // namespace
}  // namespace tolvex::test
