/*
 * Runs the erase from the about page in a real process and then inspects what is left on disk and
 * in the keyring. The fixture fills a temporary home, starts this same binary with the filter set
 * to the child test, and passes the wanted answer and a report path in environment variables. The
 * child presses the erase button, answers the alerts and writes down what it sees. The parent
 * waits for its end before it reads the report and judges files and secrets.
 */
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "App/AppPaths.hpp"
#include "Cloud/AccountStore.hpp"
#include "Cloud/PendingReleases.hpp"
#include "Kit/A/AAlert.hpp"
#include "Kit/A/AButton.hpp"
#include "Kit/A/Spinner.hpp"
#include "Processes/Subprocess.hpp"
#include "Recognition/WhisperModelManager.hpp"
#include "Settings/KeychainSecrets.hpp"
#include "SettingsSection/DataCard.hpp"
#include "SettingsSection/SAbout.hpp"
#include "State/AppState.hpp"
#include "State/QtMainQueue.hpp"
#include "State/SettingsDraft.hpp"
#include "support/ChildProcess.hpp"
#include "support/FakeCloud.hpp"
#include "support/FreePort.hpp"
#include "support/ProcessWatch.hpp"
#include "support/SecretServiceFixture.hpp"
#include "support/TestPaths.hpp"

// Erasing everything, each time in a child run of this program over a home folder and a keyring of its own: the
// erase ends its process, and it must never reach the real home.
namespace tolvex::test {
namespace {

namespace fs = std::filesystem;

// Holds cancel, return or confirm. An ordinary run lacks it, which is why the child test then
// skips itself.
constexpr const char* answerVariable = "TOLVEX_TEST_ERASE";
constexpr const char* reportVariable = "TOLVEX_TEST_ERASE_REPORT";
// Stands for another program's secret in the same keyring, which the erase must leave.
constexpr std::string_view foreignService = "org.example.other";

template <class Widget>
Widget* visible(const QList<Widget*>& widgets) {
    for (Widget* widget : widgets)
        if (widget->isVisible()) return widget;
    return nullptr;
}

// The child's part: the about page over the app's own places, the confirmation answered as the parent asks and
// every alert written down. Skipped unless the parent started this run.
TEST(DataEraseChild, AnswersAsAsked) {
    const char* answer = std::getenv(answerVariable);
    if (answer == nullptr) GTEST_SKIP() << "only run by the erase tests";
    std::ofstream report(std::getenv(reportVariable), std::ios::app);
    // Flushed line by line: a confirmed erase ends the process from the event loop, and buffered
    // lines could be lost to the parent.
    const auto write = [&report](const std::string& line) { report << line << '\n' << std::flush; };

    MainQueue::install(std::make_shared<QtMainQueue>());
    AppEnvironment environment;
    environment.support = AppPaths::support();
    environment.shared = SharedData(SharedData::resourceFile());
    environment.backgroundWork = false;
    AppState state(std::move(environment));
    // It sleeps longer than the 120 s the parent waits for the child, so when it is gone something
    // ended it.
    const auto helper = Subprocess::spawn("/bin/sleep", {"600"}, std::nullopt);
    write("helper " + std::to_string(helper->pid()));

    SettingsDraft draft(state.settings());
    SAbout page(state.ui(), state.settings(), state.updates(), state.models(), state.services(), state.links(),
                state.account(), draft, [](const SettingsSubpage&) {});
    page.resize(680, 900);
    page.show();
    QApplication::processEvents();
    auto* erase = page.findChild<AButton*>("about.erase");
    ASSERT_TRUE(erase);

    // Each alert is answered once: the confirmation as asked, the list of what stayed with its button.
    std::set<std::string> answered;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        for (auto* widget : QApplication::topLevelWidgets()) {
            auto* panel = qobject_cast<DialogPanel*>(widget);
            // The insert comes last, so it runs only for a visible alert. It fails for a text seen
            // before, which keeps the next ticks, 5 ms apart, from answering the same alert again.
            if (!panel || !panel->isVisible() || !panel->alert() ||
                !answered.insert(panel->alert()->messageText).second)
                continue;
            const AAlert& alert = *panel->alert();
            write("alert " + alert.messageText);
            if (alert.messageText == state.ui().t()("settings.data.failed")) {
                // The page laid out anew while the former layout waits to be deleted: what shows counts.
                const auto* shownErase = visible(page.findChildren<AButton*>("about.erase"));
                const bool busy = shownErase && !shownErase->isEnabled() && visible(page.findChildren<Spinner*>());
                write(std::string("busy ") + (busy ? "yes" : "no"));
                write("paths " + alert.informativeText);
            }
            const bool confirmation = alert.messageText == state.ui().t()("settings.data.confirmTitle");
            if (confirmation && std::string(answer) == "return") {
                // The key goes to whatever has the focus, so the result depends on the button the
                // dialog starts on.
                QTest::keyClick(panel->focusWidget(), Qt::Key_Return);
                continue;
            }
            // Button 1 cancels and button 0 erases; the list of what stayed is closed with its
            // button 0 whatever the answer.
            panel->alert()->press(confirmation && std::string(answer) == "cancel" ? 1 : 0);
        }
    });
    // Started before the click, because the question is answered while click() is still running.
    // That is also why the `deleting` line below, written before events are processed again,
    // already says yes after a confirmation.
    poll.start(5);
    erase->click();
    write(std::string("deleting ") + (page.findChild<DataCard*>()->deleting() ? "yes" : "no"));
    QApplication::processEvents();
    write(std::string("helper running ") + (helper->isRunning() ? "yes" : "no"));
    // A confirmed erase ends this process from the event loop; only a cancelled one comes back here.
    QTest::qWait(std::string(answer) == "confirm" ? 60'000 : 0);
    // Reached after a confirmation only when the process is still alive a minute later, so this
    // line in a report means the erase did not end it.
    write("returned");
    Subprocess::terminateAll();
}

// Seeds a home with files in the places the erase covers, two files of other programs beside them,
// one secret for each service in `ours` and one foreign secret. A test changes what it needs
// before runChild, then compares what is left.
class DataEraseIntegrationTest : public testing::Test {
protected:
    DataEraseIntegrationTest() {
        fill(data / "config.json", "{}");
        fill(data / "history.json", "[]");
        fill(data / "models" / "model.bin", std::string(100'000, 'm'));
        fill(data / "interpreter-sessions" / "s1" / "session.json", "{}");
        fill(home / ".local/state/Tolvex/debug.log", "log");
        fill(cache / "cached", "cache");
        fill(defaults, "[General]\nmainWindowView=translate\n");
        fill(home / ".local/share/Other/kept", "not ours");
        fill(home / ".config/other.conf", "not ours");
        for (const auto& [service, name] : ours) EXPECT_TRUE(KeychainSecrets(service).set("secret", name)) << service;
        EXPECT_TRUE(KeychainSecrets(foreignService).set("theirs", "token"));
    }

    // Absent folders are made and an old file is overwritten. The stream closes at the end of its
    // statement, so the content is written before a child starts.
    static void fill(const fs::path& file, const std::string& content) {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << content;
    }

    // The defaults are the bad outcomes: with no usable helper line in the report, `helperLeft`
    // stays true and a test that expects the helper gone fails.
    struct Run {
        int status = -1;
        std::vector<std::string> report;
        bool helperLeft = true;
        bool has(const std::string& line) const { return std::ranges::find(report, line) != report.end(); }
        // The rest of the first line with that prefix, or an empty text: "alert " gives the first
        // alert that came up.
        std::string starting(const std::string& prefix) const {
            for (const auto& line : report)
                if (line.starts_with(prefix)) return line.substr(prefix.size());
            return {};
        }
    };

    // Starts this binary again as the child, waits for its end and gathers report, output and exit
    // status. The report's name varies only with the answer and the child appends to it, so two
    // runs with one answer in the same test would mix their lines.
    Run runChild(const std::string& answer, const std::map<std::string, std::string>& more = {}) {
        const fs::path reportFile = root.path() / ("report-" + answer);
        std::map<std::string, std::string> variables{
            {"HOME", home.string()},
            {"XDG_DATA_HOME", (home / ".local/share").string()},
            {"XDG_STATE_HOME", (home / ".local/state").string()},
            {"XDG_CACHE_HOME", (home / ".cache").string()},
            {"XDG_CONFIG_HOME", (home / ".config").string()},
            {answerVariable, answer},
            {reportVariable, reportFile.string()},
        };
        // insert keeps existing keys: `more` can add variables but cannot point the child at
        // another home.
        variables.insert(more.begin(), more.end());
        ChildProcess child(fs::read_symlink("/proc/self/exe"), {"--gtest_filter=DataEraseChild.*"},
                           {.environment = variables, .output = root.path() / ("output-" + answer)});
        // The helper is looked at before the child's process group is cleared out.
        EXPECT_TRUE(waitFor([&] { return !child.running(); }, std::chrono::seconds(120)));
        Run run;
        std::ifstream lines(reportFile);
        for (std::string line; std::getline(lines, line);) run.report.push_back(line);
        // "helper running yes" has the same prefix. The pid line comes first, and should it be
        // absent, the blank in "running yes" keeps that text from being taken for a pid.
        if (const std::string pid = run.starting("helper "); !pid.empty() && pid.find(' ') == std::string::npos)
            run.helperLeft = fs::exists("/proc/" + pid);
        run.status = child.wait();
        std::ifstream output(root.path() / ("output-" + answer));
        std::stringstream text;
        text << output.rdbuf();
        // Added to the report so that a failing expectation, which prints it, shows the child's
        // output too.
        run.report.push_back("output: " + text.str());
        return run;
    }

    // True for at least one secret; a keyring that cannot be read counts as empty. Where a test
    // also expects the foreign secret to be there, that shows the keyring still answers.
    bool keyringHolds(std::string_view service) { return !KeychainSecrets(service).all().value_or(Secrets{}).empty(); }

    // Signed in as the app would have left it: the account's file in the data folder, its session in the keyring.
    static void signedIn(const fs::path& file, const std::string& session, const std::string& service) {
        AccountStore(std::make_shared<KeychainSecrets>(KeychainSecrets::accountService), file, service)
            .save({"ann@example.org", session, std::nullopt});
    }
    static std::vector<PendingRelease> outbox() {
        return PendingReleases(std::make_shared<KeychainSecrets>(KeychainSecrets::releaseService), std::nullopt).all();
    }

    // Members are built in this order: the folder before the paths derived from it, and the
    // keyring before the constructor's body stores secrets in it.
    TempDir root;
    SecretServiceFixture keyring;
    fs::path home = root.path() / "home";
    fs::path data = home / ".local/share/Tolvex";
    fs::path cache = home / ".cache/com.tolvex.app";
    fs::path defaults = home / ".config/tolvex.conf";
    const std::vector<std::pair<std::string_view, std::string>> ours{{KeychainSecrets::apiKeysService, "openai"},
                                                                     {KeychainSecrets::settingsService, "seal"},
                                                                     {KeychainSecrets::accountService, "session"},
                                                                     {KeychainSecrets::releaseService, "pending"}};
};

TEST_F(DataEraseIntegrationTest, CancellingChangesNothing) {
    const Run run = runChild("cancel");
    EXPECT_EQ(run.status, 0) << testing::PrintToString(run.report);
    EXPECT_TRUE(run.has("deleting no")) << testing::PrintToString(run.report);
    // A confirmed erase stops the helper process, so a cancelled one must leave it running.
    EXPECT_TRUE(run.has("helper running yes"));
    EXPECT_TRUE(run.has("returned"));
    for (const fs::path& kept : {data / "config.json", data / "models" / "model.bin", cache / "cached", defaults,
                                 home / ".local/state/Tolvex/debug.log"})
        EXPECT_TRUE(fs::exists(kept)) << kept;
    for (const auto& [service, name] : ours) EXPECT_TRUE(keyringHolds(service)) << service;
}

// The question starts on Cancel: a Return pressed at once erases nothing.
TEST_F(DataEraseIntegrationTest, AReturnAtOnceChangesNothing) {
    const Run run = runChild("return");
    EXPECT_EQ(run.status, 0) << testing::PrintToString(run.report);
    EXPECT_TRUE(run.has("deleting no")) << testing::PrintToString(run.report);
    EXPECT_TRUE(run.has("returned"));
    for (const fs::path& kept : {data / "config.json", data / "models" / "model.bin", cache / "cached"})
        EXPECT_TRUE(fs::exists(kept)) << kept;
    for (const auto& [service, name] : ours) EXPECT_TRUE(keyringHolds(service)) << service;
}

TEST_F(DataEraseIntegrationTest, ConfirmingRemovesOursAndEndsTheApp) {
    const Run run = runChild("confirm");
    EXPECT_EQ(run.status, 0) << testing::PrintToString(run.report);
    EXPECT_TRUE(run.has("deleting yes")) << testing::PrintToString(run.report);
    EXPECT_FALSE(run.has("returned"));
    EXPECT_EQ(run.starting("alert "), "Erase all of Tolvex's data?");
    EXPECT_FALSE(run.helperLeft);
    for (const fs::path& gone : {data, home / ".local/state/Tolvex", cache, defaults})
        EXPECT_FALSE(fs::exists(gone)) << gone;
    EXPECT_TRUE(fs::exists(home / ".local/share/Other/kept"));
    EXPECT_TRUE(fs::exists(home / ".config/other.conf"));
    for (const auto& [service, name] : ours) EXPECT_FALSE(keyringHolds(service)) << service;
    EXPECT_TRUE(keyringHolds(foreignService));
}

// The session ends on the service before anything is erased: the logout reaches it, and nothing is left behind.
TEST_F(DataEraseIntegrationTest, ConfirmingSignsOutOnTheServiceFirst) {
    FakeCloud cloud;
    const std::string session = cloud.addSession("ann@example.org");
    signedIn(data / "account.json", session, cloud.base());
    // Takes out the fixture's own entry, so anything under this service afterwards was queued by
    // the run.
    KeychainSecrets(KeychainSecrets::releaseService).removeAll();
    const Run run = runChild("confirm", {{"TOLVEX_SERVICE_URL", cloud.base()}});
    EXPECT_EQ(run.status, 0) << testing::PrintToString(run.report);
    const auto logouts = cloud.requests("/account/app/logout");
    ASSERT_EQ(logouts.size(), 1u) << testing::PrintToString(run.report);
    EXPECT_EQ(logouts[0].header("Authorization"), "Bearer " + session);
    EXPECT_FALSE(cloud.isActive(session));
    EXPECT_TRUE(cloud.problems().empty()) << testing::PrintToString(cloud.problems());
    // The release service is among these: the logout was delivered, so nothing waits in the
    // outbox.
    for (const auto& [service, name] : ours) EXPECT_FALSE(keyringHolds(service)) << service;
    EXPECT_FALSE(fs::exists(data));
}

// With the service out of reach, the logout waits in the outbox for a later start, and only it stays.
TEST_F(DataEraseIntegrationTest, ALogoutThatCannotBeSentStaysInTheOutbox) {
    // No server listens on a free port, so the logout cannot be delivered.
    const std::string service = "http://127.0.0.1:" + std::to_string(freeLocalPort());
    signedIn(data / "account.json", "session-offline", service);
    KeychainSecrets(KeychainSecrets::releaseService).removeAll();
    const Run run = runChild("confirm", {{"TOLVEX_SERVICE_URL", service}});
    EXPECT_EQ(run.status, 0) << testing::PrintToString(run.report);
    const auto queued = outbox();
    ASSERT_EQ(queued.size(), 1u) << testing::PrintToString(run.report);
    EXPECT_EQ(queued[0].secret, "session-offline");
    EXPECT_EQ(queued[0].service, service);
    for (const auto& [erased, name] : ours) {
        if (erased != KeychainSecrets::releaseService) {
            EXPECT_FALSE(keyringHolds(erased)) << erased;
        }
    }
    EXPECT_FALSE(fs::exists(data));
    EXPECT_TRUE(keyringHolds(foreignService));
}

// A development build's models folder lies elsewhere and stays, but a stopped download's partial files go with the
// rest: a link among them goes itself, never what it points to.
TEST_F(DataEraseIntegrationTest, PartialFilesOfStoppedDownloadsGoAlsoFromAModelsFolderElsewhere) {
    const fs::path dataRoot = root.path() / "development";
    // Asks the manager for its own paths, so the files lie where the child's manager will look
    // under the same root.
    const auto parts =
        WhisperModelManager(SharedData(SharedData::resourceFile()), dataRoot / "models" / "whisper").partialFiles();
    ASSERT_EQ(parts.size(), 2u);
    fill(parts[0], std::string(1000, 'p'));
    fill(root.path() / "outside.bin", "not the app's");
    fs::create_symlink(root.path() / "outside.bin", parts[1]);
    fill(dataRoot / "models" / "whisper" / "kept.bin", "a file of the folder elsewhere");

    const Run run = runChild("confirm", {{"TOLVEX_DATA_ROOT", dataRoot.string()}});
    EXPECT_EQ(run.status, 0) << testing::PrintToString(run.report);
    EXPECT_TRUE(run.has("deleting yes")) << testing::PrintToString(run.report);
    // symlink_status looks at the link itself; plain exists would follow it and miss a link whose
    // target is gone.
    for (const auto& part : parts) EXPECT_FALSE(fs::exists(fs::symlink_status(part))) << part;
    EXPECT_EQ(readFile(root.path() / "outside.bin"), "not the app's");
    EXPECT_TRUE(fs::exists(dataRoot / "models" / "whisper" / "kept.bin"));
    EXPECT_FALSE(fs::exists(data));
}

TEST_F(DataEraseIntegrationTest, APlaceThatCannotGoIsListedWhileTheRestGo) {
    const fs::path stuck = cache / "stuck";
    fill(stuck, "immutable");
    // Inside this test `root` hides the fixture's folder of that name. For an ordinary user,
    // taking write permission from the cache folder is enough, since deleting an entry writes to
    // its folder.
    const bool root = geteuid() == 0;
    // The superuser deletes whatever the modes say: only an immutable file stops it.
    const std::string lock = root ? "chattr +i '" + stuck.string() + "'" : "chmod a-w '" + cache.string() + "'";
    const std::string unlock = root ? "chattr -i '" + stuck.string() + "'" : "chmod u+w '" + cache.string() + "'";
    ASSERT_EQ(std::system(lock.c_str()), 0);
    const Run run = runChild("confirm");
    // Unlocked before the other checks, so a failure below cannot leave a place that the temporary
    // folder is unable to remove.
    ASSERT_EQ(std::system(unlock.c_str()), 0);
    EXPECT_EQ(run.status, 0) << testing::PrintToString(run.report);
    EXPECT_TRUE(run.has("alert Some data could not be erased")) << testing::PrintToString(run.report);
    // The folder is listed, and not the file within it that could not go.
    EXPECT_EQ(run.starting("paths "), cache.string());
    EXPECT_TRUE(run.has("busy yes"));
    EXPECT_TRUE(fs::exists(cache));
    for (const fs::path& gone : {data, home / ".local/state/Tolvex", defaults}) EXPECT_FALSE(fs::exists(gone)) << gone;
    for (const auto& [service, name] : ours) EXPECT_FALSE(keyringHolds(service)) << service;
}

}  // namespace
}  // namespace tolvex::test
