// The session page over the real interpreter service: whole-session translations through the cloud translator,
// answered by a stand-in chat server, the live session's reloads, and continuing in the interpreter.

#include <QAbstractButton>
#include <QApplication>
#include <QScrollArea>
#include <QTest>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Cloud/CloudAccess.hpp"
#include "Kit/A/AChip.hpp"
#include "Kit/A/AContainers.hpp"
#include "Kit/Popups/APopupListView.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "Kit/Text/LanguageNames.hpp"
#include "Net/HTTP.hpp"
#include "OtherApps/TextSystem.hpp"
#include "Pages/SessionTranscript.hpp"
#include "Tolvex/InterpreterService/SessionFixture.hpp"
#include "Tolvex/Pages/SessionPageFixture.hpp"
#include "support/FakeChatServer.hpp"
#include "support/FreePort.hpp"
#include "support/TestPaths.hpp"

namespace tolvex::test {
namespace {

using Answer = FakeChatServer::Answer;
using Kind = SessionTranscript::Content::Kind;

// The chat server's reply waits at the gate named held, so a test can look at the page in the
// middle of a translation and then open the gate to let it finish. A test that wants the answer at
// once opens the gate before it asks.
class SessionPageOverTheService : public SessionFixture {
protected:
    SessionPageOverTheService() {
        resetKit();
        build(
            {{"interpreterSaveSessions", true}, {"interpreterOneChoiceOnce", true}, {"interpreterProvider", "cloud"}});
        CloudAccess::set(chat.rootUrl(), "pass");
        state->links().interpreter.assign(
            service.get());  // as the shell does: the pages find the service through the state
        TextSystem::system = TextSystemCalls();
        // The handler reads answer after the wait, so a test may still change the answer while a
        // request is held. It reaches both members through this, which is why the destructor lets
        // held requests go first.
        chat.respond([this](const nlohmann::json&) {
            held->wait();
            return answer;
        });
    }
    // The gate opens first, so that a request still held can end. The page goes before the service
    // it uses, and the link is cleared before the service is destroyed, as it was given a plain
    // pointer that would otherwise dangle.
    ~SessionPageOverTheService() override {
        held->open();
        page.reset();
        state->links().interpreter.assign(nullptr);
        service.reset();
        CloudAccess::set("", std::nullopt);
        HTTP::shared().renewSession();
        resetKit();
    }

    SessionPage& open(const std::string& id) {
        page = sessionPage(*state, id, standIns.seams());
        page->resize(1100, 700);
        page->show();
        settlePage();
        return *page;
    }

    // Runs the main queue and Qt's events until `done`, letting virtual time pass for any wait of the translator.
    bool until(const std::function<bool()>& done) {
        return settleUntil(*main, [&] {
            // A pause of the translator sleeps on the manual clock, which stands still by itself.
            // Each pass moves it one second while something sleeps, so a wait of five seconds ends
            // after about five passes.
            if (time.sleeperCount() > 0) time.advance(1s);
            return done();
        });
    }
    // A landed load may have queued more work, so drain() must also find nothing left to run. On
    // failure the ASSERT leaves just this helper; the calling test goes on.
    void settlePage() {
        ASSERT_TRUE(until([&] { return page->landed() == page->loads() && main->drain() == 0; }));
    }

    // Widgets dropped with deleteLater() stay children of the panel until their deferred delete
    // runs. Without running those events first, chips from before a redraw would be listed beside
    // the new ones.
    std::vector<std::string> chipLabels() const {
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        std::vector<std::string> labels;
        for (auto* chip : page->panel()->findChildren<AChip*>()) labels.push_back(chip->label().title);
        return labels;
    }
    template <class T = QWidget>
    T* control(const char* name) const {
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return page->findChild<T*>(name);
    }
    SessionTranscript& transcript() const { return *qobject_cast<SessionTranscript*>(page->transcriptArea()); }

    // Picks a language from the add-language menu, as the user does.
    void addLanguage(const std::string& name) {
        auto* menu = control<QAbstractButton>("session.addLanguage");
        ASSERT_TRUE(menu);
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->rect().center());
        auto* popup = QApplication::activePopupWidget();
        ASSERT_TRUE(popup);
        auto* list = popup->findChild<APopupListView*>();
        // Entries are matched by their visible title, so callers pass the language's name in the
        // interface language, not its code.
        for (const auto& entry : list->model().entries()) {
            if (entry.title != name) continue;
            QTest::mouseClick(list->scrollArea()->widget(), Qt::LeftButton, {}, list->rowRect(entry.id).center());
            return;
        }
        FAIL() << name << " is not offered";
    }

    // The proxy variables name a local port chosen because it is free, and the no_proxy variables
    // are removed, so a request that followed the environment would go to that port instead of the
    // chat server. The proxy member stands before the ScopedEnv members because members are
    // initialised in the order they are declared.
    const std::string proxy = "http://127.0.0.1:" + std::to_string(freeLocalPort());
    const ScopedEnv httpProxy{"http_proxy", proxy}, httpsProxy{"https_proxy", proxy}, allProxy{"ALL_PROXY", proxy},
        noProxy{"no_proxy", std::nullopt}, noProxyUpper{"NO_PROXY", std::nullopt};
    FakeChatServer chat{"/model/v1"};
    std::shared_ptr<Gate> held = std::make_shared<Gate>();
    // The spaces and line feeds matter: from this text the page shows the two rows "Erster Satz."
    // and "Zweiter Satz.", and the store keeps them with one blank line between and nothing around
    // them.
    Answer answer = Answer::text({"  Erster Satz.\n\nZweiter Satz.\n"});
    SessionPageStandIns standIns;
    std::unique_ptr<SessionPage> page;
};

TEST_F(SessionPageOverTheService, ANewLanguageShowsItsProgressAndThenItsText) {
    const auto saved = savedSession(2);
    open(saved.id);
    addLanguage(LanguageNames::inInterface("de", state->ui()));
    ASSERT_TRUE(until([&] { return page->translating().has_value(); }));
    EXPECT_EQ(page->viewLang(), "de");
    // Held at the chat server: the chip says how far it is, the transcript shows only the progress.
    EXPECT_EQ(chipLabels(), (std::vector<std::string>{"Russian ✓", "German · 0 %"}));
    EXPECT_TRUE(control<AChip>("session.lang.de")->isSelected());
    EXPECT_EQ(transcript().content().kind, Kind::translating);
    EXPECT_FALSE(control<QAbstractButton>("session.again")->isEnabled());
    // The other languages still show their texts.
    page->showLang("ru");
    EXPECT_EQ(transcript().content().kind, Kind::rows);
    page->showLang("de");

    held->open();
    ASSERT_TRUE(until([&] { return !page->translating(); }));
    EXPECT_FALSE(page->error());
    EXPECT_EQ(chipLabels(), (std::vector<std::string>{"Russian ✓", "German ✓"}));
    ASSERT_EQ(transcript().content().kind, Kind::rows);
    ASSERT_EQ(transcript().content().rows.size(), 2u);
    EXPECT_EQ(transcript().content().rows[0].text, "Erster Satz.");
    EXPECT_EQ(transcript().content().rows[1].text, "Zweiter Satz.");
    // The store keeps the text as one string with its blank line; splitting it into rows is left
    // to the display.
    EXPECT_EQ(state->records().sessions().get(saved.id)->translations->at("de").text, "Erster Satz.\n\nZweiter Satz.");
    EXPECT_TRUE(control<QAbstractButton>("session.again")->isEnabled());
}

TEST_F(SessionPageOverTheService, RenewingAStoredTranslationKeepsItsChipDone) {
    auto saved = savedSession(2);
    saved.translations = std::map<std::string, SessionTranslation>{{"de", {"Alt.", "", 2}}};
    state->records().sessions().save(saved);
    open(saved.id);
    page->showLang("de");
    control<QAbstractButton>("session.again")->click();
    ASSERT_TRUE(until([&] { return page->translating().has_value(); }));
    EXPECT_EQ(chipLabels(), (std::vector<std::string>{"Russian ✓", "German ✓"}));
    EXPECT_FALSE(control<QAbstractButton>("session.again")->isEnabled());
    held->open();
    ASSERT_TRUE(until([&] { return !page->translating(); }));
    EXPECT_EQ(transcript().content().rows.front().text, "Erster Satz.");
}

TEST_F(SessionPageOverTheService, AFailedTranslationSaysWhyAndKeepsTheLanguage) {
    const auto saved = savedSession(2);
    answer = Answer::failure(400, "bad request");
    held->open();
    open(saved.id);
    addLanguage(LanguageNames::inInterface("de", state->ui()));
    ASSERT_TRUE(until([&] { return page->error().has_value(); }));
    EXPECT_FALSE(page->translating());
    EXPECT_EQ(page->viewLang(), "de");
    // Formatting the message with an empty error gives the words that stand before the error,
    // which lets the test check them without knowing how the reason is worded. This works as long
    // as the error comes last in the message.
    const std::string prefix = state->ui().t()("sessions.translateError", {{"error", ""}});
    EXPECT_EQ(page->error()->substr(0, prefix.size()), prefix);
    EXPECT_TRUE(page->findChild<AStrip*>());
    EXPECT_EQ(chipLabels(), std::vector<std::string>{"Russian ✓"});  // none selected
    EXPECT_FALSE(control<AChip>("session.lang.ru")->isSelected());
    EXPECT_TRUE(transcript().content().rows.empty());
    control<QAbstractButton>("session.copy")->click();
    // An empty text was really put there: data() gives an optional, and one without a value would
    // not compare equal to "".
    EXPECT_EQ(TextSystem::system.clipboard().data(0, "text/plain"), "");

    // The Again row retries the same language.
    answer = Answer::text({"Nochmal."});
    // translating() is also empty before the new run begins, so the wait needs the grown request
    // count as well.
    const auto asked = chat.chatBodies().size();
    control<QAbstractButton>("session.again")->click();
    ASSERT_TRUE(until([&] { return !page->translating() && chat.chatBodies().size() > asked; }));
    EXPECT_FALSE(page->error());
    EXPECT_EQ(state->records().sessions().get(saved.id)->translations->at("de").text, "Nochmal.");
}

TEST_F(SessionPageOverTheService, TheLiveSessionReloadsOncePerWrite) {
    startListening();
    hearSentences({{"Good morning.", "Доброе утро."}});
    ASSERT_TRUE(service->liveSession().flush());
    const auto id = service->record()->id;
    open(id);
    EXPECT_EQ(transcript().content().rows.size(), 1u);
    EXPECT_FALSE(control<QAbstractButton>("session.continue")->isEnabled());  // the interpreter listens

    for (int write = 1; write <= 3; ++write) {
        const auto loads = page->loads();
        hearSentences({{"Sentence " + std::to_string(write) + ".", "Фраза."}});
        service->liveSession().flush();  // one write, one raise of the counter
        settlePage();
        // The load that follows flushes again, which finds nothing new to write: no further load.
        EXPECT_EQ(page->loads(), loads + 1) << write;
        EXPECT_EQ(transcript().content().rows.size(), std::size_t(1 + write));
    }
}

TEST_F(SessionPageOverTheService, TheFileTheRecorderStillWritesIsLeftOutUntilItCloses) {
    build({{"interpreterSaveSessions", true}, {"interpreterRecordAudio", true}});
    // build() has run a second time to turn recording on, so the link is set again to the service
    // that is now in use.
    state->links().interpreter.assign(service.get());
    startListening();
    hearSentences({{"Good morning.", "Доброе утро."}});
    service->recordSpeech(std::vector<float>(16'000, 0.1f), false);
    ASSERT_TRUE(service->liveSession().flush());
    const auto id = service->record()->id;
    ASSERT_TRUE(service->liveSession().recorder());
    const auto writing = service->liveSession().recorder()->heardFile();
    ASSERT_TRUE(writing);
    standIns.seconds[*writing] = 1;  // the stand-in helper would describe it
    open(id);
    // The file exists and its length is known, so it is missing from the list because the recorder
    // still has it open, not because it could not be read.
    EXPECT_TRUE(page->recordings().empty());
    EXPECT_FALSE(page->playerCard());

    service->liveSession().closeRecorder();  // raises the counter: the page loads again
    settlePage();
    ASSERT_EQ(page->recordings().size(), 1u);
    EXPECT_EQ(page->recordings()[0].url, *writing);
    EXPECT_TRUE(page->playerCard());
}

TEST_F(SessionPageOverTheService, ContinueTakesTheSessionIntoTheInterpreter) {
    const auto saved = savedSession(3);
    WorkspaceRoute& route = state->workspace();
    route.setOpenSessionId(saved.id);
    route.go(WorkspacePage::sessions);
    service->resumeOffer.set(InterpreterService::ResumeOffer{saved.id, saved.title, 3, saved.updatedAt});
    open(saved.id);
    control<QAbstractButton>("session.continue")->click();
    // These checks come before settle(): the page change and the loaded record are in place as
    // soon as click() returns, while listening takes longer to begin.
    EXPECT_FALSE(route.openSessionId());
    EXPECT_EQ(route.page(), WorkspacePage::interpreter);
    EXPECT_FALSE(service->resumeOffer());
    ASSERT_TRUE(service->record());
    EXPECT_EQ(service->record()->id, saved.id);
    settle();
    EXPECT_EQ(service->status(), InterpreterService::Status::listening);
    EXPECT_EQ(service->record()->id, saved.id);
}

TEST_F(SessionPageOverTheService, RenameAndDeleteGoThroughTheService) {
    startListening();
    hearSentences({{"Good morning.", "Доброе утро."}});
    ASSERT_TRUE(service->liveSession().flush());
    const auto id = service->record()->id;
    open(id);
    // Called directly, without the dialog that asks for a name. The new title has to reach the
    // running record as well as the store, or the next write of the live session would bring back
    // the old one.
    page->rename("Новое имя");
    settlePage();
    EXPECT_EQ(service->record()->title, "Новое имя");
    EXPECT_EQ(page->header()->title()->text(), "Новое имя");

    state->workspace().setOpenSessionId(id);
    page->remove();
    EXPECT_FALSE(state->workspace().openSessionId());
    EXPECT_FALSE(state->records().sessions().get(id));
    EXPECT_NE(service->record()->id, id);  // still running: a new session took its place
}

}  // namespace
}  // namespace tolvex::test
