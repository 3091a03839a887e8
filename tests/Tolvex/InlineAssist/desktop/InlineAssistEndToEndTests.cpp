// The inline assistant end to end: the real service in this process with the real fieldwatch as its child, a user at
// the keyboard of the test application or of a GTK3 program on the run's desktop, and the assist model a chat service
// on 127.0.0.1. What the user sees is read from the assistant's own windows, what the field holds from the
// application's reports or over the accessibility bus.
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
#include "OtherApps/AccessibleText.hpp"
#include "OtherApps/TextSystem.hpp"
#include "Platform/ProcessTable.hpp"
#include "Platform/X11Desktop.hpp"
#include "State/QtMainQueue.hpp"
#include "TextEngine/Assist/AssistEngine.hpp"
#include "Tolvex/OtherApps/desktop/DesktopTests.hpp"
#include "Tolvex/State/AppStateFixture.hpp"
#include "support/ChildProcess.hpp"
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
    return system.starts_with(AssistCompletion::prompt);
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

// The kinds of field the flows that every field must support run against.
enum class AssistedField { qtLineEdit, gtkEntry, gtkTextView };

std::string targetName(const testing::TestParamInfo<AssistedField>& info) {
    switch (info.param) {
        case AssistedField::qtLineEdit:
            return "QtLineEdit";
        case AssistedField::gtkEntry:
            return "GtkEntry";
        case AssistedField::gtkTextView:
            return "GtkTextView";
    }
    return "?";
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
        state->settings().store().save({{"enableNextWordPrediction", true}, {"enableGrammarFix", true}});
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
        service = std::make_unique<InlineAssistService>(state->ui(), state->settings(), state->models());
    }
    ~InlineAssistEndToEnd() override {
        service.reset();
        app.reset();
        program.reset();
        CloudAccess::set("", std::nullopt);
        HTTP::shared().renewSession();  // closes the kept-alive connections, so the stand-in stops at once
    }

    // The test application with `field` focused, readable over the accessibility bus, the user's keyboard on it and
    // the assistant running.
    void open(const std::string& field) {
        app = std::make_unique<TextApp>(desktop(), std::vector<std::string>{"--field", field});
        ASSERT_TRUE(waitFor([&] { return AccessibleText::readFieldMark(app->pid()).has_value(); })) << app->log();
        watch(app->window());
    }
    // The field of `target`: the test application's line edit, the entry of `zenity --entry` or mousepad's text view.
    void open(AssistedField target) {
        if (target == AssistedField::qtLineEdit) return open("line");
        program = target == AssistedField::gtkEntry
                      ? std::make_unique<ChildProcess>("zenity", std::vector<std::string>{"--entry", "--text", "Name"})
                      : std::make_unique<ChildProcess>("mousepad", std::vector<std::string>{"--disable-server"});
        const pid_t pid = program->pid();
        platform::X11Desktop x11;
        ASSERT_TRUE(waitFor([&] { return x11.activate(pid) && x11.frontPid() == pid; }));
        ASSERT_TRUE(waitFor([&] { return AccessibleText::readFieldMark(pid).has_value(); }));
        const auto window = x11.frontWindow();
        ASSERT_TRUE(window);
        watch(*window);
    }
    pid_t targetPid() const { return app ? app->pid() : program->pid(); }
    // The user's keyboard on the window and the assistant running, its key watch on while automatic help is.
    void watch(unsigned long window) {
        user.focus(window);
        const int watching = keyWatchesOn();
        service->start();
        ASSERT_TRUE(service->isRunning());
        if (automatic) {
            ASSERT_TRUE(servedUntil([&] { return keyWatchesOn() > watching; }));
        }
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
    // The focused field's text, read over the accessibility bus.
    static std::string focusedText() {
        return AccessibleText::value(AccessibleText::liveFocusedElement()).value_or("");
    }
    bool focusedFieldReads(const std::string& text) const {
        return servedUntil([&] { return focusedText() == text; });
    }
    // Clicks the card's Accept button once the window manager has mapped the card (and the content of an earlier
    // show is gone).
    void accept() {
        serveFor(300ms);
        auto* apply = shown<QAbstractButton>("card.apply");
        ASSERT_NE(apply, nullptr);
        display.click(apply->mapToGlobal(apply->rect().center()));
    }
    // Only the hotkeys ask: the automatic completion and check are off.
    void onDemandOnly() {
        state->settings().store().save({{"enableNextWordPrediction", false}, {"enableGrammarFix", false}});
        automatic = false;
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
    std::unique_ptr<ChildProcess> program;  // a GTK3 target
    bool automatic = true;
    DesktopUser user;
    XView display;
};

// The flows every kind of field gets, each fix read back over the accessibility bus.
class InlineAssistOnEachField : public InlineAssistEndToEnd, public testing::WithParamInterface<AssistedField> {};

TEST_P(InlineAssistOnEachField, TheCompletionShowsOnTheCaretsLineAndTabTypesIt) {
    ASSERT_NO_FATAL_FAILURE(open(GetParam()));
    user.type("Thanks for your ");
    ASSERT_TRUE(servedUntil([&] { return ghostText() == "help"; })) << requestsLog();

    if (app) {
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
    }

    react();
    user.tap(XK_Tab);
    // A Tab that reached the application would have moved its focus on (or, in a text view, typed a tab).
    EXPECT_TRUE(focusedFieldReads("Thanks for your help ")) << focusedText();
    if (app) {
        EXPECT_EQ(fieldText("text"), "");
    }
}

TEST_P(InlineAssistOnEachField, TheCardOffersBothCorrectionsAndItsApplyButtonCorrectsTheField) {
    ASSERT_NO_FATAL_FAILURE(open(GetParam()));
    typeUntilCard("she have two apple ");
    EXPECT_EQ(static_cast<KitLabel*>(cardTitle())->text(), "Corrections: 2");

    accept();
    EXPECT_TRUE(focusedFieldReads("she has two apples ")) << focusedText();
    EXPECT_TRUE(servedUntil([&] { return cardTitle() == nullptr; }));
    if (app) {
        EXPECT_EQ(fieldText("text"), "");
    }
}

// The check hotkey with the caret after the text and nothing selected, and with the whole text selected: the card's
// Accept replaces what changed.
TEST_P(InlineAssistOnEachField, TheCheckHotkeysCardCorrectsTheFieldWithAndWithoutASelection) {
    onDemandOnly();
    ASSERT_NO_FATAL_FAILURE(open(GetParam()));
    for (const bool selected : {false, true}) {
        SCOPED_TRACE(selected ? "the text selected" : "nothing selected");
        if (selected) {
            user.tap(XK_Home);
            user.tap(XK_End, {XK_Shift_L});
        } else {
            user.type("she have two apple");
            ASSERT_TRUE(focusedFieldReads("she have two apple")) << focusedText();
        }
        const TextSystem::FieldMark mark{18, selected ? 0 : 18, selected ? 18 : 0};
        ASSERT_TRUE(servedUntil([&] { return AccessibleText::readFieldMark(targetPid()) == mark; }));
        ASSERT_TRUE(service->requestOnDemand("proofread"));
        ASSERT_TRUE(servedUntil([&] { return cardTitle() != nullptr; })) << requestsLog();

        accept();
        EXPECT_TRUE(focusedFieldReads("she has two apples")) << focusedText();
        EXPECT_TRUE(servedUntil([&] { return cardTitle() == nullptr; }));
        if (!selected) {
            // The same mistakes again, for the selection.
            for (int k = 0; k < 18; ++k) user.tap(XK_BackSpace);
            user.type("she have two apple");
            ASSERT_TRUE(focusedFieldReads("she have two apple")) << focusedText();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Fields, InlineAssistOnEachField,
                         testing::Values(AssistedField::qtLineEdit, AssistedField::gtkEntry,
                                         AssistedField::gtkTextView),
                         targetName);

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

// A word processor's paragraph, whose accessible object is replaced at each key with no focus event for the new one:
// after a completion accepted with Tab the assistant still serves it, with the next completion, a card and the check
// hotkey's card.
TEST_F(InlineAssistEndToEnd, AParagraphWhoseObjectIsReplacedAtEachKeyKeepsItsCompletionsAndCards) {
    completions["Thanks for your help and "] = "more";
    corrections["Thanks for your help and more"] = "Thanks for all your help and more";
    open("paragraph");
    user.type("Thanks for your ");
    ASSERT_TRUE(servedUntil([&] { return ghostText() == "help"; })) << requestsLog() << app->log();
    react();
    user.tap(XK_Tab);
    ASSERT_TRUE(fieldReads("paragraph", "Thanks for your help ")) << app->log();

    user.type("and ");
    ASSERT_TRUE(servedUntil([&] { return ghostText() == "more"; })) << requestsLog() << app->log();
    react();
    user.tap(XK_Tab);
    ASSERT_TRUE(fieldReads("paragraph", "Thanks for your help and more ")) << app->log();
    ASSERT_TRUE(servedUntil([&] { return cardTitle() != nullptr; })) << requestsLog() << app->log();

    react();
    user.tap(XK_Escape);
    ASSERT_TRUE(servedUntil([&] { return cardTitle() == nullptr; }));
    ASSERT_TRUE(service->requestOnDemand("proofread"));
    EXPECT_TRUE(servedUntil([&] { return cardTitle() != nullptr; })) << requestsLog() << app->log();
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
