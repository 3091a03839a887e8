/*
 * Works the dictation page through its real widgets and checks what it shows and what it passes on
 * to the settings, history file, clipboard and route. A test writes its config before build(),
 * links a dictation service before showPage(), and then clicks, types or dictates. Widgets may
 * change through posted events, so settle() runs before such results are read. The page borrows
 * the state, the watch and the trust, so it has to go before them, both at the end of a test and
 * between rounds of a loop.
 */
#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "Cloud/CloudAccess.hpp"
#include "Dictation/DictationService.hpp"
#include "Kit/A/AChip.hpp"
#include "Kit/A/AContainers.hpp"
#include "Kit/A/ADropdown.hpp"
#include "Kit/A/AToggle.hpp"
#include "Kit/Text/KeysText.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "Kit/Text/KitText.hpp"
#include "Kit/Text/LanguageNames.hpp"
#include "OtherApps/TextSystem.hpp"
#include "PageKit/AccessBanners.hpp"
#include "PageKit/CapacityOfferStrip.hpp"
#include "PageKit/DictationWatch.hpp"
#include "PageKit/HistoryFormat.hpp"
#include "PageKit/HistorySearch.hpp"
#include "PageKit/RecentItems.hpp"
#include "PageKit/TrustWatch.hpp"
#include "Pages/DictationPage.hpp"
#include "Pages/DictationPanel.hpp"
#include "Pages/DictationRecent.hpp"
#include "Tolvex/Pages/PagesStateFixture.hpp"
#include "support/AlertDriver.hpp"
#include "support/RepeatedText.hpp"

namespace tolvex::test {
namespace {

using namespace std::chrono_literals;
using Page = WorkspacePage;
using Phase = DictationService::Phase;

// A dictation service whose toggles are only counted; the test sets its phase.
class ToggledDictation final : public DictationService {
public:
    explicit ToggledDictation(AppState& state)
        : DictationService(state.ui(), state.settings(), state.models(), state.records(), state.links(), state.shared(),
                           nullptr) {}
    // Does not call the base class, so a click on the hero leaves the phase as the test set it.
    // The argument is kept to tell a toggle aimed at the main window from one that leaves the
    // choice open.
    void toggle(std::optional<bool> intoMainWindow) override { toggles.push_back(intoMainWindow); }
    std::vector<std::optional<bool>> toggles;
};

// Collects the words of labels and text views below the widget. isVisibleTo() asks about
// visibility relative to that widget, so text in a hidden section is left out whatever the state
// of the window itself.
std::vector<std::string> visibleTexts(const QWidget& widget) {
    std::vector<std::string> texts;
    for (QWidget* child : widget.findChildren<QWidget*>()) {
        if (!child->isVisibleTo(&widget)) continue;
        if (auto* label = qobject_cast<KitLabel*>(child)) texts.push_back(label->text());
        // Takes the text after the document has parsed it: markup read as formatting would be
        // missing here, which lets a test tell text shown as written from text that was
        // interpreted.
        if (auto* text = qobject_cast<KitText*>(child)) texts.push_back(text->document().toPlainText().toStdString());
    }
    return texts;
}

// Matches one whole label, not a part of it, so the wanted string has to include any suffix such
// as an app's name.
bool showsText(const QWidget& widget, const std::string& text) {
    const auto texts = visibleTexts(widget);
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// Finds the first visible descendant with this object name, at any depth. Null means absent or
// hidden alike, so a test that expects null does not say which of the two it is.
template <class T = QAbstractButton>
T* visible(const QWidget& parent, const std::string& name) {
    for (auto* child : parent.findChildren<T*>(QString::fromStdString(name)))
        if (child->isVisibleTo(&parent)) return child;
    return nullptr;
}

// Unlike visible(), shows whether the same name appears more than once, as when two rows both
// offer their actions.
template <class T = QAbstractButton>
int visibleCount(const QWidget& parent, const std::string& name) {
    int count = 0;
    for (auto* child : parent.findChildren<T*>(QString::fromStdString(name)))
        if (child->isVisibleTo(&parent)) ++count;
    return count;
}

// Builds the wanted label from the state's own language and clock, as stored entries are dated
// relative to the clock and have no fixed date to compare with.
std::string rowDate(AppState& state, Clock::Date date) {
    return HistoryFormat::when(date, state.ui().t(), false, state.records().clock());
}

class DictationPageTest : public PagesStateFixture {
protected:
    ~DictationPageTest() override {
        // The order matters. The page goes first, as it holds the watch and the trust; then the
        // watch, which refers to the service; then the link is cleared so the state no longer
        // points at the service; and the service goes last. Left to the members' reverse order,
        // the trust and the watch would go before the page.
        page.reset();
        watch.reset();
        // Tests that loop over configs reset the state themselves, so it may be gone by now.
        if (state) state->links().dictation.assign(nullptr);
        dictation.reset();
    }

    std::string t(std::string_view key, const TextParams& params = {}) const { return state->ui().t()(key, params); }
    WorkspaceRoute& route() { return state->workspace(); }

    DictationPage& showPage() {
        // Routes to the page first, because dictated texts are taken only while the route shows
        // it. Needs build() and, for a live hero, withDictation() beforehand. To show the page a
        // second time, reset the old one first: the watch it points at is replaced here.
        route().go(Page::dictation);
        // The main view's one watch of the dictation service, which the page follows.
        if (DictationService* service = state->links().dictation()) watch = std::make_unique<DictationWatch>(*service);
        page =
            std::make_unique<DictationPage>(state->ui(), state->settings(), state->models(), state->records(),
                                            state->workspace(), state->links(), state->account(), watch.get(), trust);
        page->resize(1100, 760);
        page->show();
        settle();
        return *page;
    }
    static void settle() {
        // Delivers queued updates without waiting for an event loop. Qt leaves deferred deletions
        // out of the general call, so the second one asks for them by type; without it, replaced
        // widgets would still turn up in findChildren().
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void withDictation() {
        // Call after build() and before showPage(), which looks for the linked service just once.
        // The link gets a plain pointer; the fixture keeps ownership.
        dictation = std::make_unique<ToggledDictation>(*state);
        state->links().dictation.assign(dictation.get());
    }
    void dictate(const std::string& text) {
        // Raises the id each time, which is what makes the same text dictated twice count as two
        // dictations.
        state->records().dictated.set({state->records().dictated().id + 1, text});
        settle();
    }
    // Null when the list shows no such row. Tests look a row up again after a change instead of
    // keeping the pointer, since the list may have made its rows anew.
    QWidget* rowOf(const std::string& id) { return visible<QWidget>(*page, "dictation.row." + id); }
    nlohmann::json historyFile() {
        std::ifstream file(support() / "history.json");
        // A missing file gives null JSON, whose size is 0, so tests that compare sizes need no
        // separate check.
        return file ? nlohmann::json::parse(file) : nlohmann::json();
    }
    // Answers the next prompt with its first button (yes) or its cancel and waits until it is gone.
    void answer(bool yes, const std::function<void()>& ask) {
        bool answered = false;
        // Set up before ask() runs, because the click inside it may open the prompt straight away.
        whenAlertShown([&](DialogPanel& panel) {
            answered = true;
            panel.findChild<QAbstractButton*>(yes ? "dialog.button.0" : "dialog.button.1")->click();
        });
        ask();
        // A failed assertion here leaves only this helper; the calling test goes on.
        ASSERT_TRUE(QTest::qWaitFor([&] { return answered; }));
        // The click on the prompt's button and its disappearance are separate moments. Waiting for
        // both keeps an old prompt from being taken for the next one when a test asks again.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            for (QWidget* window : QApplication::topLevelWidgets())
                if (qobject_cast<DialogPanel*>(window) && window->isVisible()) return false;
            return true;
        }));
        settle();
    }

    // Null until withDictation(); the page then gets no watch and its hero button stays disabled.
    std::unique_ptr<ToggledDictation> dictation;
    std::unique_ptr<DictationPage> page;
    std::unique_ptr<DictationWatch> watch;
    // Trusted and never started: the page's banners stay out of the way.
    TrustWatch trust{[] { return true; }, [] {}};
};

TEST(DictationDraft, ADictatedTextJoinsTheDraftWithOneSpace) {
    // A space is added only between two texts with no white space at the seam: an empty draft gets
    // none, and one that ends in a space or a line break keeps just that.
    const std::tuple<std::string, std::string, std::string> cases[] = {
        {"", "Hello", "Hello"},
        {"Hello", "world", "Hello world"},
        {"Hello ", "world", "Hello world"},
        {"Hello\n", "world", "Hello\nworld"},
        {"Привет", "мир 🌍", "Привет мир 🌍"},
    };
    for (const auto& [draft, text, want] : cases) EXPECT_EQ(DictationPage::appended(draft, text), want) << draft;
}

TEST(DictationDraft, TheSiteLinkIsMadeOnlyOfAnAddress) {
    // Adds the path and fragment to the configured site. Text that is no address, or is empty,
    // gives no link at all rather than a broken one.
    EXPECT_EQ(DictationPage::siteLink("https://tolvex.example"), "https://tolvex.example/#task-dictation");
    EXPECT_EQ(DictationPage::siteLink("not an address"), std::nullopt);
    EXPECT_EQ(DictationPage::siteLink(""), std::nullopt);
}

TEST_F(DictationPageTest, DictatedTextsLandInTheDraftOnlyOnTheShownPage) {
    build();
    showPage();
    dictate("Hello");
    dictate("Hello");  // the same text again is a new dictation
    EXPECT_EQ(page->draft(), "Hello Hello");
    EXPECT_EQ(page->editor()->toPlainText().toStdString(), "Hello Hello");

    // The settings cover the page while the route's page is still dictation, so this checks that
    // the page alone is not enough. They are closed again before the second case, which leaves the
    // page itself.
    route().openSettings(SettingsSection::dictation, std::nullopt);
    dictate("lost");
    route().setSettings(std::nullopt);
    route().go(Page::translate);
    dictate("lost too");
    route().go(Page::dictation);
    // Texts that arrived while the page was away are not made up for on the return.
    EXPECT_EQ(page->draft(), "Hello Hello");
}

// The page's banners under its header: the access warning while the app is not trusted, and the capacity offer.
TEST_F(DictationPageTest, TheBannersUnderTheHeaderWarnOfAccessAndCarryTheOffer) {
    build();
    // Built by hand instead of with showPage(), which passes the fixture's trusted watch. The null
    // watch stands for no dictation service.
    TrustWatch untrusted{[] { return false; }, [] {}};
    route().go(Page::dictation);
    page = std::make_unique<DictationPage>(state->ui(), state->settings(), state->models(), state->records(),
                                           state->workspace(), state->links(), state->account(), nullptr, untrusted);
    page->resize(1100, 760);
    page->show();
    settle();
    AccessBanners& banners = *page->banners();
    EXPECT_TRUE(banners.warning()->isVisible());
    EXPECT_FALSE(banners.offer()->isVisible());

    // The offer is hidden until a strain is reported, and the access warning stays beside it: both
    // can show at once.
    state->models().capacityStrain.set(CapacityStrain{CapacityStrain::Task::recognition, 0.9});
    settle();
    ASSERT_TRUE(banners.offer()->isVisible());
    // The banners and the editor may have different parents, so their positions are compared in
    // the page's coordinates.
    const auto top = [&](const QWidget* widget) { return widget->mapTo(page.get(), QPoint()).y(); };
    EXPECT_LT(top(banners.warning()), top(banners.offer()));
    EXPECT_LT(top(banners.offer()) + banners.offer()->height(), top(page->editor())) << "above the page's content";
    // The page refers to the local untrusted watch, which ends with this test body, before the
    // fixture's destructor would release the page.
    page.reset();
}

TEST_F(DictationPageTest, TheHeroFollowsThePhase) {
    build();
    showPage();
    auto* button = visible(*page, "ws.dictateDraft");
    ASSERT_TRUE(button);
    EXPECT_FALSE(button->isEnabled());  // no service yet
    // A new service comes with a new watch, and the main view makes its pages again.
    withDictation();
    // The old page still points at the watch that showPage() replaces, so it goes first. The
    // button went with it and is looked up again below.
    page.reset();
    showPage();
    button = visible(*page, "ws.dictateDraft");
    ASSERT_TRUE(button);
    struct Case {
        Phase phase;
        bool enabled;
        const char* label;
    };
    // The object name stays the same in each phase; what changes is the name a screen reader hears
    // and whether the button can be pressed. Only transcribing locks it, and after an error
    // dictation can be started again.
    const Case cases[] = {{Phase::idle, true, "ws.dictateDraft"},
                          {Phase::recording, true, "voice.stop"},
                          {Phase::transcribing, false, "ws.dictateDraft"},
                          {Phase::error, true, "ws.dictateDraft"}};
    for (const Case& c : cases) {
        dictation->setPhase(c.phase);
        EXPECT_EQ(button->isEnabled(), c.enabled) << int(c.phase);
        EXPECT_EQ(button->accessibleName().toStdString(), t(c.label)) << int(c.phase);
    }
    dictation->setPhase(Phase::idle);
    button->click();
    // Exactly one toggle, and it asks for the text to go into the main window.
    EXPECT_EQ(dictation->toggles, (std::vector<std::optional<bool>>{true}));
}

// While dictation cannot start, the hero says what it lacks and where to get it, on the page and to a screen reader
// through the microphone button; once nothing is missing it says nothing.
TEST_F(DictationPageTest, TheHeroSaysWhatDictationLacksAndWhereToGetIt) {
    build();
    withDictation();
    showPage();
    auto* button = visible(*page, "ws.dictateDraft");
    ASSERT_TRUE(button);
    const std::string models = t("ws.set.models");
    struct Case {
        nlohmann::json settings;
        bool modelFiles;
        std::string said;
    };
    // Each case lacks one thing: dictation switched on, the local speech model, or the model for
    // cloud dictation. The case with model files comes last because the files stay on disk for
    // whatever follows.
    const Case cases[] = {
        {{{"dictationEnabled", false}}, false, t("ws.dictationOff", {{"section", t("ws.set.dictation")}})},
        {{{"dictationEnabled", true}, {"dictationAsrProvider", "local"}},
         false,
         t("ws.dictationNeedsSpeechModel", {{"section", models}})},
        {{{"dictationEnabled", true}, {"dictationAsrProvider", "cloud"}},
         false,
         t("ws.dictationNeedsVoiceModel", {{"section", models}})},
        {{{"dictationEnabled", true}, {"dictationAsrProvider", "local"}}, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings.dump());
        if (c.modelFiles) {
            for (const std::string& path :
                 {state->models().whisperModels().modelPath(), state->models().whisperModels().vadPath()}) {
                // An output stream does not create missing folders. The files go in before the
                // save below, which is the only change the page is told of; their content does not
                // matter here, only that they exist.
                std::filesystem::create_directories(std::filesystem::path(path).parent_path());
                std::ofstream(path) << "model";
            }
        }
        ASSERT_TRUE(state->settings().save(c.settings));
        settle();
        EXPECT_EQ(button->accessibleDescription().toStdString(), c.said);
        const auto texts = visibleTexts(*page);
        // With nothing to say, c.said is empty and this demands that no visible label has empty
        // text: the hint has to be hidden, not just blanked.
        EXPECT_EQ(std::find(texts.begin(), texts.end(), c.said) != texts.end(), !c.said.empty());
    }
}

TEST_F(DictationPageTest, TheCloudMarkFollowsRecognitionAndCleanUp) {
    // The clean-up goes to the cloud when asked to; signed out it waits there for the sign-in (the chip asks for it)
    // rather than fall back to a local model that is not there.
    struct Case {
        nlohmann::json settings;
        bool signedIn;
        bool cloud;
    };
    // Cloud recognition is enough by itself. With local recognition the clean-up decides, and only
    // if it runs: "raw" has none, so its cloud provider does not count, and neither does it with a
    // mode that is no string, such as 3. Being signed in makes no difference.
    const Case cases[] = {
        {{{"dictationAsrProvider", "cloud"}}, false, true},
        {{{"dictationAsrProvider", "local"}, {"dictationMode", "raw"}, {"dictationProvider", "cloud"}}, true, false},
        {{{"dictationAsrProvider", "local"}, {"dictationMode", "proofread"}, {"dictationProvider", "cloud"}},
         false,
         true},
        {{{"dictationAsrProvider", "local"}, {"dictationMode", "proofread"}, {"dictationProvider", "cloud"}},
         true,
         true},
        {{{"dictationAsrProvider", "local"}, {"dictationMode", 3}, {"dictationProvider", "cloud"}}, true, false},
    };
    // The cloud access is set through a static call and outlives each state, so this signs out
    // when the test ends and later tests do not inherit the pass.
    struct SignedOut {
        ~SignedOut() { CloudAccess::set("", std::nullopt); }
    } signedOut;
    for (const Case& c : cases) {
        nlohmann::json config = c.settings;
        config["historyEnabled"] = true;
        writeConfig(config);
        build();
        CloudAccess::set("http://127.0.0.1:9", c.signedIn ? std::optional<std::string>("pass") : std::nullopt);
        EXPECT_EQ(DictationPage::cloud(state->settings(), state->models()), c.cloud) << c.settings.dump();
        // The next round needs a state built from its own config.
        state.reset();
    }
}

TEST_F(DictationPageTest, TheDraftCardCopiesTranslatesAndClears) {
    build();
    showPage();
    EXPECT_FALSE(visible(*page, "ws.clearDraft"));
    EXPECT_TRUE(showsText(*page, t("ws.draftHint")));
    EXPECT_EQ(page->editor()->height(), DictationPage::editorMinimum);
    QTest::keyClicks(page->editor(), "x");
    EXPECT_FALSE(showsText(*page, t("ws.draftHint")));
    // Thirty lines are more than the editor may grow to, so its height stops at the maximum; the
    // empty draft above had the minimum.
    page->editor()->setPlainText(QString::fromStdString(repeated("Строка текста, которая растёт.\n", 30)));
    settle();
    EXPECT_EQ(page->editor()->height(), DictationPage::editorMaximum);

    // Looks like markup and has a letter outside ASCII: the clipboard, the translation entry and
    // the draft must all keep it character for character.
    page->editor()->setPlainText("<b>x</b><img src=x> ß");
    settle();
    std::vector<AButton*> buttons;
    // Looked up by title, as the test has no object name for it. The count of one below makes sure
    // that the click reaches the draft's button.
    for (auto* button : page->findChildren<AButton*>())
        if (button->isVisibleTo(page.get()) && button->label().title == t("common.copy")) buttons.push_back(button);
    ASSERT_EQ(buttons.size(), 1u);  // the draft's own: no recent dictation is shown
    buttons[0]->click();
    EXPECT_EQ(TextSystem::system.clipboard().data(0, "text/plain"), "<b>x</b><img src=x> ß");

    for (auto* button : page->findChildren<AButton*>())
        if (button->isVisibleTo(page.get()) && button->label().title == t("ws.translateIt")) button->click();
    EXPECT_EQ(route().page(), Page::translate);
    ASSERT_TRUE(route().openEntry());
    EXPECT_EQ(route().openEntry()->source, "<b>x</b><img src=x> ß");
    EXPECT_EQ(route().openEntry()->targetLang, "ru");  // no "targetLanguage" stored
    EXPECT_EQ(route().openEntry()->kind, HistoryEntry::Kind::translation);
    EXPECT_TRUE(route().openEntry()->result.empty());
    EXPECT_TRUE(state->records().history().entries(30).empty());  // handed over, not stored
    // Translating hands over a copy; the draft stays until it is cleared.
    EXPECT_EQ(page->draft(), "<b>x</b><img src=x> ß");

    visible(*page, "ws.clearDraft")->click();
    EXPECT_TRUE(page->draft().empty());
    EXPECT_FALSE(visible(*page, "ws.clearDraft"));
}

TEST_F(DictationPageTest, TranslatingTakesTheTargetLanguageSetting) {
    writeConfig({{"historyEnabled", true}, {"targetLanguage", "de"}});
    build();
    // Needs no page: the settings, the records and the route are enough. The stored "de" takes the
    // place of the "ru" that is used when nothing is stored.
    DictationPage::translate(state->settings(), state->records(), state->workspace(), "Hallo");
    EXPECT_EQ(route().openEntry()->targetLang, "de");
}

TEST_F(DictationPageTest, TheSiteLinkOpensThroughTheApp) {
    for (const auto& [site, opened] : std::vector<std::pair<std::string, std::vector<std::string>>>{
             {"https://tolvex.example", {"https://tolvex.example/#task-dictation"}}, {"no address", {}}}) {
        // Set before build(), so each round's state starts with its own site address.
        switches({{"TOLVEX_SITE_URL", site}});
        // The record of opened links lasts from round to round, so it is emptied to keep the first
        // address out of the second result, where the click must open nothing.
        calls.opened.clear();
        build();
        showPage();
        page->findChild<KeysTextLink*>()->click();
        EXPECT_EQ(calls.opened, opened) << site;
        page.reset();
        state.reset();
    }
}

TEST_F(DictationPageTest, RecentDictationsListTheNewestThirtyOfTheirKind) {
    build();
    // Entry i is i + 1 minutes old, so d0 is the newest and d30, the thirty-first, falls off the
    // list. Only d0 has a language and a named app; the others have an empty app name, which must
    // not leave a lone separator after the date.
    for (int i = 0; i < 31; ++i)
        storeEntry("d" + std::to_string(i), Kind::dictation, "", "Dictation " + std::to_string(i),
                   std::chrono::minutes(i + 1), i == 0 ? std::optional<std::string>("de") : std::nullopt, {},
                   i == 0 ? std::optional<std::string>("Mousepad") : std::optional<std::string>(""));
    // Newer than all the dictations: if the kind were not filtered, it would head the list and
    // push one of them out.
    storeEntry("t", Kind::translation, "Hallo", "Hello", 0s);
    showPage();
    ASSERT_EQ(page->recent()->shown().size(), 30u);
    EXPECT_EQ(page->recent()->shown().front().id, "d0");
    EXPECT_FALSE(rowOf("d30"));
    EXPECT_FALSE(rowOf("t"));
    // The newest is focused: its actions show, once.
    EXPECT_EQ(visibleCount(*page, "dictation.copy"), 1);
    EXPECT_TRUE(visible(*rowOf("d0"), "dictation.copy"));
    EXPECT_TRUE(showsText(*rowOf("d0"), rowDate(*state, page->recent()->shown()[0].date) + " · Mousepad"));
    EXPECT_TRUE(showsText(*rowOf("d0"), "DE"));
    EXPECT_TRUE(showsText(*rowOf("d1"), rowDate(*state, page->recent()->shown()[1].date)));  // no dot for ""

    QTest::mouseClick(rowOf("d3"), Qt::LeftButton, {}, QPoint(5, 5));
    settle();
    EXPECT_EQ(page->recent()->selectedId(), "d3");
    EXPECT_TRUE(visible(*rowOf("d3"), "dictation.copy"));
    // The actions move with the focus; the row that had them loses them.
    EXPECT_FALSE(visible(*rowOf("d0"), "dictation.copy"));

    visible(*rowOf("d3"), "dictation.copy")->click();
    settle();
    EXPECT_EQ(TextSystem::system.clipboard().data(0, "text/plain"), "Dictation 3");
    EXPECT_EQ(page->recent()->copiedId(), "d3");
    QTest::mouseClick(rowOf("d5"), Qt::LeftButton, {}, QPoint(5, 5));
    settle();
    visible(*rowOf("d5"), "dictation.copy")->click();
    settle();
    // Only the latest copied row is marked, so d3 loses the mark.
    EXPECT_EQ(page->recent()->copiedId(), "d5");

    dictate("new");  // a new dictation gives the focus back to the newest
    EXPECT_FALSE(page->recent()->selectedId());
}

TEST_F(DictationPageTest, TheKeyboardFocusesARowAndStaysOnIt) {
    build();
    storeEntry("d1", Kind::dictation, "", "first", 2min);
    storeEntry("d2", Kind::dictation, "", "<b>x</b><img src=x>", 1min);
    showPage();
    EXPECT_TRUE(showsText(*rowOf("d2"), "<b>x</b><img src=x>"));  // shown as written
    // Qt reports a focus widget only in an active window, so the keyboard checks below have to
    // wait for activation.
    page->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    rowOf("d1")->setFocus();
    QTest::keyClick(rowOf("d1"), Qt::Key_Space);
    settle();
    EXPECT_EQ(page->recent()->selectedId(), "d1");
    EXPECT_TRUE(visible(*rowOf("d1"), "dictation.copy"));
    // Selecting shows the row's actions, and that change must not cost the row its keyboard focus.
    EXPECT_EQ(QApplication::focusWidget(), rowOf("d1"));
    // The selection also has to reach assistive tools, and for one row only.
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(rowOf("d1"))->state().selected);
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(rowOf("d2"))->state().selected);
}

TEST_F(DictationPageTest, DeletingAndClearingChangeTheHistoryFile) {
    build();
    storeEntry("d1", Kind::dictation, "", "first", 2min);
    storeEntry("d2", Kind::dictation, "", "second", 1min);
    storeEntry("t", Kind::translation, "Hallo", "Hello", 3min);
    showPage();
    // Cancelled first: the file must still hold all three entries. The confirmed deletion after it
    // leaves two.
    answer(false, [&] { visible(*rowOf("d2"), "dictation.delete")->click(); });
    EXPECT_EQ(historyFile().size(), 3u);
    answer(true, [&] { visible(*rowOf("d2"), "dictation.delete")->click(); });
    EXPECT_EQ(historyFile().size(), 2u);
    EXPECT_FALSE(rowOf("d2"));
    EXPECT_TRUE(visible(*rowOf("d1"), "dictation.copy"));  // the newest left takes the focus
    EXPECT_FALSE(page->showsNotChanged());

    answer(true, [&] { visible(*page, "ws.clearHistory")->click(); });
    // Clearing empties the whole history, the translation included, and removes the file instead
    // of leaving an empty list in it.
    EXPECT_FALSE(std::filesystem::exists(support() / "history.json"));
    // The recent items and the search read the same records, so neither may still offer a cleared
    // entry.
    EXPECT_TRUE(RecentItems::of(state->settings(), state->records(), 4).empty());
    EXPECT_EQ(HistorySearch::Matches(state->ui(), state->settings(), state->records(),
                                     state->records().sessions().list(), "", 6)
                  .count("all"),
              0);
    EXPECT_TRUE(showsText(*page, t("ws.dictationsEmpty")));
}

TEST_F(DictationPageTest, ADeletionThatCannotReachTheFileKeepsTheRowAndSaysSo) {
    build();
    storeEntry("d1", Kind::dictation, "", "first", 1min);
    showPage();
    // A folder that is not empty takes the file's name, so the history can be neither written
    // there nor removed, and both ways of deleting have to fail.
    std::filesystem::remove(support() / "history.json");
    std::filesystem::create_directories(support() / "history.json" / "inside");
    const auto version = state->records().historyVersion();
    answer(true, [&] { visible(*rowOf("d1"), "dictation.delete")->click(); });
    EXPECT_TRUE(rowOf("d1"));
    EXPECT_TRUE(page->showsNotChanged());
    EXPECT_TRUE(showsText(*page, t("ws.historyNotChanged")));
    answer(true, [&] { visible(*page, "ws.clearHistory")->click(); });
    EXPECT_TRUE(rowOf("d1"));
    // An unchanged version means that neither failed attempt was passed on as a change of the
    // history.
    EXPECT_EQ(state->records().historyVersion(), version);

    // With the folder out of the way the same deletion works, and its success takes the notice
    // down.
    std::filesystem::remove_all(support() / "history.json");
    answer(true, [&] { visible(*rowOf("d1"), "dictation.delete")->click(); });
    EXPECT_FALSE(rowOf("d1"));
    EXPECT_FALSE(page->showsNotChanged());
}

TEST_F(DictationPageTest, TheEmptyListSaysWhetherDictationsAreKept) {
    // Only a stored false counts as off. A value of the wrong type, such as "no", is read as the
    // default, which keeps dictations.
    for (const auto& [kept, key] : std::vector<std::pair<nlohmann::json, const char*>>{
             {false, "ws.historyOff"}, {true, "ws.dictationsEmpty"}, {"no", "ws.dictationsEmpty"}}) {
        writeConfig({{"historyEnabled", true}, {"historyDictations", kept}});
        build();
        showPage();
        EXPECT_TRUE(showsText(*page, t(key))) << kept.dump();
        page.reset();
        state.reset();
    }
}

TEST_F(DictationPageTest, TheHeaderLineNamesTheKeptDays) {
    // Stored days are held between 1 and 365: 0 is shown as 1 and 1000 as 365.
    for (const auto& [stored, days] : std::vector<std::pair<int, int>>{{7, 7}, {0, 1}, {1000, 365}}) {
        writeConfig({{"historyEnabled", true}, {"historyDays", stored}});
        build();
        showPage();
        EXPECT_TRUE(showsText(*page, t("ws.keptHere", {{"days", state->ui().t().plural("ws.dayCount", days)}})))
            << stored;
        visible(*page, "ws.changeDays")->click();
        EXPECT_EQ(route().settings(), SettingsSection::privacy);
        page.reset();
        state.reset();
    }
}

TEST_F(DictationPageTest, ThePanelSavesTheLanguagesAndSwitches) {
    writeConfig(
        {{"historyEnabled", true}, {"dictationLanguage", "de"}, {"dictationExtraLanguages", {"en", "de", "fr"}}});
    build();
    // The main language among the others counts once, as the dictation listens for it.
    EXPECT_EQ(DictationPanel::languagesLabel(state->ui(), state->settings()),
              state->ui().t().plural("ws.languagesN", 3, {{"n", "3"}}));
    showPage();
    auto* languages = visible<ADropdown<std::string>>(*page, "ws.dictationLanguages");
    ASSERT_TRUE(languages);
    EXPECT_EQ(languages->title(), DictationPanel::languagesLabel(state->ui(), state->settings()));
    DictationPanel::chooseLanguage(state->settings(), "fr");
    settle();
    EXPECT_EQ(state->settings().store().string("dictationLanguage"), "fr");
    // The new main language leaves the others: en, de, fr without fr is en, de. With fr in front
    // the count is still three.
    EXPECT_EQ(state->settings().store()["dictationExtraLanguages"], nlohmann::json({"en", "de"}));
    EXPECT_EQ(DictationPanel::languagesLabel(state->ui(), state->settings()),
              state->ui().t().plural("ws.languagesN", 3, {{"n", "3"}}));
    EXPECT_EQ(visible<ADropdown<std::string>>(*page, "ws.dictationLanguages")->title(),
              DictationPanel::languagesLabel(state->ui(), state->settings()));  // the panel follows the save
    // With "auto" the label no longer counts languages, but the others stay stored for a later
    // return to a main language.
    DictationPanel::chooseLanguage(state->settings(), "auto");
    EXPECT_EQ(DictationPanel::languagesLabel(state->ui(), state->settings()), t("ws.anyLanguage"));
    EXPECT_EQ(state->settings().store()["dictationExtraLanguages"], nlohmann::json({"en", "de"}));  // kept
    // With a single language left, the label gives its name instead of a count.
    state->settings().save({{"dictationLanguage", "de"}, {"dictationExtraLanguages", nlohmann::json::array()}});
    EXPECT_EQ(DictationPanel::languagesLabel(state->ui(), state->settings()),
              LanguageNames::inInterface("de", state->ui()));

    // Unset, the clean-up is on and the live preview off, as the dictation takes them.
    for (const auto& [key, unset] : {std::pair{"dictationCleanup", true}, std::pair{"dictationLivePreview", false}}) {
        // Each save may make the panel anew, so the switch is looked up only after the events have
        // run.
        settle();
        auto* toggle = visible<AToggleSwitch>(*page, std::string("switch:") + key);
        ASSERT_TRUE(toggle) << key;
        EXPECT_EQ(toggle->isOn(), unset) << key;
        toggle->click();
        // One click stores the opposite of the default: false for the clean-up, true for the live
        // preview.
        EXPECT_EQ(state->settings().store()[key], nlohmann::json(!unset)) << key;
    }
}

TEST_F(DictationPageTest, ThePanelsWordsAndKeyLinksOpenTheirSections) {
    // At most four words get a chip. Seven leave three over, so the last chip says how many more
    // there are; with exactly four nothing is left over and it still invites adding words.
    for (const auto& [terms, chips, more] : std::vector<std::tuple<std::string, int, std::string>>{
             {"a, b, c", 3, "ws.addWords"}, {"a, b, c, d", 4, "ws.addWords"}, {"a, b, c, d, e, f, g", 4, "3"}}) {
        writeConfig({{"historyEnabled", true}, {"dictationTerms", terms}, {"dictationHotkey", "Ctrl+Shift+Space"}});
        build();
        showPage();
        auto* add = visible<AChip>(*page, "ws.addWords");
        ASSERT_TRUE(add) << terms;
        const std::string title = more == "ws.addWords" ? t(more) : t("ws.moreN", {{"n", more}});
        EXPECT_EQ(add->label().title, title + " \u203A") << terms;
        int words = 0;
        // Word chips are told from the panel's other chips by their empty object name, so a word
        // chip given a name would no longer be counted here.
        for (auto* chip : page->findChildren<AChip*>())
            if (chip->isVisibleTo(page.get()) && chip != add && chip->objectName().isEmpty()) ++words;
        EXPECT_EQ(words, chips) << terms;
        add->click();
        EXPECT_EQ(route().settings(), SettingsSection::dictation);
        EXPECT_EQ(route().settingsPanel(), "words");
        // Closes the settings, so that the section found next was opened by the key link itself.
        route().setSettings(std::nullopt);
        visible(*page, "ws.changeKey")->click();
        EXPECT_EQ(route().settings(), SettingsSection::hotkeys);
        // The "words" panel opened before must not linger when another section opens.
        EXPECT_FALSE(route().settingsPanel());
        page.reset();
        state.reset();
    }
}

}  // namespace
}  // namespace tolvex::test
