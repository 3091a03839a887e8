// The models section in the app as it starts: the real shell's start-up over a test environment, the real main
// window offscreen, the Tolvex cloud's chat models at a stand-in server and the default language model's file in
// place, run by a stand-in llama-server (the forwarder in front of a scripted server inside the test).
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "App/HelperBinaries.hpp"
#include "Kit/A/ASeg.hpp"
#include "Kit/Popups/AMenu.hpp"
#include "Kit/Text/KitText.hpp"
#include "MainWindow/MainView.hpp"
#include "MainWindow/ResultPane.hpp"
#include "MainWindow/SettingsPage.hpp"
#include "MainWindow/SourcePane.hpp"
#include "MainWindow/TranslateDesk.hpp"
#include "MainWindow/TranslatePage.hpp"
#include "MainWindowAppFixture.hpp"
#include "ModelFiles/LocalLlmModelManager.hpp"
#include "TextEngine/Translation/Translator.hpp"
#include "Tolvex/InterpreterPage/PopupEntries.hpp"
#include "support/AlertDriver.hpp"
#include "support/FakeLlamaServer.hpp"
#include "support/ProcessWatch.hpp"

namespace tolvex::test {
namespace {

namespace fs = std::filesystem;

const std::string chatCompletionsPath = "/v1/chat/completions";

class ModelsSectionEndToEnd : public MainWindowAppFixture {
protected:
    ModelsSectionEndToEnd() {
        fs::create_directories(helpers);
        const auto root = llama.chat().rootUrl();
        writeForwardingProgram(helpers / "llama-server", std::stoi(root.substr(root.rfind(':') + 1)));
        HelperBinaries::directory = helpers;
        llama.chat().respond([](const nlohmann::json&) { return FakeChatServer::Answer::text({"Lokal übersetzt"}); });
        chat.respond([](const nlohmann::json&) { return FakeChatServer::Answer::text({"In der Wolke übersetzt"}); });
    }
    ~ModelsSectionEndToEnd() override {
        shell.reset();  // ends the stand-in llama-server before its backend goes
        HelperBinaries::directory.reset();
    }

    // The default language model's file at its listed size, as a finished download leaves it.
    fs::path placeModel() {
        const LocalLlmModelManager& models = app().models().localModels();
        const auto file = models.path(std::nullopt);
        fs::create_directories(file.parent_path());
        std::ofstream{file};
        fs::resize_file(file, static_cast<std::uintmax_t>(models.catalog().model(std::nullopt).files.front().bytes));
        // The status the manager gives after a download of its own.
        const auto id = models.catalog().model(std::nullopt).id;
        auto statuses = app().models().localStatus();
        statuses[id] = models.status(id);
        app().models().localStatus.set(std::move(statuses));
        settle();
        return file;
    }

    void openModels() {
        app().workspace().openSettings(SettingsSection::models, std::nullopt);
        app().links().mainWindowOpener();
        settle();
        ASSERT_TRUE(until([&] { return settingsPage() && settingsPage()->section() == SettingsSection::models; }));
    }
    SettingsPage* settingsPage() const { return view() ? qobject_cast<SettingsPage*>(view()->content()) : nullptr; }
    TranslatePage* translatePage() const { return view() ? qobject_cast<TranslatePage*>(view()->content()) : nullptr; }

    void pickTranslation(bool cloud) {
        ASegBase* control = nullptr;
        for (auto* found : settingsPage()->findChildren<ASegBase*>())
            if (found->isVisible() && found->accessibleName() == "Translate") control = found;
        ASSERT_TRUE(control);
        auto* segment = control->findChild<ASegment*>(cloud ? "segment:Tolvex Cloud" : "segment:Tolvex Offline");
        ASSERT_TRUE(segment);
        QTest::mouseClick(segment, Qt::LeftButton, {}, segment->rect().center());
        settle();
    }

    // Translates a text on the translate page and waits for its result.
    std::string translate(const QString& text) {
        openOn(WorkspacePage::translate);
        if (!until([&] { return translatePage(); })) return "<no translate page>";
        QTextEdit* editor = translatePage()->sourcePane()->editor();
        editor->setFocus();
        editor->setPlainText(text);
        settle();
        QTest::keyClick(editor, Qt::Key_Return, Qt::ControlModifier);
        const auto shown = [&] {
            return translatePage()->resultPane()->resultText()->document().toPlainText().toStdString();
        };
        EXPECT_TRUE(until([&] { return !view()->translateDesk().session().isRunning() && !shown().empty(); }));
        return shown();
    }

    fs::path helpers = dir / "helpers";
    FakeLlamaServer llama;
};

TEST_F(ModelsSectionEndToEnd, TheNextTranslationRunsWhereTheSectionSendsIt) {
    launchApp();
    placeModel();
    openModels();
    pickTranslation(false);
    EXPECT_EQ(app().settings().store()["apiProvider"], "local");
    EXPECT_EQ(translate("Good evening"), "Lokal übersetzt");
    EXPECT_EQ(llama.bodies(chatCompletionsPath).size(), 1u);
    EXPECT_EQ(chats(), 0u);

    openModels();
    pickTranslation(true);
    EXPECT_EQ(translate("Good night"), "In der Wolke übersetzt");
    EXPECT_EQ(chats(), 1u);
    EXPECT_EQ(llama.bodies(chatCompletionsPath).size(), 1u);
}

TEST_F(ModelsSectionEndToEnd, DeletingTheLanguageModelEndsItsServerBeforeItsFileGoes) {
    writeConfig({{"historyEnabled", true}, {"apiProvider", "local"}, {"targetLanguage", "de"}});
    launchApp();
    const auto file = placeModel();
    EXPECT_EQ(translate("Good evening"), "Lokal übersetzt");
    ASSERT_TRUE(app().models().translator().localServer().isRunning());
    ASSERT_FALSE(runningChildren().empty());

    // Whether the file ever went while a process of ours still ran.
    std::atomic_bool watching = true, fileWentFirst = false;
    std::thread watcher([&] {
        while (watching) {
            if (!fs::exists(file) && !runningChildren().empty()) fileWentFirst = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    openModels();
    AMenu* more = settingsPage()->findChild<AMenu*>("more.translation");
    ASSERT_TRUE(more);
    whenAlertShown([](DialogPanel& panel) { panel.findChild<QAbstractButton*>("dialog.button.0")->click(); });
    ASSERT_TRUE(pickInPopup(*more, "Delete model"));
    EXPECT_TRUE(until([&] { return !fs::exists(file); }));
    watching = false;
    watcher.join();
    EXPECT_FALSE(fileWentFirst);
    EXPECT_TRUE(runningChildren().empty());
    // The row offers the download again.
    EXPECT_TRUE(until([&] { return !settingsPage()->findChild<AMenu*>("more.translation"); }));
}

}  // namespace
}  // namespace tolvex::test
