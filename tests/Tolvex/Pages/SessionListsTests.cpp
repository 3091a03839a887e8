/*
 * Builds the sessions list page, the short recent list and single rows over session files in a
 * test folder, and checks the texts and widgets they show. Most tests follow one path: write the
 * files, build the widget, wait with landed() until its load has delivered, then look widgets up
 * by object name. Files changed behind the store's back stay unnoticed until the test raises
 * sessionsVersion, which leads to one more landing to wait for. Clicks are judged by the shared
 * WorkspaceRoute, by the stored records or by the calls the fixture notes.
 */
#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "InterpreterService/InterpreterService.hpp"
#include "Kit/A/AContainers.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "PageKit/SessionDates.hpp"
#include "Pages/RecentSessionsList.hpp"
#include "Pages/SessionListLoad.hpp"
#include "Pages/SessionRow.hpp"
#include "Pages/SessionsListPage.hpp"
#include "Tolvex/Pages/PagesStateFixture.hpp"
#include "support/AlertDriver.hpp"
#include "support/RepeatedText.hpp"
#include "support/SessionFiles.hpp"
#include "support/StandInRecorder.hpp"
#include "support/qt/KitFixture.hpp"

namespace tolvex::test {
namespace {

using namespace std::chrono_literals;
using Page = WorkspacePage;

// The service's renames are written down and then done as the service does them.
class RenamingService final : public InterpreterService {
public:
    using InterpreterService::InterpreterService;
    void renameSession(const std::string& id, const std::string& title) override {
        renamed.emplace_back(id, title);
        InterpreterService::renameSession(id, title);
    }
    // The id and title of each call, in call order. The rename test uses its size to tell which
    // renames went through the service and which went straight to the records.
    std::vector<std::pair<std::string, std::string>> renamed;
};

// What the widget shows now: the texts of its visible kit labels and captions, in order.
std::vector<std::string> shownTexts(const QWidget& widget) {
    std::vector<std::string> texts;
    // findChildren walks the whole tree below the widget, so the order is that of parents and
    // children, not of positions on the screen.
    for (QWidget* child : widget.findChildren<QWidget*>()) {
        // isVisibleTo asks whether the child would be seen if the widget itself were shown. That
        // lets most tests read pages they never show, while parts hidden inside the page still
        // count as absent.
        if (!child->isVisibleTo(&widget)) continue;
        if (auto* label = qobject_cast<KitLabel*>(child)) texts.push_back(label->text());
        if (auto* caption = qobject_cast<ACap*>(child)) texts.push_back(caption->text());
    }
    return texts;
}

// Compares whole label texts, not parts of them. A text that the page shows with a trailing space
// must be looked for with that space.
bool shows(const QWidget& widget, const std::string& text) {
    const auto texts = shownTexts(widget);
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// True while any dialog is open. It is equally false before a dialog has appeared, so a caller
// that waits for one to close must also know that it was there.
bool panelShown() {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (qobject_cast<DialogPanel*>(window) && window->isVisible()) return true;
    return false;
}

// Finds the first child of type T with this object name that is not hidden within the parent. The
// answer is null when there is none or when each match is hidden, so check it before using it if
// the test should fail rather than crash.
template <class T = QAbstractButton>
T* shown(const QWidget& parent, const std::string& name) {
    for (auto* child : parent.findChildren<T*>(QString::fromStdString(name)))
        if (child->isVisibleTo(&parent)) return child;
    return nullptr;
}

// Only the ACap texts, in tree order, which lets a test compare the sequence of group headings
// without the row texts between them.
std::vector<std::string> captions(const QWidget& widget) {
    std::vector<std::string> result;
    for (auto* caption : widget.findChildren<ACap*>())
        if (caption->isVisibleTo(&widget)) result.push_back(caption->text());
    return result;
}

class SessionListsTest : public PagesStateFixture {
protected:
    // gtest makes a new fixture object for each test, so build() runs before each body and the
    // members of one test do not reach the next.
    SessionListsTest() { build(); }

    std::string t(std::string_view key, const TextParams& params = {}) const { return state->ui().t()(key, params); }
    WorkspaceRoute& route() { return state->workspace(); }
    // The page is returned as a temporary built directly in the caller's variable. This works
    // although a QWidget can be neither copied nor moved, so keep it a single return expression.
    SessionsListPage listPage() {
        return SessionsListPage(state->ui(), state->settings(), state->records(), state->workspace(), state->links(),
                                state->account(), state->services());
    }

    // Makes session `id` count as recorded by putting a file into its .audio folder beside the
    // session files. The content is no real audio, so this suits tests that need the recording to
    // exist, not to play. A page already loaded needs a new sessionsVersion to see it.
    void record(const std::string& id) {
        const auto folder = dir / "sessions" / (id + ".audio");
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "1781690400000.m4a") << "m4a";
    }

    // Runs the main queue until the load has landed `count` times in all.
    void landed(const SessionListLoad& load, int count) {
        // The count covers the whole life of the load: 1 for the first landing, 2 after the next
        // change, and so on. Passing a number already reached returns at once and waits for
        // nothing new. The helper returns void because ASSERT_TRUE needs that.
        ASSERT_TRUE(main->runUntil([&] { return load.landings() >= count; }));
        // Widgets given to deleteLater stay in the tree until this event is delivered, and
        // findChildren would still find the old rows beside the new ones.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A time in June 2026, counted in UTC: day(17, 8) is 17 June at 08:00, and day(12) is 12 June
    // at 10:00.
    Clock::Date day(unsigned d, int hour = 10) const {
        return std::chrono::sys_days{std::chrono::year{2026} / 6 / d} + std::chrono::hours(hour);
    }

    void saveSessions(bool on) { state->settings().store().overrideForDebugging({{"interpreterSaveSessions", on}}); }
};

TEST_F(SessionListsTest, WithoutSessionsTheListCountsNoneAndSaysWhy) {
    // Expected texts are put together by the same localizer the page uses, so the tests do not
    // depend on the wording of a translation.
    const std::string none = t("s.se.sub", {{"n", state->ui().t().plural("s.se.saved", 0)}});
    for (const bool saving : {false, true}) {
        saveSessions(saving);
        // A new page for each setting starts its own load, which is why both rounds wait for
        // landing 1.
        SessionsListPage page = listPage();
        EXPECT_FALSE(shows(page, t("sessions.empty")));  // nothing while the first load runs
        EXPECT_FALSE(shows(page, t("s.se.off")));
        EXPECT_FALSE(shows(page, none));  // no count before it is known
        EXPECT_TRUE(shows(page, t("s.se.loading")));
        landed(page.load(), 1);
        EXPECT_TRUE(shows(page, none));
        EXPECT_FALSE(shows(page, t("s.se.loading")));
        // The setting picks the explanation: with saving on the list is merely empty, with saving
        // off the text says that saving is off.
        EXPECT_TRUE(shows(page, t(saving ? "sessions.empty" : "s.se.off"))) << saving;
        EXPECT_TRUE(shows(page, t("s.se.note") + " "));
    }
}

// Until the load of many sessions lands, the header says it is loading, never a count of none.
TEST_F(SessionListsTest, TheHeaderSaysLoadingUntilTheCountOfManySessionsIsKnown) {
    constexpr int count = 5000;
    writeSessionFiles(dir / "sessions", count, now(), std::chrono::minutes(1));
    SessionsListPage page = listPage();
    const std::string many = t("s.se.sub", {{"n", state->ui().t().plural("s.se.saved", count)}});
    // Nothing in this test runs the main queue before landed(), so these three checks see the page
    // as it is before its load has landed, however fast the files are read.
    EXPECT_TRUE(shows(page, t("s.se.loading")));
    EXPECT_FALSE(shows(page, t("s.se.sub", {{"n", state->ui().t().plural("s.se.saved", 0)}})));
    EXPECT_FALSE(shows(page, many));
    landed(page.load(), 1);
    EXPECT_TRUE(shows(page, many));
    EXPECT_FALSE(shows(page, t("s.se.loading")));
}

// Each shape that can take the sessions folder's place: an unusable one is said as such, with the way to the folder,
// and nothing says that no sessions are saved or that they are saved while the interpreter runs; a link to a folder
// is followed.
TEST_F(SessionListsTest, AnUnusableSessionsFolderIsSaidAsSuchAndNothingContradictsIt) {
    namespace fs = std::filesystem;
    // Each make() puts something at this path and needs it to be free, so the cleanup at the end
    // of the inner loop has to undo every case.
    const fs::path folder = dir / "sessions";
    struct Case {
        const char* name;
        std::function<void()> make;
        std::optional<std::string> reason;  // none: the folder is usable
        // Set where the case cannot be produced, as with permissions when the tests run as root.
        bool skip = false;
    };
    const Case cases[] = {
        {"a file", [&] { std::ofstream(folder) << "x"; }, "folder.reason.notFolder"},
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(folder.c_str(), 0600), 0); }, "folder.reason.notFolder"},
        {"a loop of links",
         [&] {
             // The two links point at each other, sessions to other and other back to sessions, so
             // following them never ends at a folder.
             fs::create_symlink(dir / "other", folder);
             fs::create_symlink(folder, dir / "other");
         },
         "folder.reason.loop"},
        {"a link to nothing", [&] { fs::create_symlink(dir / "gone", folder); }, "folder.reason.nowhere"},
        {"a folder without permission",
         [&] {
             fs::create_directory(folder);
             fs::permissions(folder, fs::perms::none);
         },
         "folder.reason.notAllowed", ::geteuid() == 0},  // root reads and writes it all the same
        {"a link to an empty folder",
         [&] {
             fs::create_directory(dir / "elsewhere");
             fs::create_directory_symlink(dir / "elsewhere", folder);
         },
         std::nullopt},
    };
    const std::string none = t("s.se.sub", {{"n", state->ui().t().plural("s.se.saved", 0)}});
    for (const Case& c : cases) {
        if (c.skip) continue;
        for (const bool saving : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (saving ? ", saving" : ", not saving"));
            // Made anew for each saving value, since the cleanup below removes it after each
            // round.
            c.make();
            saveSessions(saving);
            SessionsListPage page = listPage();
            // The recent list has a load of its own, separate from the page's, so both must land
            // before either is read.
            RecentSessionsList recent(state->ui(), state->settings(), state->records(), state->workspace(), 5);
            landed(page.load(), 1);
            landed(recent.load(), 1);
            const std::string empty = t(saving ? "sessions.empty" : "s.se.off");
            if (!c.reason) {
                EXPECT_TRUE(shows(page, none));
                EXPECT_TRUE(shows(page, empty));
                EXPECT_TRUE(shows(recent, empty));
                EXPECT_FALSE(shown(page, "sessions.showFolder"));
            } else {
                const std::string problem = t("s.se.folderProblem", {{"reason", t(*c.reason)}});
                EXPECT_TRUE(shows(page, problem));
                EXPECT_TRUE(shows(recent, problem));
                // These texts would each claim something about saved sessions that an unreadable
                // folder cannot support. The note needs its trailing space here: shows() compares
                // whole texts, and without the space this check would pass even if the note were
                // on screen.
                for (const std::string& contradicting :
                     {none, t("sessions.empty"), t("s.se.off"), t("s.se.note") + " "}) {
                    EXPECT_FALSE(shows(page, contradicting)) << contradicting;
                    EXPECT_FALSE(shows(recent, contradicting)) << contradicting;
                }
                EXPECT_TRUE(shown(page, "sessions.showFolder"));
            }
            std::error_code ignored;  // a link's own mode cannot be set
            fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace | fs::perm_options::nofollow,
                            ignored);
            // remove deletes a link itself and not what it points to, so the link's partner and
            // the target folder are removed on their own below. Names that a case did not create
            // are simply not found, which is no error.
            fs::remove(folder);
            fs::remove(dir / "other");
            fs::remove_all(dir / "elsewhere");
        }
    }
}

// Without a file manager to show the folder selected, the data folder that holds it opens.
TEST_F(SessionListsTest, ShowFolderOpensTheFolderThatHoldsTheSessionsFolder) {
    // A plain file where the folder should be makes it unusable, and that is what brings up the
    // button.
    std::ofstream(dir / "sessions") << "x";
    SessionsListPage page = listPage();
    landed(page.load(), 1);
    ASSERT_TRUE(shown(page, "sessions.showFolder"));
    shown(page, "sessions.showFolder")->click();
    // The opening need not have happened when click() returns, so the test keeps events running
    // until a call is noted, for at most 30 s.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !calls.opened.empty(); }, 30'000));
    // The one address opened is that of `dir`, the parent, and not the path of `sessions` within
    // it.
    EXPECT_EQ(calls.opened,
              std::vector<std::string>{
                  QUrl::fromLocalFile(QString::fromStdString(dir.path().string())).toString().toStdString()});
}

// Damaged session files are counted in one quiet line whose link lists the first of their names; the sessions that
// read are listed and counted as ever.
TEST_F(SessionListsTest, DamagedSessionFilesAreCountedAndListedOnRequest) {
    saveSessions(true);
    storeSession("good", "Good", iso(now() - 1h), iso(now() - 1h));
    const auto folder = dir / "sessions";
    // Two kinds of damage: JSON that breaks off before its closing brace, and on the next line a
    // file of no length, left by a stream that is opened and closed at once. Together they give
    // the count of 2.
    std::ofstream(folder / "cut.json") << "{\"id\": \"cut\"";
    std::ofstream(folder / "empty.json");
    SessionsListPage page = listPage();
    landed(page.load(), 1);
    EXPECT_TRUE(shows(page, state->ui().t().plural("s.se.damaged", 2)));
    EXPECT_TRUE(shows(page, t("s.se.sub", {{"n", state->ui().t().plural("s.se.saved", 1)}})));
    EXPECT_TRUE(shown<SessionRow>(page, "session.good"));
    EXPECT_FALSE(shows(page, "cut.json"));
    ASSERT_TRUE(shown(page, "sessions.damaged"));
    // The link is a toggle: this click unfolds the names, and the second one below folds them
    // again. The deferred deletes are sent after each so that replaced labels are no longer found.
    shown(page, "sessions.damaged")->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(shows(page, "cut.json"));
    EXPECT_TRUE(shows(page, "empty.json"));
    EXPECT_FALSE(shows(page, "\u2026"));
    shown(page, "sessions.damaged")->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(shows(page, "cut.json"));

    // Many: the count is whole, the names shown are the first few, then an ellipsis.
    for (int i = 0; i < 30; ++i) std::ofstream(folder / ("bad" + std::to_string(100 + i) + ".json")) << "[";
    // The files were written directly, past the store, so raising the version is what makes the
    // page load again.
    state->records().sessionsVersion.set(state->records().sessionsVersion() + 1);
    landed(page.load(), 2);
    // The 30 new files and the 2 from before. In name order bad100 to bad129 come ahead of cut and
    // empty, so the shortened list starts with bad100.json and does not reach empty.json.
    EXPECT_TRUE(shows(page, state->ui().t().plural("s.se.damaged", 32)));
    shown(page, "sessions.damaged")->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(shows(page, "bad100.json"));
    EXPECT_FALSE(shows(page, "empty.json")) << "past the first names in order";
    EXPECT_TRUE(shows(page, "\u2026"));

    // Mended, the line goes.
    for (const auto& item : std::filesystem::directory_iterator(folder))
        if (item.path().filename() != "good.json") std::filesystem::remove(item.path());
    state->records().sessionsVersion.set(state->records().sessionsVersion() + 1);
    landed(page.load(), 3);
    EXPECT_FALSE(shown(page, "sessions.damaged"));
}

TEST_F(SessionListsTest, TheRecordedFilterHidesTheRestWhileTheHeaderCountsAll) {
    saveSessions(true);
    storeSession("a", "Alpha", iso(now() - 1h), iso(now() - 1h));
    storeSession("b", "Beta", iso(now() - 2h), iso(now() - 2h));
    SessionsListPage page = listPage();
    landed(page.load(), 1);
    const std::string count = t("s.se.sub", {{"n", state->ui().t().plural("s.se.saved", 2)}});
    EXPECT_TRUE(shown<SessionRow>(page, "session.a"));
    // The segments are named after their translated text, so the object name has to be built with
    // t().
    shown(page, "segment:" + t("s.se.recorded"))->click();
    EXPECT_TRUE(page.onlyRecorded());
    EXPECT_FALSE(shown<SessionRow>(page, "session.a"));
    EXPECT_TRUE(shows(page, t("sessions.empty")));
    // Still 2 although the filter now leaves no row: the header counts the saved sessions, not the
    // visible ones.
    EXPECT_TRUE(shows(page, count));

    record("b");
    state->records().sessionsVersion.set(state->records().sessionsVersion() + 1);
    landed(page.load(), 2);
    EXPECT_FALSE(shown<SessionRow>(page, "session.a"));
    ASSERT_TRUE(shown<SessionRow>(page, "session.b"));
    // The single pill is the mark of a recorded session.
    EXPECT_EQ(shown<SessionRow>(page, "session.b")->findChildren<APill*>().size(), 1u);
    EXPECT_FALSE(shows(page, t("sessions.empty")));
}

TEST_F(SessionListsTest, GroupsFollowTheLastChangeAndKeepApartByPosition) {
    // Wednesday 17 June: last week runs from Monday 8 to Sunday 14.
    storeSession("new", "New", iso(day(17, 8)), iso(day(17, 8)));
    storeSession("a", "A", iso(day(12)), iso(day(12)));
    storeSession("continued", "Continued", iso(day(11)), iso(day(17, 9)));  // created last week, changed today
    storeSession("b", "B", iso(day(10)), iso(day(10)));
    storeSession("unread", "Unread", iso(day(1)), "yesterday-ish");
    SessionsListPage page = listPage();
    landed(page.load(), 1);
    // The sessions stand newest created first: new (17th), a (12th), continued (11th), b (10th),
    // unread (1st). The captions go by last change, so continued, changed on the 17th, says today
    // between two of last week. Equal captions merge only when adjacent, which makes five groups.
    // A last change that cannot be read gives the dash.
    const std::vector<std::string> want{t("s.se.today"), t("s.se.lastWeek"), t("s.se.today"), t("s.se.lastWeek"),
                                        "\u2014"};
    EXPECT_EQ(captions(page), want);
    std::vector<SessionsListPage::Group> groups =
        SessionsListPage::groups(*page.sessions(), state->ui(), state->records());
    ASSERT_EQ(groups.size(), 5u);
    EXPECT_EQ(groups[2].items.size(), 1u);
    EXPECT_EQ(groups[2].items[0].id, "continued");

    // The row dates the creation while its caption names the last change.
    SessionRow* row = shown<SessionRow>(page, "session.continued");
    ASSERT_TRUE(row);
    EXPECT_TRUE(shows(*row, SessionRow::meta(row->summary(), state->ui().t(), manualClock)));
    // rfind with position 0 tests for a prefix: the line must begin with the creation date, the
    // 11th, and not with the 17th.
    EXPECT_EQ(SessionRow::meta(row->summary(), state->ui().t(), manualClock)
                  .rfind(SessionDates::when(day(11), state->ui().t(), manualClock), 0),
              0u);
}

TEST_F(SessionListsTest, RowsShowTitleDateLengthAndLanguages) {
    const Localizer& en = state->ui().t();
    struct Case {
        const char* name;
        InterpreterSessionSummary summary;
        std::string title;
        std::string meta;
    };
    // The length is the last change less the creation: from 30 to 5 minutes ago gives 25 minutes,
    // and 2 h gives 2 hours and 0 minutes. If the creation cannot be read, both date and length
    // drop out; if only the last change cannot, just the length does. An empty title gets the
    // untitled text, and markup in a title is shown as typed.
    const Case cases[] = {
        {"today: the time",
         {"a", "Standup", iso(now() - 30min), iso(now() - 5min), "en", "ru"},
         "Standup",
         SessionDates::time(now() - 30min, en) + " · " + en("s.se.m", {{"m", "25"}}) + " · EN → RU"},
        {"three days ago: day and month",
         {"b", "", iso(day(14)), iso(day(14) + 2h), "auto", "de"},
         en("ws.untitledSession"),
         SessionDates::when(day(14), en, manualClock) + " · " + en("s.se.hm", {{"h", "2"}, {"m", "0"}}) + " · " +
             en("ws.auto") + " → DE"},
        {"creation unread: languages only",
         {"c", "<b>x</b><img src=x>", "soon", iso(now()), "en", "uk"},
         "<b>x</b><img src=x>",
         "EN → UK"},
        {"last change unread: date and languages",
         {"d", "Ж", iso(now() - 1h), "later", "ru", "en"},
         "Ж",
         SessionDates::time(now() - 1h, en) + " · RU → EN"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int opened = 0;
        SessionRow row(state->ui(), state->records(),
                       {.summary = c.summary, .anchorName = "row", .open = [&] { ++opened; }});
        EXPECT_EQ(row.objectName(), "row");
        // Compares the full list, so any further visible label in the row would fail here too.
        EXPECT_EQ(shownTexts(row), (std::vector<std::string>{c.title, c.meta}));
        EXPECT_EQ(row.accessibleName().toStdString(), c.title);
        // A screen reader hears one button named by the title, the meta line as its description.
        QAccessibleInterface* reading = QAccessible::queryAccessibleInterface(&row);
        EXPECT_EQ(reading->role(), QAccessible::Button);
        EXPECT_EQ(reading->text(QAccessible::Name).toStdString(), c.title);
        EXPECT_EQ(reading->text(QAccessible::Description).toStdString(), c.meta);
        // No layout sizes this row, so it gets a size by hand; the click at x 200 then falls in
        // the middle of its 400 pixels.
        row.resize(400, row.sizeHint().height());
        QTest::mouseClick(&row, Qt::LeftButton, {}, QPoint(200, row.height() / 2));
        EXPECT_EQ(opened, 1);
    }
}

TEST_F(SessionListsTest, AFilledRowHasItsGroundAndAPlainOneOnlyUnderThePointer) {
    // Lets each channel differ by up to 2, so small rounding when a translucent colour is painted
    // does not fail the test.
    const auto near = [](QColor seen, QColor want) {
        return std::abs(seen.alpha() - want.alpha()) <= 2 && std::abs(seen.red() - want.red()) <= 2 &&
               std::abs(seen.green() - want.green()) <= 2 && std::abs(seen.blue() - want.blue()) <= 2;
    };
    for (const bool filled : {false, true}) {
        SCOPED_TRACE(filled ? "filled" : "plain");
        SessionRow row(state->ui(), state->records(),
                       {.summary = {"a", "A", iso(now()), iso(now()), "en", "ru"}, .filled = filled});
        row.resize(400, 56);
        const QColor ground = painted(row).pixelColor(200, 2);
        if (filled) {
            EXPECT_TRUE(near(ground, kit::resolve(A::surface, &row))) << ground.name(QColor::HexArgb).toStdString();
        } else {
            EXPECT_EQ(ground.alpha(), 0);
        }
        // Hovering is played by sending the enter and leave events straight to the row, so the
        // place of the real pointer does not matter.
        QEnterEvent enter(QPointF(200, 20), QPointF(200, 20), QPointF(200, 20));
        QApplication::sendEvent(&row, &enter);
        EXPECT_TRUE(row.isHovered());
        // Under the pointer both kinds show the same soft5; on a filled row it takes the place of
        // the surface colour.
        EXPECT_TRUE(near(painted(row).pixelColor(200, 2), kit::resolve(A::soft5, &row)));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&row, &leave);
        EXPECT_FALSE(row.isHovered());
    }
}

TEST_F(SessionListsTest, OpeningFromTheListForgetsTheBackPageAndLeavesPlayback) {
    storeSession("a", "A", iso(now()), iso(now()));
    route().setSessionBack(Page::interpreter);
    route().setPlayOnOpen(true);
    route().go(Page::sessions);
    SessionsListPage page = listPage();
    landed(page.load(), 1);
    shown<SessionRow>(page, "session.a")->click();
    EXPECT_EQ(route().openSessionId(), "a");
    EXPECT_FALSE(route().sessionBack());
    EXPECT_TRUE(route().playOnOpen());

    // The back button of the list leads to the interpreter even though sessionBack has just been
    // emptied.
    shown(page, "ws.back")->click();
    EXPECT_EQ(route().page(), Page::interpreter);
    shown(page, "ws.search")->click();
    EXPECT_TRUE(route().paletteOpen());
    EXPECT_EQ(route().page(), Page::interpreter);
}

TEST_F(SessionListsTest, RenamingKeepsABlankTitleAndCutsALongOne) {
    // Lives through all cases; whether a rename goes through it depends on the link assigned in
    // each round.
    auto service =
        std::make_unique<RenamingService>(state->ui(), state->settings(), state->models(), state->records(),
                                          state->shared(), state->links(), std::make_shared<StandInRecorder>());
    struct Case {
        const char* name;
        bool throughService;
        std::string typed;
        std::string stored;
    };
    // The cases build on each other, as all rename the same session. Outer blanks go and inner
    // runs become one space; the blank case expects the title left by the case before it; the long
    // title keeps 60 of its 100 repeats.
    const Case cases[] = {
        {"through the service", true, "  Weekly  sync ", "Weekly sync"},
        {"without the service", false, "Планёрка 🦔", "Планёрка 🦔"},
        {"blank", false, " \t ", "Планёрка 🦔"},
        {"long", false, repeated("ab", 100), repeated("ab", 60)},
    };
    storeSession("a", "Old", iso(now()), iso(now()));
    SessionsListPage page = listPage();
    page.show();
    landed(page.load(), 1);
    int landings = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state->links().interpreter.assign(c.throughService ? service.get() : nullptr);
        const auto version = state->records().sessionsVersion();
        const bool blank = c.typed.find_first_not_of(" \t") == std::string::npos;
        bool asked = false;
        // Set up before the click that opens the prompt, so that the answer is ready when the
        // panel appears.
        whenAlertShown([&](DialogPanel& panel) {
            asked = true;
            EXPECT_EQ(panel.alert()->messageText, t("ws.renameSession"));
            auto* field = panel.findChild<QLineEdit*>("dialog.field");
            EXPECT_EQ(field->text().toStdString(), state->records().sessions().get("a")->title);
            field->selectAll();
            field->insert(QString::fromStdString(c.typed));
            panel.findChild<QAbstractButton*>("dialog.button.0")->click();
            // A blank name does not save: the prompt stays until it is cancelled.
            if (blank) panel.findChild<QAbstractButton*>("dialog.button.1")->click();
        });
        shown(*shown<SessionRow>(page, "session.a"), "")->click();  // the pencil, the row's one button
        // `asked` is needed beside panelShown(), which is also false before the prompt opens and
        // would end the wait too early.
        ASSERT_TRUE(QTest::qWaitFor([&] { return asked && !panelShown(); }));
        if (blank) {
            // Nothing was stored, so no reload follows and `landings` stays as it is; waiting for
            // another landing here would time out.
            EXPECT_EQ(state->records().sessionsVersion(), version);
        } else {
            // Exactly one step per rename, with or without the service; a second change would
            // reload the list twice.
            EXPECT_EQ(state->records().sessionsVersion(), version + 1);
            landed(page.load(), ++landings);
        }
        EXPECT_EQ(state->records().sessions().get("a")->title, c.stored);
        EXPECT_EQ(page.sessions()->front().title, c.stored);
        // Stays at 1 in every round, since only the first case goes through the service.
        EXPECT_EQ(service->renamed.size(), 1u);
    }
    // The service is destroyed at the end of this body while `state` belongs to the fixture and
    // outlives it, so the link must be cleared first.
    state->links().interpreter.assign(nullptr);
}

TEST_F(SessionListsTest, TenThousandSessionsOpenWithAFewScreensOfRowsAndScrollToTheLast) {
    // Small session files written straight into the folder, one a minute back from now, some recorded.
    constexpr int count = 10000;
    writeSessionFiles(dir / "sessions", count, now(), std::chrono::minutes(1));
    // One recording near the top and one on the last session, so the pill is checked on a row
    // built at first and on one built after scrolling.
    record("s5");
    record("s9999");

    SessionsListPage page = listPage();
    page.resize(800, 600);
    page.show();
    landed(page.load(), 1);
    EXPECT_TRUE(shows(page, t("s.se.sub", {{"n", state->ui().t().plural("s.se.saved", count)}})));
    // Counts every row object, including hidden ones and ones still waiting for deletion, so rows
    // that pile up out of sight fail the limit as well.
    const auto rows = [&] { return page.findChildren<SessionRow*>().size(); };
    EXPECT_TRUE(shown<SessionRow>(page, "session.s0"));
    ASSERT_TRUE(shown<SessionRow>(page, "session.s5"));
    EXPECT_EQ(shown<SessionRow>(page, "session.s5")->findChildren<APill*>().size(), 1u);
    EXPECT_LT(rows(), 200u);

    // Down to the end a screen at a time, as a scrolling hand would: the rows stay few all the way.
    QScrollBar* bar = page.findChild<QScrollArea*>()->verticalScrollBar();
    EXPECT_GT(bar->maximum(), 0);
    // The maximum is read anew in each pass because it may move as rows are built. setValue stops
    // at the maximum, so the loop ends there.
    while (bar->value() < bar->maximum()) {
        bar->setValue(bar->value() + bar->pageStep());
        ASSERT_LT(rows(), 200u) << bar->value();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    SessionRow* last = shown<SessionRow>(page, "session.s9999");
    ASSERT_TRUE(last);
    EXPECT_EQ(last->findChildren<APill*>().size(), 1u);
    // Puts the row's rectangle into the viewport's coordinates: existing is not enough, some of
    // the last row must really be on screen.
    EXPECT_TRUE(page.findChild<QScrollArea*>()->viewport()->rect().intersects(
        QRect(last->mapTo(page.findChild<QScrollArea*>()->viewport(), QPoint(0, 0)), last->size())));
    EXPECT_FALSE(shown<SessionRow>(page, "session.s0"));
    last->click();
    EXPECT_EQ(route().openSessionId(), "s9999");
}

TEST_F(SessionListsTest, TheRecentListShowsTheNewestAndOpensThemWithOrWithoutPlayback) {
    for (int i = 0; i < 7; ++i)
        storeSession("s" + std::to_string(i), "S", iso(now() - std::chrono::hours(i)), iso(now()));
    record("s1");
    RecentSessionsList list(state->ui(), state->settings(), state->records(), state->workspace(), 5);
    landed(list.load(), 1);
    // All seven have the same last change, so the creation time decides: s0 is the newest, and the
    // limit of 5 keeps s0 to s4.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(shown<SessionRow>(list, "interp.session.s" + std::to_string(i)) != nullptr, i < 5) << i;
    EXPECT_FALSE(shown(list, "interp.play.s0"));
    ASSERT_TRUE(shown(list, "interp.play.s1"));

    struct Case {
        const char* name;
        std::string anchor;
        bool play;
    };
    const Case cases[] = {{"the row", "interp.session.s1", false}, {"the play button", "interp.play.s1", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        route().go(Page::interpreter);
        // Cleared so that the second case cannot pass on the id left by the first.
        route().setOpenSessionId(std::nullopt);
        // Starts as the opposite of what is expected, so the click itself has to set it: the row
        // turns playback off, the play button turns it on.
        route().setPlayOnOpen(!c.play);
        shown(list, c.anchor)->click();
        EXPECT_EQ(route().openSessionId(), "s1");
        EXPECT_EQ(route().sessionBack(), Page::interpreter);
        EXPECT_EQ(route().playOnOpen(), c.play);
        EXPECT_EQ(route().page(), Page::sessions);
    }

    route().go(Page::interpreter);
    shown(list, "interp.allSessions")->click();
    EXPECT_EQ(route().page(), Page::sessions);
    // No session was chosen on this way, so there is no page to return to from one.
    EXPECT_FALSE(route().sessionBack());
}

TEST_F(SessionListsTest, TheRecentListWithoutSessionsKeepsItsCaption) {
    RecentSessionsList list(state->ui(), state->settings(), state->records(), state->workspace(), 5);
    EXPECT_TRUE(shows(list, t("ws.lastSessions")));
    // The reason for the empty list waits for the landing, while the caption is there from the
    // start.
    EXPECT_FALSE(shows(list, t("s.se.off")));
    landed(list.load(), 1);
    EXPECT_TRUE(shows(list, t("ws.lastSessions")));
    EXPECT_TRUE(shows(list, t("s.se.off")));
    EXPECT_TRUE(shown(list, "interp.allSessions"));
}

}  // namespace
}  // namespace tolvex::test
