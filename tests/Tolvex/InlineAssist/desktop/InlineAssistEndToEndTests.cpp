// The inline assistant end to end: the real service in this process with the real fieldwatch as its child, a user at
// the keyboard of the test application on the run's desktop, and the assist model a chat service on 127.0.0.1. What
// the user sees is read from the assistant's own windows, what the field holds from the application's reports.
#include <QAbstractButton>
#include <QApplication>
#include <QWidget>
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "App/HelperBinaries.hpp"
#include "Cloud/CloudAccess.hpp"
#include "Concurrency/MainQueue.hpp"
#include "InlineAssist/InlineAssistService.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "Net/HTTP.hpp"
#include "OtherApps/TextSystem.hpp"
#include "Platform/ProcessTable.hpp"
#include "State/QtMainQueue.hpp"
#include "TextEngine/AssistEngine.hpp"
#include "Tolvex/OtherApps/desktop/DesktopTests.hpp"
#include "Tolvex/State/AppStateFixture.hpp"
#include "support/DesktopUser.hpp"
#include "support/FakeChatServer.hpp"
#include "support/ProcessWatch.hpp"
#include "support/TestPaths.hpp"
#include "support/TextApp.hpp"
#include "support/qt/XView.hpp"

// Last: Xlib's macros (Status, Bool) would break the headers above.
#include <X11/keysym.h>

namespace tolvex::test {

namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using Answer = FakeChatServer::Answer;

// The user's text inside a request's "<text>…</text>".
std::string textOf(const json& body) {
    const std::string user = body["messages"].back()["content"];
    const auto begin = user.find("<text>");
    const auto end = user.find("</text>");
    if (begin == std::string::npos || end == std::string::npos) return {};
    return user.substr(begin + 6, end - begin - 6);
}

bool asksCompletion(const json& body) {
    const std::string system = body["messages"].front()["content"];
    return system.starts_with(AssistEngine::completionPrompt);
}

// A visible window of ours holding a widget of that anchor; that widget.
template <class Widget>
Widget* shown(const char* anchor) {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible()) continue;
        if (auto* part = window->findChild<Widget*>(anchor)) return part;
    }
    return nullptr;
}

// The service over an app state on temporary files, with automatic completion and grammar checks on and the cloud
// model answering from two tables; the test application and the user come with `open`.
class InlineAssistEndToEnd : public AppStateFixture {
protected:
    InlineAssistEndToEnd() {
        MainQueue::install(std::make_shared<QtMainQueue>());
        HelperBinaries::directory = helperDir();
        switches({{"TOLVEX_DEBUG", "1"}});  // fieldwatch logs its errors and when its key watch is on
        state = make();
        state->settings().save({{"enableNextWordPrediction", true}, {"enableGrammarFix", true}});
        CloudAccess::set(chat.rootUrl(), "pass");
        chat.respond([this](const json& body) {
            const std::string text = textOf(body);
            if (asksCompletion(body)) {
                const auto found = completions.find(text);
                return Answer::text({found == completions.end() ? "" : found->second});
            }
            const auto found = corrections.find(text);
            return Answer::text({found == corrections.end() ? text : found->second});
        });
        service = std::make_unique<InlineAssistService>(*state);
    }
    ~InlineAssistEndToEnd() override {
        service.reset();
        app.reset();
        CloudAccess::set("", std::nullopt);
        HTTP::shared().renewSession();  // closes the kept-alive connections, so the stand-in stops at once
    }

    // The test application with `field` focused, readable over the accessibility bus, the user's keyboard on it and
    // the assistant running.
    void open(const std::string& field) {
        app = std::make_unique<TextApp>(desktop(), std::vector<std::string>{"--field", field});
        ASSERT_TRUE(waitFor([&] { return TextSystem::readFieldMark(app->pid()).has_value(); })) << app->log();
        user.focus(app->window());
        const int watching = keyWatchesOn();
        service->start();
        ASSERT_TRUE(service->isRunning());
        ASSERT_TRUE(servedUntil([&] { return keyWatchesOn() > watching; }));
    }

    // How many times a fieldwatch turned its key watch on in this run; keys typed before that are not seen.
    int keyWatchesOn() const {
        const std::string log = readFile(desktop().stateHome() / "Tolvex" / "debug.log");
        int count = 0;
        for (auto at = log.find(keyWatchOn); at != std::string::npos; at = log.find(keyWatchOn, at + 1)) ++count;
        return count;
    }
    static constexpr std::string_view keyWatchOn = "[fieldwatch] event tap on";

    // The ghost's text while its window shows.
    std::optional<std::string> ghostText() const {
        const auto* label = shown<KitLabel>("ghost.text");
        return label ? std::optional(label->text()) : std::nullopt;
    }
    static QWidget* cardTitle() { return shown<QWidget>("card.title"); }
    bool anythingShown() const { return ghostText() || cardTitle() || shown<QWidget>("proofread.pill"); }

    // A person's pause between seeing a window and pressing Tab or Escape for it: fieldwatch takes those keys only
    // once the service has told it what shows, a few milliseconds after the window is up.
    static void react() { serveFor(150ms); }

    // Types a sentence and waits for its card.
    void typeUntilCard(const std::string& sentence) {
        user.type(sentence);
        ASSERT_TRUE(servedUntil([&] { return cardTitle() != nullptr; })) << requestsLog() << app->log();
    }

    // How many proofreading requests carried `text`.
    int proofreadsOf(const std::string& text) const {
        int count = 0;
        for (const auto& body : chat.chatBodies()) count += !asksCompletion(body) && textOf(body) == text;
        return count;
    }

    // fieldwatch as our child; 0 when none runs.
    static pid_t fieldwatchPid() {
        for (const std::string& child : runningChildren()) {
            const pid_t pid = std::stoi(child);
            if (platform::ProcessTable::commandName(pid) == "fieldwatch" && !processGone(pid)) return pid;
        }
        return 0;
    }

    // The field's text as the application last reported it.
    std::string fieldText(const std::string& name) const {
        const auto field = app->field(name);
        return field ? field->text : "";
    }
    // Waits until the application reports this text in the field, serving our event loop meanwhile.
    bool fieldReads(const std::string& name, const std::string& text) const {
        return servedUntil([&] { return fieldText(name) == text; });
    }

    std::string requestsLog() const {
        std::string log = "requests:\n";
        for (const auto& body : chat.chatBodies())
            log += (asksCompletion(body) ? "complete " : "proofread ") + textOf(body) + "\n";
        return log;
    }

    std::map<std::string, std::string> completions{{"Thanks for your ", "help"}};
    std::map<std::string, std::string> corrections{{"she have two apple", "she has two apples"}};
    FakeChatServer chat{"/model/v1"};
    std::unique_ptr<CountingState> state;
    std::unique_ptr<InlineAssistService> service;
    std::unique_ptr<TextApp> app;
    DesktopUser user;
    XView display;
};

TEST_F(InlineAssistEndToEnd, TheCompletionShowsOnTheCaretsLineAndTabTypesIt) {
    open("line");
    user.type("Thanks for your ");
    ASSERT_TRUE(servedUntil([&] { return ghostText() == "help"; })) << requestsLog() << app->log();

    // The line edit is the application's top row; the multi-line field fills the window's middle below it.
    const QWidget* ghost = shown<KitLabel>("ghost.text")->window();
    const QPoint window = display.origin(app->window());
    // Where the X server has the ghost: Qt's own idea of it can lag behind the window manager's placing.
    QRect at;
    const auto onTheTypedLine = [&] {
        at = QRect(display.origin(ghost->winId()), ghost->size());
        return at.center().y() > window.y() && at.center().y() < window.y() + 50 && at.left() > window.x() + 20;
    };
    EXPECT_TRUE(servedUntil(onTheTypedLine))
        << "ghost at " << at.x() << "," << at.y() << " window " << window.x() << "," << window.y();

    react();
    user.tap(XK_Tab);
    EXPECT_TRUE(fieldReads("line", "Thanks for your help ")) << app->log();
    // A Tab that reached the application would have moved its focus on to the empty multi-line field.
    const TextSystem::FieldMark typed{21, 21, 0};
    EXPECT_TRUE(servedUntil([&] { return TextSystem::readFieldMark(app->pid()) == typed; }));
    EXPECT_EQ(fieldText("text"), "");
}

TEST_F(InlineAssistEndToEnd, TheCardOffersBothCorrectionsAndItsApplyButtonCorrectsTheField) {
    open("line");
    typeUntilCard("she have two apple ");
    EXPECT_EQ(static_cast<KitLabel*>(cardTitle())->text(), "Corrections: 2");

    auto* apply = shown<QAbstractButton>("card.apply");
    ASSERT_NE(apply, nullptr);
    serveFor(300ms);  // the window manager has mapped the card
    display.click(apply->mapToGlobal(apply->rect().center()));
    EXPECT_TRUE(fieldReads("line", "she has two apples ")) << app->log();
    EXPECT_TRUE(servedUntil([&] { return cardTitle() == nullptr; }));
    EXPECT_EQ(fieldText("text"), "");
}

TEST_F(InlineAssistEndToEnd, EscapeDismissesTheCardAndItsFragmentIsNotAskedAgain) {
    open("line");
    typeUntilCard("she have two apple ");
    const int asked = proofreadsOf("she have two apple");

    react();
    user.tap(XK_Escape);
    ASSERT_TRUE(servedUntil([&] { return cardTitle() == nullptr; }));
    EXPECT_EQ(fieldText("line"), "she have two apple ");

    // The same fragment again, after a change and its undoing.
    user.type("x");
    ASSERT_TRUE(fieldReads("line", "she have two apple x")) << app->log();
    user.tap(XK_BackSpace);
    ASSERT_TRUE(fieldReads("line", "she have two apple ")) << app->log();
    serveFor(1500ms);
    EXPECT_EQ(cardTitle(), nullptr);
    EXPECT_EQ(proofreadsOf("she have two apple"), asked) << requestsLog();
}

TEST_F(InlineAssistEndToEnd, NothingOfAPasswordFieldReachesTheModelOrTheScreen) {
    open("password");
    user.type("she have two apple ");
    ASSERT_TRUE(fieldReads("password", "she have two apple ")) << app->log();
    serveFor(1500ms);
    EXPECT_TRUE(chat.requests().empty()) << requestsLog();
    EXPECT_FALSE(anythingShown());
}

TEST_F(InlineAssistEndToEnd, AClickIntoAnotherFieldHidesTheCardAndChangesNeitherField) {
    open("line");
    typeUntilCard("she have two apple ");

    display.click(display.origin(app->window()) + QPoint(200, 150));
    EXPECT_TRUE(servedUntil([&] { return cardTitle() == nullptr; })) << app->log();
    serveFor(500ms);
    EXPECT_EQ(fieldText("line"), "she have two apple ");
    EXPECT_EQ(fieldText("text"), "");
}

TEST_F(InlineAssistEndToEnd, AKilledHelperIsReplacedAfterItsPauseAndTheNewOneServes) {
    open("line");
    const pid_t first = fieldwatchPid();
    ASSERT_NE(first, 0);
    const int watching = keyWatchesOn();

    ASSERT_EQ(kill(first, SIGKILL), 0);
    ASSERT_TRUE(servedUntil([&] { return !service->isRunning(); }));
    const auto ended = std::chrono::steady_clock::now();
    ASSERT_TRUE(servedUntil([&] { return service->isRunning(); }));
    EXPECT_GE(std::chrono::steady_clock::now() - ended, 1400ms);
    const pid_t second = fieldwatchPid();
    EXPECT_NE(second, 0);
    EXPECT_NE(second, first);
    ASSERT_TRUE(servedUntil([&] { return keyWatchesOn() > watching; }));

    user.type("Thanks for your ");
    EXPECT_TRUE(servedUntil([&] { return ghostText() == "help"; })) << requestsLog() << app->log();
}

}  // namespace

}  // namespace tolvex::test
