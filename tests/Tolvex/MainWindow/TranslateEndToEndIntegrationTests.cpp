// The translate page in the app as it starts: the real shell's start-up over a test environment, the real main
// window offscreen, and the Tolvex cloud's chat models at a stand-in server on 127.0.0.1 as the main provider.
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "Dictation/DictationService.hpp"
#include "Kit/A/AContainers.hpp"
#include "Kit/A/ADropdown.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "Kit/Text/KitText.hpp"
#include "Kit/Text/LanguageNames.hpp"
#include "MainWindow/LanguageBar.hpp"
#include "MainWindow/MainView.hpp"
#include "MainWindow/ResultPane.hpp"
#include "MainWindow/SettingsPage.hpp"
#include "MainWindow/SourcePane.hpp"
#include "MainWindow/TranslateDesk.hpp"
#include "MainWindow/TranslatePage.hpp"
#include "MainWindowAppFixture.hpp"
#include "PageKit/DictationWatch.hpp"
#include "PageKit/JobStopButton.hpp"
#include "PageKit/TextCardTools.hpp"
#include "SettingsSection/SToggle.hpp"
#include "SettingsSection/STranslate.hpp"
#include "Tolvex/InterpreterPage/PopupEntries.hpp"
#include "support/ProcessWatch.hpp"

namespace tolvex::test {
namespace {

using namespace std::chrono_literals;

class TranslateEndToEnd : public MainWindowAppFixture {
protected:
    // Opens the main window, as the tray's entry does, on the translate page.
    TranslatePage& open() {
        openOn(WorkspacePage::translate);
        EXPECT_TRUE(page());
        return *page();
    }
    TranslatePage* page() const { return view() ? qobject_cast<TranslatePage*>(view()->content()) : nullptr; }
    void type(const QString& text) {
        QTextEdit* editor = page()->sourcePane()->editor();
        QApplication::setActiveWindow(mainWindow->window());
        editor->setFocus();
        editor->setPlainText(text);
        QTextCursor end = editor->textCursor();
        end.movePosition(QTextCursor::End);
        editor->setTextCursor(end);
        settle();
    }
    void translateWithTheKeys() {
        QTest::keyClick(page()->sourcePane()->editor(), Qt::Key_Return, Qt::ControlModifier);
    }
    bool running() const { return view()->translateDesk().session().isRunning(); }
    std::string shownResult() const {
        return page()->resultPane()->resultText()->document().toPlainText().toStdString();
    }
    std::string workingText() const {
        auto* line = page()->resultPane()->workingLine();
        auto* text = line ? line->findChild<KitLabel*>() : nullptr;
        return text && line->isVisible() ? text->text() : "<hidden>";
    }
    // Translates "Good evening" once, so that what the first request sets up for good is there before a test
    // counts the threads that a request leaves behind.
    void translatedOnce() {
        open();
        type("Good evening");
        chat.enqueue({FakeChatServer::Answer::text({"Guten Abend"})});
        translateWithTheKeys();
        ASSERT_TRUE(until([&] { return !running() && shownResult() == "Guten Abend"; }));
    }
    // Translates the text on the page and gives what the request named as the languages: the user message up to
    // the text it carries.
    std::string translatedAsking(const std::string& text) {
        type(QString::fromStdString(text));
        const std::size_t before = chats();
        chat.enqueue({FakeChatServer::Answer::text({"Übersetzt"})});
        translateWithTheKeys();
        if (!until([&] { return chats() == before + 1 && !running(); })) return "<no request>";
        const std::string asked = chat.userTexts().back();
        return asked.substr(0, asked.find(":\n\n"));
    }
    // The translation section of the settings, as its sidebar entry opens it.
    STranslate* translateSettings() {
        app().workspace().openSettings(SettingsSection::translate, std::nullopt);
        settle();
        auto* settings = view() ? qobject_cast<SettingsPage*>(view()->content()) : nullptr;
        auto* section = settings ? settings->findChild<STranslate*>() : nullptr;
        return section && section->isVisible() ? section : nullptr;
    }
    // The section's switch "Detect the source language", flipped as a click does.
    void flipDetection(STranslate& section) {
        for (auto* toggle : section.findChildren<SToggle*>())
            if (toggle->isVisible() &&
                toggle->toggleSwitch()->accessibleName().toStdString() == app().ui().t()("s.tr.auto")) {
                QTest::mouseClick(toggle->toggleSwitch(), Qt::LeftButton, {}, toggle->toggleSwitch()->rect().center());
                settle();
                return;
            }
        ADD_FAILURE() << "no detection switch";
    }
    // The section's choice of the language translated from; none while it is not offered.
    ADropdownBase* sourceChoice(STranslate& section) {
        settle();
        for (auto* dropdown : section.findChildren<ADropdownBase*>())
            if (dropdown->isVisible() &&
                dropdown->accessibleName().toStdString().starts_with(app().ui().t()("s.tr.from")))
                return dropdown;
        return nullptr;
    }
    std::string named(const std::string& code) { return LanguageNames::inInterface(code, app().ui()); }

    // Stops the running job and checks that the page is ready at once with its text, and that the job's threads end.
    void stopAndCheckReady(const std::set<std::string>& threadsBefore) {
        JobStopButton* stop = page()->sourcePane()->stopButton();
        ASSERT_TRUE(stop->isVisible());
        stop->click();
        settle();
        EXPECT_FALSE(running());
        EXPECT_FALSE(stop->isVisible());
        EXPECT_TRUE(page()->sourcePane()->translateButton()->isEnabled());
        EXPECT_FALSE(page()->resultPane()->workingLine()->isVisible());
        EXPECT_FALSE(page()->resultPane()->errorBox());
        EXPECT_EQ(page()->sourcePane()->editor()->toPlainText(), "Good evening");
        EXPECT_TRUE(until([&] { return std::ranges::includes(threadsBefore, ownThreads()); }))
            << "a thread of the stopped job still runs";
    }
};

TEST_F(TranslateEndToEnd, ARussianTextTranslatesWithTheKeysAndEntersTheHistory) {
    chat.enqueue({FakeChatServer::Answer::text({"Guten Morgen, wie geht es dir?"})});
    open();
    type(QString::fromUtf8("Доброе утро, как дела?"));
    translateWithTheKeys();
    ASSERT_TRUE(until([&] { return chats() == 1 && !running(); }));
    EXPECT_EQ(shownResult(), "Guten Morgen, wie geht es dir?");
    EXPECT_EQ(page()->sourcePane()->editor()->toPlainText(), QString::fromUtf8("Доброе утро, как дела?"));
    EXPECT_TRUE(page()->resultPane()->doneIn()->isVisible());
    const auto entries = history();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].kind, HistoryEntry::Kind::translation);
    EXPECT_EQ(entries[0].source, "Доброе утро, как дела?");
    EXPECT_EQ(entries[0].result, "Guten Morgen, wie geht es dir?");
    EXPECT_EQ(entries[0].place, "main");
    EXPECT_EQ(entries[0].sourceLang, "auto");
    EXPECT_EQ(entries[0].targetLang, "de");
    const auto recent = app().settings().store()["recentTargets"];
    ASSERT_TRUE(recent && recent->is_array() && !recent->empty());
    EXPECT_EQ((*recent)[0], "de");
    // The request carried the text and the target.
    const std::string asked = chat.chatBodies()[0].dump();
    EXPECT_NE(asked.find("Доброе утро, как дела?"), std::string::npos);
}

// Detection asks the model to find the language; a language fixed in the settings is named in every request, and
// the page's source chip shows it.
TEST_F(TranslateEndToEnd, TheSourceLanguageChosenInTheSettingsIsTheOneThePageSends) {
    open();
    const std::string text = "Bonsoir, comment allez-vous ce soir ?";
    EXPECT_EQ(translatedAsking(text), "Translate the following text into German");

    STranslate* section = translateSettings();
    ASSERT_TRUE(section);
    EXPECT_FALSE(sourceChoice(*section)) << "a choice while the language is detected";
    flipDetection(*section);
    ADropdownBase* choice = sourceChoice(*section);
    ASSERT_TRUE(choice) << "no choice of the source language once detection is off";
    ASSERT_TRUE(pickInPopup(*choice, named("fr")));
    EXPECT_EQ(config()["sourceLanguage"], "fr");

    open();
    EXPECT_EQ(view()->translateDesk().sourceLang(), "fr");
    EXPECT_EQ(page()->languageBar()->sourceLabel(), named("fr"));
    EXPECT_EQ(translatedAsking(text), "Translate the following text from French into German");

    // Detection on again: the page detects and the request names no source.
    section = translateSettings();
    ASSERT_TRUE(section);
    flipDetection(*section);
    EXPECT_EQ(config()["sourceLanguage"], "auto");
    open();
    EXPECT_EQ(view()->translateDesk().sourceLang(), "auto");
    EXPECT_EQ(translatedAsking(text + " Merci."), "Translate the following text into German");
}

// A language fixed before the app starts is the page's source from the first translation on.
TEST_F(TranslateEndToEnd, ASourceLanguageStoredBeforeTheStartIsSentFromTheFirstTranslation) {
    writeConfig(
        {{"historyEnabled", true}, {"apiProvider", "cloud"}, {"targetLanguage", "de"}, {"sourceLanguage", "es"}});
    open();
    EXPECT_EQ(page()->languageBar()->sourceLabel(), named("es"));
    EXPECT_EQ(translatedAsking("Buenas noches"), "Translate the following text from Spanish into German");
}

TEST_F(TranslateEndToEnd, ALongTextShowsItsPartsWhileTheServerHoldsOne) {
    std::atomic<int> asked = 0;
    chat.respond([&](const nlohmann::json&) {
        if (++asked == 2) gate->wait();
        return FakeChatServer::Answer::text({"Teil übersetzt."});
    });
    open();
    // Three parts of fewer than 10,000 characters each.
    std::string text;
    for (int n = 0; text.size() < 36000; ++n) text += "Это предложение номер " + std::to_string(n) + ". ";
    type(QString::fromStdString(text));
    translateWithTheKeys();
    // The server holds the second part as soon as it is asked; the page learns of that part a moment later.
    ASSERT_TRUE(until([&] {
        return asked == 2 && page()->resultPane()->progressStrip()->isVisible() &&
               page()->resultPane()->chunkLabel()->text() == "Part 2 of 3";
    }));
    EXPECT_EQ(page()->resultPane()->percentLabel()->text(), "33%");
    EXPECT_TRUE(page()->resultPane()->workingLine()->isVisible());
    gate->open();
    ASSERT_TRUE(until([&] { return !running(); }));
    EXPECT_FALSE(page()->resultPane()->progressStrip()->isVisible());
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(history().size(), 1u);
}

TEST_F(TranslateEndToEnd, AServerFailureShowsItsMessageAndAddsNoEntry) {
    // Every attempt fails: the client tries three times, 1.5 s and 4 s apart on the real clock.
    chat.respond([](const nlohmann::json&) { return FakeChatServer::Answer::failure(500, "The model is asleep"); });
    open();
    type("Good morning");
    translateWithTheKeys();
    ASSERT_TRUE(until([&] { return !running() && page()->resultPane()->errorBox(); }));
    AStrip* box = page()->resultPane()->errorBox();
    ASSERT_TRUE(box->isVisible());
    auto* title = box->findChild<KitLabel*>();
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), app().ui().t()("main.failed"));
    auto* message = box->findChild<KitText*>("main.errorMessage");
    ASSERT_TRUE(message);
    EXPECT_NE(message->document().toPlainText().toStdString().find("The model is asleep"), std::string::npos)
        << message->document().toPlainText().toStdString();
    EXPECT_TRUE(history().empty());
}

TEST_F(TranslateEndToEnd, ClearingDuringAHeldRequestLeavesNothingBehind) {
    std::atomic<int> asked = 0;
    chat.respond([&](const nlohmann::json&) {
        if (++asked == 1) gate->wait();
        return FakeChatServer::Answer::text({"Spät"});
    });
    // Clear: the page is blank at once and stays so when the answer comes.
    open();
    type("Good evening");
    translateWithTheKeys();
    ASSERT_TRUE(until([&] { return asked == 1; }));
    page()->sourcePane()->tools()->clearButton()->click();
    settle();
    EXPECT_TRUE(page()->resultPane()->emptyState()->isVisible());
    gate->open();
    ASSERT_TRUE(until([&] { return chat.requests().size() >= 1; }));
    for (int i = 0; i < 50; ++i) settle();
    EXPECT_EQ(view()->translateDesk().session().result(), "");
    EXPECT_TRUE(page()->resultPane()->emptyState()->isVisible());
    EXPECT_TRUE(history().empty());
}

TEST_F(TranslateEndToEnd, StopEndsARequestTheProviderNeverAnswersAndTheNextOneRuns) {
    translatedOnce();
    const auto threadsBefore = ownThreads();
    EXPECT_FALSE(page()->sourcePane()->stopButton()->isVisible()) << "no Stop while nothing runs";
    chat.enqueue({FakeChatServer::Answer::never(), FakeChatServer::Answer::text({"Guten Abend!"})});
    translateWithTheKeys();
    ASSERT_TRUE(until([&] { return chats() == 2; }));
    ASSERT_TRUE(running());
    stopAndCheckReady(threadsBefore);
    EXPECT_EQ(history().size(), 1u);

    translateWithTheKeys();
    ASSERT_TRUE(until([&] { return !running() && chats() == 3; }));
    EXPECT_EQ(shownResult(), "Guten Abend!");
}

TEST_F(TranslateEndToEnd, ABusyProviderIsWaitedForAsItAsksWhileThePageSaysSo) {
    translatedOnce();
    chat.enqueue({FakeChatServer::Answer::busy("2"), FakeChatServer::Answer::text({"Guten Abend!"})});
    translateWithTheKeys();
    ASSERT_TRUE(until([&] { return workingText() == "The provider is busy. Trying again in 2 s\u2026"; }))
        << workingText();
    ASSERT_TRUE(until([&] { return !running(); }));
    EXPECT_EQ(shownResult(), "Guten Abend!");
    EXPECT_EQ(chats(), 3u);

    // A longer wait ends with Stop, and nothing more is asked.
    const auto threadsBefore = ownThreads();
    chat.enqueue({FakeChatServer::Answer::busy("25")});
    translateWithTheKeys();
    ASSERT_TRUE(until([&] { return workingText() == "The provider is busy. Trying again in 25 s\u2026"; }))
        << workingText();
    stopAndCheckReady(threadsBefore);
    EXPECT_EQ(chats(), 4u);
}

TEST_F(TranslateEndToEnd, AWindowClosedDuringARequestTranslatesAgainWhenReopened) {
    std::atomic<int> asked = 0;
    chat.respond([&](const nlohmann::json&) {
        if (++asked == 1) gate->wait();
        return FakeChatServer::Answer::text({"Guten Abend"});
    });
    open();
    type("Good evening");
    translateWithTheKeys();
    ASSERT_TRUE(until([&] { return asked == 1; }));
    mainWindow->window()->close();
    settle();
    EXPECT_FALSE(mainWindow->window());
    gate->open();
    for (int i = 0; i < 50; ++i) settle();
    EXPECT_TRUE(history().empty());

    // Reopened: the source is back and, its translation missing, translated again.
    open();
    EXPECT_EQ(page()->sourcePane()->editor()->toPlainText(), "Good evening");
    ASSERT_TRUE(until([&] { return asked == 2 && !running(); }));
    EXPECT_EQ(shownResult(), "Guten Abend");
    EXPECT_EQ(history().size(), 1u);

    // Closed after it finished: both come back, and nothing is asked.
    mainWindow->window()->close();
    settle();
    open();
    for (int i = 0; i < 20; ++i) settle();
    EXPECT_EQ(page()->sourcePane()->editor()->toPlainText(), "Good evening");
    EXPECT_EQ(shownResult(), "Guten Abend");
    EXPECT_EQ(asked, 2);
}

TEST_F(TranslateEndToEnd, TheMicButtonPutsTheDictatedWordAtTheCaret) {
    realDictation = true;
    recognizer->script({ScriptedRecognizer::Answer("world")});
    TranslatePage& shown = open();
    app().settings().store().save({{"dictationEnabled", true},
                                   {"dictationAsrProvider", "local"},
                                   {"dictationLanguage", "en"},
                                   {"dictationLivePreview", false}});
    // A recognition model of a few bytes and the voice-activity model at its catalogue size, as the dictation
    // tests make them: enough for dictation to count as set up.
    const WhisperModelManager& models = app().models().whisperModels();
    std::filesystem::create_directories(models.dir());
    std::ofstream(models.dir() / models.model().name, std::ios::binary) << std::string(16, '\0');
    std::ofstream(models.dir() / models.vad().name, std::ios::binary)
        << std::string(static_cast<std::size_t>(std::max<std::int64_t>(models.vad().size, 16)), '\0');
    DictationService& dictation = *app().links().dictation();
    ASSERT_TRUE(dictation.isAvailable());

    type("Hello");
    QTextEdit& editor = *shown.sourcePane()->editor();
    QTextCursor start = editor.textCursor();
    start.setPosition(0);
    editor.setTextCursor(start);
    MicButton* mic = shown.sourcePane()->micButton();
    ASSERT_TRUE(mic);
    mic->click();
    ASSERT_TRUE(
        until([&] { return dictation.phase() == DictationService::Phase::recording && !dictation.starting(); }));
    EXPECT_TRUE(mic->buttonStyle().on);
    EXPECT_EQ(mic->iconName(), "stop");
    std::vector<float> tone(16000);
    for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = (i % 16 < 8 ? 0.5f : -0.5f);
    recorder->appendSamples(tone);
    // Offscreen, every window shown is made active, the dictation pill too; on a desktop the pill never takes the
    // focus (its own desktop tests), so the main window keeps it.
    QApplication::setActiveWindow(mainWindow->window());
    ASSERT_EQ(QApplication::focusWidget(), &editor);
    mic->click();
    ASSERT_TRUE(until(
        [&] { return dictation.phase() == DictationService::Phase::idle && app().records().dictated().id == 1; }));
    settle();
    // The service writes the sentence as a sentence begins.
    EXPECT_EQ(editor.toPlainText(), "World Hello");
    EXPECT_EQ(editor.textCursor().position(), 5);
    EXPECT_EQ(mic->iconName(), "mic");
}

}  // namespace
}  // namespace tolvex::test
