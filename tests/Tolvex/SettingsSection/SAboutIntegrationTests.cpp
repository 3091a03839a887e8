/*
 * Runs the settings' about page against a local HTTP site for the update feed, files in a
 * temporary home for the data size, and a session bus for showing the folder. A page test calls
 * startLive(), which builds the state whose services page<SAbout>() is then given. Answers arrive
 * later, so the tests wait until the page, the state or a recorder shows the result, draining the
 * main queue by hand where the answer comes through it. Opened addresses are read back from
 * calls.opened. One plain test covers how DataCard tells partial files outside the counted folders
 * from those inside.
 */
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QLocale>
#include <QUrl>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "App/AppData.hpp"
#include "App/AppInfo.hpp"
#include "Kit/A/AButton.hpp"
#include "Kit/A/AContainers.hpp"
#include "Kit/DS/DSLink.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "Kit/Text/KitText.hpp"
#include "Recognition/WhisperModelManager.hpp"
#include "SettingsSection/DataCard.hpp"
#include "SettingsSection/SAbout.hpp"
#include "SettingsSection/SExt.hpp"
#include "SettingsSection/SRow.hpp"
#include "Tolvex/SettingsSection/SettingsPageFixture.hpp"
#include "support/FreePort.hpp"
#include "support/ScriptedHttpServer.hpp"
#include "support/SecretServiceFixture.hpp"

// The about page over the live update fetch at a local site, reached past a proxy that the environment names, and
// over a home folder of its own.
namespace tolvex::test {
namespace {

namespace fs = std::filesystem;

// A file manager on the session bus that writes down what it was asked to show.
class RecordingFileManager : public QDBusVirtualObject {
public:
    // Answering true tells Qt the message was dealt with, so the reply has to be sent here, or the
    // caller would wait for one in vain. Other methods get false and are left to Qt. The items are
    // stored before the reply goes out, so a caller that has its reply can count on shown()
    // holding them; the inner block ends the lock before sending.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.member() != "ShowItems") return false;
        {
            const std::lock_guard lock(mutex_);
            for (const QString& item : message.arguments().value(0).toStringList())
                shown_.push_back(item.toStdString());
        }
        connection.send(message.createReply());
        return true;
    }
    QString introspect(const QString&) const override { return {}; }
    std::vector<std::string> shown() const {
        const std::lock_guard lock(mutex_);
        return shown_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> shown_;
};

class SAboutIntegrationTest : public SettingsPageFixture {
protected:
    // The XDG variables take precedence over HOME, so a value from the developer's own session
    // would lead the app out of the temporary home; each is therefore set to its usual place below
    // it. The members are built before this body runs, so the site's address is known here.
    SAboutIntegrationTest() {
        for (const auto& [name, folder] :
             std::vector<std::pair<std::string, std::string>>{{"XDG_DATA_HOME", ".local/share"},
                                                              {"XDG_STATE_HOME", ".local/state"},
                                                              {"XDG_CACHE_HOME", ".cache"},
                                                              {"XDG_CONFIG_HOME", ".config"}})
            homeVariables.push_back(std::make_unique<ScopedEnv>(name, (home.path() / folder).string()));
        switches({{"TOLVEX_SITE_URL", site.baseUrl()}});
    }

    void startLive() {
        start({}, [](AppEnvironment& environment) { environment.services.fetchFeed = AppServices::liveFetchFeed; });
    }
    std::string text(const std::string& key, const TextParams& values = {}) const {
        return state->ui().t()(key, values);
    }
    AButton* button(const char* anchor) {
        for (auto* found : controls<AButton>())
            if (found->objectName() == anchor) return found;
        return nullptr;
    }
    std::vector<APill*> pills() { return controls<APill>(); }
    // A failed ASSERT in here ends this helper, not the test that called it. The button is looked
    // up again after the click rather than reused, as the page may have put another in its place.
    void checkByHand() {
        AButton* check = button("about.check");
        ASSERT_TRUE(check);
        check->click();
        // The press shows the spinner in a disabled button until the feed's answer is in.
        ASSERT_TRUE(button("about.check"));
        EXPECT_FALSE(button("about.check")->isEnabled());
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                main->drain();
                return !state->updates().fetchingUpdate();
            },
            30'000));
        // The fetch can be over before the page has drawn its result, so the queue and the events
        // are served once more before the caller looks at the pills.
        main->drain();
        QApplication::processEvents();
    }
    // Both architectures lead to the same address, so the test holds on either machine:
    // feedOf("99.0") gives one that ends in /download/linux/99.0. The "url" entry differs from it,
    // which shows which of the two was opened.
    void feedOf(const std::string& version) {
        site.on("GET", "/updates.json",
                ScriptedHttpServer::reply(200,
                                          R"({"version": ")" + version + R"(", "url": "https://127.0.0.1/a",
                    "downloads": {"linux-x86_64": "https://127.0.0.1/download/linux/)" +
                                              version + R"(",
                                  "linux-aarch64": "https://127.0.0.1/download/linux/)" +
                                              version + R"("}})",
                                          {}, "application/json"));
    }
    std::string shownSize() {
        for (auto* label : controls<KitLabel>())
            if (label->objectName() == "about.dataSize") return label->text();
        return {};
    }
    // "(no row)" is not empty, so a page without the data row ends the wait for a description at
    // once and then fails the comparison, instead of passing for a page still measuring.
    std::string dataDescription() {
        for (auto* row : controls<SRow>())
            if (row->titleView()->text() == text("s.ab.data"))
                return row->descView() ? row->descView()->document().toPlainText().toStdString() : "";
        return "(no row)";
    }
    // SI units count in thousands, here with one decimal: 2'000'000 bytes give "2.0 MB".
    static std::string si(std::int64_t bytes) {
        return QLocale("en").formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat).toStdString();
    }
    static void fill(const fs::path& file, std::size_t bytes) {
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << std::string(bytes, 'x');
    }

    // Order matters: the variable below is set from this path, so the folder must be declared
    // first. Destruction runs the other way, so the variable's object goes before the folder does.
    TempDir home;
    ScopedEnv homeVariable{"HOME", home.path().string()};
    // The port is one picked as free, where a request sent through the proxy would find no feed.
    ScopedEnv proxy{"http_proxy", "http://127.0.0.1:" + std::to_string(freeLocalPort())};
    ScopedEnv secureProxy{"https_proxy", "http://127.0.0.1:" + std::to_string(freeLocalPort())};
    std::vector<std::unique_ptr<ScopedEnv>> homeVariables;
    ScriptedHttpServer site;
};

TEST_F(SAboutIntegrationTest, AManualCheckShowsWhatTheFeedSays) {
    startLive();
    page<SAbout>(state->ui(), state->settings(), state->updates(), state->models(), state->services(), state->links(),
                 state->account());
    EXPECT_TRUE(pills().empty());

    // No feed at the site: the check failed.
    checkByHand();
    ASSERT_EQ(pills().size(), 1u);
    EXPECT_EQ(pills()[0]->kind(), APill::Kind::neu);
    EXPECT_EQ(pills()[0]->text(), text("upd.failed"));

    feedOf("0.0.1");
    checkByHand();
    ASSERT_EQ(pills().size(), 1u);
    EXPECT_EQ(pills()[0]->kind(), APill::Kind::ok);
    EXPECT_EQ(pills()[0]->text(), text("upd.none"));

    // Far above the app's own version, while 0.0.1 is below it. An available update puts the
    // download button in place of the check button, so checkByHand() cannot run again on this
    // page.
    feedOf("99.0");
    checkByHand();
    ASSERT_EQ(pills().size(), 1u);
    EXPECT_EQ(pills()[0]->kind(), APill::Kind::warn);
    EXPECT_EQ(pills()[0]->text(), text("s.ab.available", {{"version", "99.0"}}));
    EXPECT_FALSE(button("about.check"));
    AButton* download = button("about.download");
    ASSERT_TRUE(download);
    download->click();
    EXPECT_EQ(calls.opened, std::vector<std::string>{"https://127.0.0.1/download/linux/99.0"});
    for (const auto& request : site.requests()) EXPECT_EQ(request.path, "/updates.json");
}

TEST_F(SAboutIntegrationTest, TheLinksOpenTheSitesPagesAndTheMailProgram) {
    startLive();
    page<SAbout>(state->ui(), state->settings(), state->updates(), state->models(), state->services(), state->links(),
                 state->account());
    std::vector<std::string> hosts;
    for (auto* link : controls<SExt>()) {
        hosts.push_back(link->title().toStdString());
        link->click();
    }
    EXPECT_EQ(hosts, std::vector<std::string>(3, "tolvex.app"));
    auto mail = controls<DSLink>();
    ASSERT_EQ(mail.size(), 1u);
    EXPECT_EQ(nameOf(mail[0]).toStdString(), std::string(AppInfo::contactEmail));
    mail[0]->click();
    EXPECT_EQ(calls.opened, (std::vector<std::string>{site.url("/terms"), site.url("/privacy"), site.url("/review"),
                                                      "mailto:" + std::string(AppInfo::contactEmail)}));
}

TEST_F(SAboutIntegrationTest, TheDataShowsWhatItTakesOnceMeasured) {
    const fs::path data = home.path() / ".local/share/Tolvex";
    fill(data / "models" / "model.bin", 2'000'000);
    fill(data / "config.json", 5'000);
    fill(data / "recordings" / "take.wav", 700'000);
    fill(home.path() / ".local/state/Tolvex/debug.log", 40'000);
    fill(home.path() / ".cache/com.tolvex.app/cached", 300'000);
    fill(home.path() / ".local/share/Other/not-ours", 1'000'000);
    // The three folders got 3'045'000 bytes above; the million under Other must stay out. Taking
    // the figures from AppData::size leaves this test to check which folders count and how they
    // are shown.
    const std::int64_t total =
        AppData::size({data, home.path() / ".local/state/Tolvex", home.path() / ".cache/com.tolvex.app"});
    const std::int64_t models = AppData::size({data / "models"});
    startLive();
    // The second round opens a new page over the same state: it must start from the ellipsis again
    // and reach the same figures.
    for (int shown = 0; shown < 2; ++shown) {
        SCOPED_TRACE(shown == 0 ? "first" : "shown again");
        page<SAbout>(state->ui(), state->settings(), state->updates(), state->models(), state->services(),
                     state->links(), state->account());
        // Nothing is known before the measuring ends.
        EXPECT_EQ(shownSize(), "\u2026");
        EXPECT_EQ(dataDescription(), "");
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                main->drain();
                QApplication::processEvents();
                return !dataDescription().empty();
            },
            30'000));
        EXPECT_EQ(shownSize(), si(total));
        // Without sessions or a history, both count nothing.
        EXPECT_EQ(dataDescription(),
                  text("s.ab.dataParts", {{"models", si(models)}, {"sessions", si(0)}, {"history", si(0)}}));
        window.reset();
    }
}

// The models folder of this state lies outside the data folder, as a development build's data root puts it: the
// partial file a stopped download left there counts all the same, in the total and with the models; a link at a
// partial file's place counts nothing.
TEST_F(SAboutIntegrationTest, APausedDownloadsPartialFileCountsWhereverTheModelsAre) {
    const fs::path data = home.path() / ".local/share/Tolvex";
    fill(data / "config.json", 5'000);
    startLive();
    const auto parts = state->models().whisperModels().partialFiles();
    ASSERT_EQ(parts.size(), 2u);
    // The premise of the test: were this partial file under the data folder, it would be counted
    // with that folder, and the total below would hold it twice.
    ASSERT_FALSE(parts[0].string().starts_with(data.string()));
    fill(parts[0], 3'000'000);
    fill(home.path() / "elsewhere.bin", 2'000'000);
    // Following the link would add 2'000'000 bytes to the models and to the total.
    fs::create_symlink(home.path() / "elsewhere.bin", parts[1]);
    const std::int64_t part = AppData::size({parts[0]});
    const std::int64_t total =
        AppData::size({data, home.path() / ".local/state/Tolvex", home.path() / ".cache/com.tolvex.app"}) + part;
    page<SAbout>(state->ui(), state->settings(), state->updates(), state->models(), state->services(), state->links(),
                 state->account());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            main->drain();
            QApplication::processEvents();
            return !dataDescription().empty();
        },
        30'000));
    EXPECT_EQ(shownSize(), si(total));
    EXPECT_EQ(dataDescription(),
              text("s.ab.dataParts",
                   {{"models", si(AppData::size({data / "models"}) + part)}, {"sessions", si(0)}, {"history", si(0)}}));
}

TEST(DataCardPlaces, APartialFileIsOutsideThePlacesUnlessUnderOneOfThemLinksResolved) {
    TempDir dir;
    fs::create_directories(dir / "data/models");
    fs::create_directories(dir / "elsewhere");
    fs::create_symlink(dir / "data/models", dir / "linked");
    const std::vector<fs::path> places{dir / "data", dir / "state"};
    // a.part lies in a place, and linked/c.part leads there through the link, so both drop out.
    // database/d.part stays: it shares the letters "data" but not the folder, so comparing the
    // paths as plain text would go wrong. The last one begins with data yet climbs out by "..", so
    // it stays, spelled as given. None of these files exists, so resolving has to cope with a
    // missing end.
    const std::vector<fs::path> files{dir / "data/models/a.part", dir / "elsewhere/b.part", dir / "linked/c.part",
                                      dir / "database/d.part", dir / "data/../elsewhere/e.part"};
    EXPECT_EQ(
        DataCard::outside(files, places),
        (std::vector<fs::path>{dir / "elsewhere/b.part", dir / "database/d.part", dir / "data/../elsewhere/e.part"}));
}

TEST_F(SAboutIntegrationTest, ShowFolderAsksTheFileManagerElseOpensTheFolder) {
    const SecretServiceFixture session(SecretServiceFixture::Start::busOnly);
    startLive();
    page<SAbout>(state->ui(), state->settings(), state->updates(), state->models(), state->services(), state->links(),
                 state->account());
    const std::string folder =
        QUrl::fromLocalFile(QString::fromStdString((home.path() / ".local/share/Tolvex").string()))
            .toString()
            .toStdString();
    // No file manager on the bus: the folder opens in the desktop's handler.
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected());
    button("about.showFolder")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !calls.opened.empty(); }, 30'000));
    EXPECT_EQ(calls.opened, std::vector<std::string>{folder});

    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "about-file-manager");
    RecordingFileManager manager;
    ASSERT_TRUE(bus.registerVirtualObject("/org/freedesktop/FileManager1", &manager));
    // The name comes last: whoever finds the service must find the object already there.
    ASSERT_TRUE(bus.registerService("org.freedesktop.FileManager1"));
    calls.opened.clear();
    button("about.showFolder")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !manager.shown().empty(); }, 30'000));
    EXPECT_EQ(manager.shown(), std::vector<std::string>{folder});
    // Serves what is still queued, so that a folder opened on top of the file manager's answer
    // would be seen.
    QTest::qWait(0);
    EXPECT_TRUE(calls.opened.empty());
    // The manager is a local object, so it has to be off the bus before it is destroyed.
    bus.unregisterService("org.freedesktop.FileManager1");
    bus.unregisterObject("/org/freedesktop/FileManager1");
    QDBusConnection::disconnectFromBus("about-file-manager");
}

}  // namespace
}  // namespace tolvex::test
