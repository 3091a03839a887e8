/*
 * Runs the shell's update check from scripted steps and compares what it fetched, showed, opened
 * and remembers with expected values. The fixture's feed answers from `current` and can be made to
 * block, so a script decides what a check finds and when it ends. `run()` turns each step into
 * calls on the shell, and `finishChecks()` pumps the main queue until no fetch is left. The table
 * test starts from an empty support folder for each case, while the other two tests put a release
 * straight into the state or the dialog builder and need no fetch.
 */
#include <QCoreApplication>
#include <gtest/gtest.h>

#include <future>
#include <sstream>

#include "Concurrency/ManualClock.hpp"
#include "State/BuildIdentity.hpp"
#include "Tolvex/Shell/ShellFixture.hpp"
#include "support/ProcessWatch.hpp"

// The update checks of the shell and the state, with a substitute feed, a manual clock and the dialogs
// recorded as values.
namespace tolvex {
namespace {

using test::Steps;

const std::string site = "https://tolvex.app";

// The general address is a .dmg while the Linux entries name a page, so a case that expects the
// page to be opened also shows that the platform's own entry was taken.
UpdateFeed release(const std::string& version, std::optional<bool> security = std::nullopt,
                   std::optional<std::map<std::string, std::string>> notes = std::nullopt) {
    // Both architectures get the same page, so the expected addresses hold on either machine.
    const auto page = site + "/download/linux/" + version;
    return {.version = version,
            .url = "https://tolvex.app/mac/Tolvex-" + version + ".dmg",
            .downloads = std::map<std::string, std::string>{{"linux-x86_64", page}, {"linux-aarch64", page}},
            .security = security,
            .notes = std::move(notes),
            .minimumSystem = std::nullopt};
}

// The dialogs as the English texts make them.
Alert offer(const std::string& version, const std::string& text = "") {
    // The second button tells the two dialogs apart: "Later" belongs to the offer of a scheduled
    // run, "Cancel" in `found()` to the answer of a manual check.
    return {.message = "Update " + version + " Available",
            .informative = text,
            .buttons = {{.title = "Download"}, {.title = "Later"}}};
}
Alert found(const std::string& version, const std::string& text = "") {
    return {.message = "Update " + version + " Available",
            .informative = text,
            .buttons = {{.title = "Download"}, {.title = "Cancel"}}};
}
const Alert failedAlert{.message = "Could not check for updates. Check your internet connection and try again.",
                        .informative = "",
                        .buttons = {{.title = "OK"}},
                        .warning = true};
// The version comes from the build, so the expected text stays right when the version changes.
const Alert noneAlert{.message = "Tolvex is up to date",
                      .informative = "Version " + BuildIdentity::version(),
                      .buttons = {{.title = "OK"}}};
const std::string security = "This update fixes security problems. Please install it soon.";

class UpdateTest : public test::ShellFixture {
protected:
    UpdateTest() {
        feed = [this](const std::string& address) {
            // Recorded before the wait, so a held fetch already counts. The answer is read after
            // the wait, so it is whatever `current` holds at the release.
            fetches.push_back(address);
            if (hold) hold->wait();
            return current;
        };
    }
    // Lets a fetch that still waits go on when a test ends between "hold" and "release", while the
    // members the feed uses still exist.
    ~UpdateTest() override {
        if (held) held->set_value();
    }

    void start() {
        auto record = fakeLaunch();
        record.now = [this] { return clock.date(); };
        record.showAlert = [this](const Alert& alert) {
            alerts.push_back(alert);
            // Without a prepared answer the dialog gets its second button, "Later" or "Cancel".
            // The exchange empties `answers`, so one "answer download" serves one dialog: the next
            // returns firstButton, the one after it firstButton + 1 again.
            return answers.empty() ? Alert::firstButton + 1 : std::exchange(answers, {})[0];
        };
        shell = std::make_unique<test::RecordingShell>(record, steps);
        shell->startUp();
        main->drain();
        QCoreApplication::processEvents();
        // Start-up records steps of its own; they are dropped so that only later ones remain.
        steps.clear();
    }
    AppState& state() { return *shell->state(); }

    // Waits for the fetches still running, then runs what they left on the main queue.
    void finishChecks() {
        // The queue is drained on every poll, because the end of a fetch is handled there and the
        // flag would not change by waiting alone. A timeout leaves only this function: the failure
        // is recorded and the script goes on.
        ASSERT_TRUE(test::waitFor([&] {
            main->drain();
            return !state().updates().fetchingUpdate();
        }));
        // The flag may have dropped while the last drain left new work behind, such as a dialog to
        // show.
        main->drain();
    }

    // Runs one step of a script:
    //   "feed <version>"/"feed none"  what the next fetches answer ("none": the fetch fails)
    //   "scheduled"                   a scheduled run: the background check and its offer
    //   "manual"                      the menu's check
    //   "hold" ... "release"          fetches wait in between, so that a second step meets a running check
    //   "answer download"             the next dialog is answered with its first button
    //   "advance <seconds>"           the clock moves on
    //   "restart"                     the app starts again over the same settings
    //   "set <key> <json>"            a stored setting
    //   "busy dictation"/"busy interpreter"/"idle"
    void run(const std::string& step) {
        std::istringstream words(step);
        std::string verb, argument;
        // A step of one word leaves `argument` empty.
        words >> verb >> argument;
        if (verb == "feed") {
            current = argument == "none" ? std::nullopt : std::optional(release(argument));
        } else if (verb == "scheduled") {
            shell->startBackgroundUpdate();
            // While fetches are held, waiting here could only time out, since the "release" step
            // that lets them go has not run yet.
            if (!hold) finishChecks();
        } else if (verb == "manual") {
            shell->checkForUpdates();
            // Drained even while fetches are held, so the next step meets whatever the check has
            // queued so far.
            main->drain();
            if (!hold) finishChecks();
        } else if (verb == "hold") {
            // A promise can be fulfilled only once, so each "hold" makes a new one. The shared
            // future lets more than one fetch wait on it.
            held.emplace();
            hold = held->get_future().share();
        } else if (verb == "release") {
            // The promise is fulfilled first: `finishChecks()` at the end would otherwise wait for
            // a fetch that cannot return.
            held->set_value();
            held.reset();
            hold.reset();
            finishChecks();
        } else if (verb == "answer") {
            answers = {Alert::firstButton};
        } else if (verb == "advance") {
            clock.advance(std::chrono::seconds(std::stoll(argument)));
        } else if (verb == "restart") {
            // The old shell has to be gone before the new one is built; the assignment in
            // `start()` alone would destroy it only afterwards. The support folder, the clock and
            // the recordings carry over.
            shell.reset();
            start();
        } else if (verb == "set") {
            std::string value;
            // The rest of the line is parsed as JSON, so the type is kept: "set welcomeDone true"
            // stores a boolean, "set welcomeDone 1" a number.
            std::getline(words >> std::ws, value);
            state().settings().save({{argument, nlohmann::json::parse(value)}});
        } else if (verb == "busy") {
            (argument == "dictation" ? dictation->idle : interpreter->idle) = false;
        } else if (verb == "idle") {
            dictation->idle = interpreter->idle = true;
        } else {
            // A mistyped step fails the test instead of being passed over.
            FAIL() << "unknown step " << step;
        }
    }

    ManualClock clock;
    // What a fetch returns; empty stands for a failed fetch.
    std::optional<UpdateFeed> current;
    std::vector<std::string> fetches;
    std::vector<Alert> alerts;
    std::vector<int> answers;
    // The two ends of one hold, set and cleared together: the script fulfils `held`, the feed
    // waits on `hold`.
    std::optional<std::promise<void>> held;
    std::optional<std::shared_future<void>> hold;
};

// One script and what must be true after its last step. The fetches, dialogs and opened pages are
// totals over the whole script, in order, restarts included.
struct UpdateCase {
    std::string name;
    std::vector<std::string> script;
    std::size_t fetches;
    std::vector<Alert> alerts;
    std::vector<std::string> opened;
    std::optional<std::string> update;  // the version the state knows at the end
    // Stays idle when a manual check finds a release and when a background check fails; only a
    // manual check that fails or finds nothing newer leaves another value.
    UpdatesState::Check check = UpdatesState::Check::idle;
};

TEST_F(UpdateTest, ChecksAndOffersFollowTheirRules) {
    const std::string page = site + "/download/linux/";
    // The day is counted from the last offer: 14400 + 71999 = 86399 seconds is still too early,
    // and one more second makes 86400, so four fetches give two offers. Where the welcome or a
    // busy dictation holds the offer back, the fetch still takes place and the release is still
    // remembered, which is why those cases count fetches without dialogs.
    const std::vector<UpdateCase> cases{
        {"automatic checks off: nothing is fetched, a manually found release is offered at the next run",
         {"set welcomeDone true", "set updateCheck false", "feed 99.0", "scheduled", "manual", "answer download",
          "scheduled"},
         1,
         {found("99.0"), offer("99.0")},
         {page + "99.0"},
         "99.0"},
        {"a manual check asked for while one runs does nothing",
         {"feed 99.0", "hold", "manual", "manual", "release"},
         1,
         {found("99.0")},
         {},
         "99.0"},
        {"the same version is offered again in one run only a day after the last offer",
         {"set welcomeDone true", "set updateCheck true", "feed 99.0", "scheduled", "advance 14400", "scheduled",
          "advance 71999", "scheduled", "advance 1", "scheduled"},
         4,
         {offer("99.0"), offer("99.0")},
         {},
         "99.0"},
        {"after a restart the first run offers the release whatever the stored keys say",
         {"set welcomeDone true", "set updateCheck true", "feed 99.0", "scheduled", "restart", "scheduled"},
         2,
         {offer("99.0"), offer("99.0")},
         {},
         "99.0"},
        {"a new version is offered at the next run even within a day",
         {"set welcomeDone true", "set updateCheck true", "feed 99.0", "scheduled", "feed 99.1", "advance 14400",
          "scheduled"},
         2,
         {offer("99.0"), offer("99.1")},
         {},
         "99.1"},
        {"no offer before the welcome flow is done",
         {"set updateCheck true", "feed 99.0", "scheduled", "set welcomeDone 1", "scheduled"},
         2,
         {},
         {},
         "99.0"},
        {"no offer while dictation or the interpreter is busy",
         {"set welcomeDone true", "set updateCheck true", "feed 99.0", "busy dictation", "scheduled", "idle",
          "busy interpreter", "scheduled", "idle", "scheduled"},
         3,
         {offer("99.0")},
         {},
         "99.0"},
        {"a failed manual check says so and forgets the release found before",
         {"feed 99.0", "manual", "feed none", "manual"},
         2,
         {found("99.0"), failedAlert},
         {},
         std::nullopt,
         UpdatesState::Check::failed},
        {"a manual check that finds nothing newer names the current version",
         {"feed 0.0.1", "manual"},
         1,
         {noneAlert},
         {},
         std::nullopt,
         UpdatesState::Check::upToDate},
        {"a failed background check stays silent",
         {"set welcomeDone true", "set updateCheck true", "feed none", "scheduled"},
         1,
         {},
         {},
         std::nullopt},
        {"the download button of a manual check opens the release's page",
         {"feed 99.0", "answer download", "manual"},
         1,
         {found("99.0")},
         {page + "99.0"},
         "99.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one fixture, so stored settings and recordings are cleared before each.
        // The clock is not put back: a script may rely only on the time between its own steps.
        std::filesystem::remove_all(support());
        current.reset();
        fetches.clear();
        alerts.clear();
        answers.clear();
        calls.opened.clear();
        start();
        for (const auto& step : c.script) {
            SCOPED_TRACE(step);
            run(step);
        }
        EXPECT_EQ(fetches.size(), c.fetches);
        EXPECT_EQ(alerts, c.alerts);
        EXPECT_EQ(calls.opened, c.opened);
        EXPECT_EQ(state().updates().update() ? std::optional(state().updates().update()->version) : std::nullopt,
                  c.update);
        EXPECT_EQ(state().updates().updateCheck(), c.check);
        // Whichever way a check was started, it asks the same feed address.
        for (const auto& address : fetches) EXPECT_EQ(address, site + "/updates.json");
        // The shell ends before the next case removes the folder it works in.
        shell.reset();
    }
}

// Only an https page of our own site for the release's version is ever opened.
TEST_F(UpdateTest, OnlyOurOwnDownloadPageIsOpened) {
    // The known release is 99.0, so the page of 98.0 is refused although it is on the right site.
    // The host is compared without regard to case, while a port, a user name, a query or dot
    // segments each rule an address out.
    const std::vector<std::pair<std::string, bool>> addresses{
        {site + "/download/linux/99.0", true},
        {site + "/download/linux", true},
        {"https://TOLVEX.app/download/linux/99.0", true},
        {"http://tolvex.app/download/linux/99.0", false},
        {"https://tolvex.app.example.com/download/linux/99.0", false},
        {"https://tolvex.app:8443/download/linux/99.0", false},
        {"https://user@tolvex.app/download/linux/99.0", false},
        {site + "/download/linux/99.0?run=1", false},
        {site + "/download/linux/98.0", false},
        {site + "/download/linux/99.0/../../../file", false},
        {"file:///usr/bin/tolvex", false},
        {"not an address", false},
    };
    start();
    state().updates().openUpdate();  // nothing known
    EXPECT_TRUE(calls.opened.empty());
    for (const auto& [address, opens] : addresses) {
        SCOPED_TRACE(address);
        calls.opened.clear();
        auto known = release("99.0");
        known.url = address;
        // Set directly in the state, past the check, so that `openUpdate()` alone decides about
        // the address.
        state().updates().update.set(known);
        state().updates().openUpdate();
        // An accepted address is opened exactly as written, capitals included.
        EXPECT_EQ(calls.opened, opens ? std::vector{address} : std::vector<std::string>{});
    }
}

// The offer's text: the security line and the notes in the interface language (else English), whichever exist.
TEST_F(UpdateTest, TheDialogTextHoldsTheSecurityLineAndTheNotes) {
    struct TextCase {
        std::optional<bool> security;
        std::optional<std::map<std::string, std::string>> notes;
        UILanguage language;
        std::string text;
    };
    // There is no Japanese note, so the row for ja must fall back to English.
    const std::map<std::string, std::string> notes{{"en", "Faster dictation 🎙"}, {"ru", "Быстрее диктовка"}};
    // An empty note counts as no note: that row expects the security line alone, without the blank
    // line that otherwise joins the two. A security value of false reads the same as none.
    const std::vector<TextCase> cases{
        {true, std::nullopt, UILanguage::en, security},
        {true, std::map<std::string, std::string>{{"en", ""}}, UILanguage::en, security},
        {std::nullopt, notes, UILanguage::en, "Faster dictation 🎙"},
        {false, notes, UILanguage::ru, "Быстрее диктовка"},
        {std::nullopt, notes, UILanguage::ja, "Faster dictation 🎙"},
        {true, notes, UILanguage::en, security + "\n\nFaster dictation 🎙"},
        {false, std::nullopt, UILanguage::en, ""},
    };
    start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Localizer t = state().ui().t();
        t.setLocale(c.language);
        const auto alert = AppShell::updateAlert(t, release("99.0", c.security, c.notes), false, "1.0", true);
        EXPECT_EQ(alert.informative, c.text);
    }
}

}  // namespace
}  // namespace tolvex
