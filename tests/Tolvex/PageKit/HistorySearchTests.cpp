#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <thread>

#include "App/Skin.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/Look.hpp"
#include "PageKit/HistoryFormat.hpp"
#include "PageKit/HistorySearch.hpp"
#include "PageKit/MarkedText.hpp"
#include "Tolvex/Pages/PagesStateFixture.hpp"
#include "support/qt/KitFixture.hpp"

namespace tolvex::test {
namespace {

using namespace std::chrono_literals;

// Each group as its kind and the ids of its hits.
using Found = std::vector<std::pair<std::string, std::vector<std::string>>>;

// What the palette searches: every saved session and the kept entries, with `shown` hits of each kind.
HistorySearch::Matches matchesOf(AppState& state, const std::string& query, int shown = 6) {
    return {state.ui(), state.settings(), state.records(), state.records().sessions().list(), query, shown};
}

Found found(const std::vector<HistorySearch::Group>& groups) {
    Found result;
    for (const auto& group : groups) {
        std::vector<std::string> ids;
        for (const HistoryHit& hit : group.hits) ids.push_back(hit.id);
        result.emplace_back(group.kind, ids);
    }
    return result;
}

class HistorySearchTest : public PagesStateFixture {
protected:
    HistorySearchTest() {
        build();
        storeSession("s1", "Café meeting", iso(now() - 1h), iso(now() - 1h));
        storeSession("s2", "weekly meeting notes", iso(now() - 2h), iso(now() - 2h));
        storeSession("s3", "", iso(now() - 3h), "not a date", "auto", "de");
        storeSession("s4", "Plan  B", iso(now() - 4h), iso(now() - 4h));
        storeEntry("t1", Kind::translation, "Café au lait", "Coffee with milk", 10min, "fr", "en");
        storeEntry("d1", Kind::dictation, "", "notes from the meeting", 20min);
        storeEntry("c1", Kind::correction, "teh meeting", "the meeting", 30min);
        storeEntry("t2", Kind::translation, "Guten Tag", "Good day", 40min, "de", "en");
        storeEntry("d2", Kind::dictation, "", "Straße und Platz", 50min);
    }
};

TEST_F(HistorySearchTest, GroupsTheHitsOfEachKindNewestFirst) {
    struct Case {
        const char* query;
        const char* kind;
        int limit;
        Found want;
    };
    const Case cases[] = {
        {"",
         "all",
         6,
         {{"interpreter", {"s-s1", "s-s2", "s-s3", "s-s4"}},
          {"translation", {"t1", "t2"}},
          {"dictation", {"d1", "d2"}},
          {"correction", {"c1"}}}},
        {"",
         "all",
         1,
         {{"interpreter", {"s-s1"}}, {"translation", {"t1"}}, {"dictation", {"d1"}}, {"correction", {"c1"}}}},
        // Spaces alone: every entry (no words), but only the sessions whose title holds them.
        {"  ",
         "all",
         6,
         {{"interpreter", {"s-s4"}},
          {"translation", {"t1", "t2"}},
          {"dictation", {"d1", "d2"}},
          {"correction", {"c1"}}}},
        // Accents count in titles only.
        {"cafe", "all", 6, {{"translation", {"t1"}}}},
        {"CAFÉ", "all", 6, {{"interpreter", {"s-s1"}}, {"translation", {"t1"}}}},
        // Words in any order in entries; the whole query as written in titles.
        {"meeting notes", "all", 6, {{"interpreter", {"s-s2"}}, {"dictation", {"d1"}}}},
        {"notes meeting", "all", 6, {{"dictation", {"d1"}}}},
        {"strasse", "all", 6, {{"dictation", {"d2"}}}},
        {"", "translation", 6, {{"translation", {"t1", "t2"}}}},
        {"", "interpreter", 6, {{"interpreter", {"s-s1", "s-s2", "s-s3", "s-s4"}}}},
        {"meeting", "correction", 6, {{"correction", {"c1"}}}},
        {"nothing like it", "all", 6, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.query) + " / " + c.kind);
        EXPECT_EQ(found(matchesOf(*state, c.query, c.limit).groups(state->workspace(), c.kind)), c.want);
    }
}

TEST_F(HistorySearchTest, HitsShowTheirTitleDateAndLanguages) {
    const Localizer& t = state->ui().t();
    const auto when = [&](Clock::Duration age) { return HistoryFormat::when(now() - age, t, true, manualClock); };
    std::map<std::string, HistoryHit> hits;
    for (const auto& group : matchesOf(*state, "").groups(state->workspace(), "all"))
        for (const HistoryHit& hit : group.hits) hits[hit.id] = hit;
    struct Case {
        const char* id;
        std::string icon, title, detail;
    };
    const Case cases[] = {
        {"s-s1", "interp", "Café meeting", when(1h) + " · EN → RU"},
        {"s-s3", "interp", t("ws.untitledSession"), t("ws.auto") + " → DE"},  // an unreadable last change
        {"t1", "translate", "Coffee with milk", when(10min) + " · FR → EN"},
        {"d1", "mic", "notes from the meeting", when(20min)},  // no languages
        {"c1", "correct", "the meeting", when(30min)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        ASSERT_TRUE(hits.contains(c.id));
        EXPECT_EQ(hits[c.id].icon, c.icon);
        EXPECT_EQ(hits[c.id].title, c.title);
        EXPECT_EQ(hits[c.id].detail, c.detail);
    }
    EXPECT_NE(when(1h).find(", "), std::string::npos);  // today's word and the time
}

TEST_F(HistorySearchTest, OpeningAHitGoesWhereItsKindLives) {
    WorkspaceRoute& route = state->workspace();
    const auto hit = [&](const std::string& id) {
        for (const auto& group : matchesOf(*state, "").groups(state->workspace(), "all"))
            for (const HistoryHit& each : group.hits)
                if (each.id == id) return each;
        return HistoryHit{};
    };
    route.setSessionBack(WorkspacePage::interpreter);
    route.setPlayOnOpen(true);
    hit("s-s2").open();
    EXPECT_EQ(route.openSessionId(), "s2");
    EXPECT_EQ(route.page(), WorkspacePage::sessions);
    EXPECT_EQ(route.sessionBack(), WorkspacePage::interpreter);  // left alone
    EXPECT_TRUE(route.playOnOpen());

    const std::pair<const char*, WorkspacePage> entries[] = {
        {"t1", WorkspacePage::translate}, {"c1", WorkspacePage::correct}, {"d1", WorkspacePage::dictation}};
    for (const auto& [id, page] : entries) {
        route.setOpenEntry(std::nullopt);
        hit(id).open();
        EXPECT_EQ(route.page(), page) << id;
        ASSERT_TRUE(route.openEntry()) << id;
        EXPECT_EQ(route.openEntry()->id, id);
    }
}

// A search superseded before it ends stops where it is: asked at once, it finds nothing.
TEST_F(HistorySearchTest, ASearchAskedToStopEndsWithNothingFound) {
    const auto reading = HistorySearch::Matches::Reading::of(state->ui(), state->settings(), state->records(), "");
    const auto sessions = state->records().sessions().list();
    EXPECT_EQ(HistorySearch::Matches(state->records().history(), sessions, reading, 6).count("all"), 9);
    std::stop_source stop;
    stop.request_stop();
    const HistorySearch::Matches stopped(state->records().history(), sessions, reading, 6, stop.get_token());
    EXPECT_EQ(stopped.count("all"), 0);
    EXPECT_TRUE(stopped.groups(state->workspace(), "all").empty());
}

// The search finds the query's words in the hits' titles with the hits, on the thread it runs on, so that the main
// thread only shows them.
TEST_F(HistorySearchTest, TheHitsComeWithTheMarksOfTheQueryInTheirTitles) {
    const auto reading =
        HistorySearch::Matches::Reading::of(state->ui(), state->settings(), state->records(), "meeting no");
    const auto sessions = state->records().sessions().list();
    std::optional<HistorySearch::Matches> matches;
    std::thread([&] { matches.emplace(state->records().history(), sessions, reading, 6); }).join();
    std::map<std::string, std::vector<std::string>> marked;
    for (const auto& group : matches->groups(state->workspace(), "all"))
        for (const HistoryHit& hit : group.hits)
            for (const QueryMarks::Mark& mark : hit.titleMarks)
                marked[hit.id].push_back(hit.title.substr(mark.begin, mark.end - mark.begin));
    const std::map<std::string, std::vector<std::string>> expected{{"s-s2", {"meeting", "no"}},
                                                                   {"d1", {"meeting", "no"}}};
    EXPECT_EQ(marked, expected);
}

// The palette's counts: at most 1000 of each kind.
class HistorySearchCountTest : public PagesStateFixture {};

TEST_F(HistorySearchCountTest, CountsAtMostAThousandOfEachKind) {
    nlohmann::json stored = nlohmann::json::array();
    for (int i = 0; i < 1500; ++i) {
        stored.push_back({{"id", "d" + std::to_string(i)},
                          {"kind", "dictation"},
                          {"date", InternetDate::format(now() - std::chrono::seconds(i), false)},
                          {"source", ""},
                          {"result", "standup number " + std::to_string(i)}});
    }
    stored.push_back({{"id", "t"},
                      {"kind", "translation"},
                      {"date", InternetDate::format(now(), false)},
                      {"source", "Hallo"},
                      {"result", "Hello"}});
    std::ofstream(support() / "history.json") << stored.dump();
    build();
    for (const char* id : {"a", "b", "c"}) storeSession(id, std::string("Standup ") + id, iso(now()), iso(now()));
    storeSession("other", "Retro", iso(now()), iso(now()));

    EXPECT_EQ(matchesOf(*state, "standup").count("all"), 1003);
    EXPECT_EQ(matchesOf(*state, "standup").count("dictation"), 1000);
    EXPECT_EQ(matchesOf(*state, "standup").count("interpreter"), 3);
    EXPECT_EQ(matchesOf(*state, "standup").count("translation"), 0);
    EXPECT_EQ(matchesOf(*state, "").count("all"), 1000 + 1 + 4);
}

TEST(MarkedTextMarks, MarkWholeCharactersOfEveryWord) {
    struct Case {
        const char* name;
        std::string text;
        std::string query;
        std::vector<std::string> marked;  // the marked stretches in order
    };
    const Case cases[] = {
        {"case and accents aside", "ab Ab áb xb", "ab", {"ab", "Ab", "áb"}},
        {"one-character words are not marked", "a b ab", "a b", {}},
        {"every word, in query order", "blue sky, blue sea", "sea blue", {"sea", "blue", "blue"}},
        {"overlapping words mark again", "abcd", "abc bcd", {"abc", "bcd"}},
        {"only spaces split the query", "a\tb", "a\tb", {"a\tb"}},
        {"ß read as ss", "Straße", "ss", {"ß"}},
        {"a hit that starts inside ß takes it whole", "ßa", "sa", {"ßa"}},
        {"STRASSE and straße alike", "STRASSE oder Straße", "straße", {"STRASSE", "Straße"}},
        {"decomposed letters", "Cafe\u0301 cafe", "café", {"Cafe\u0301", "cafe"}},
        {"combining marks before the hit", "e\u0301e\u0301 abc", "abc", {"abc"}},
        {"emoji before the hit", "👍🏽👨‍👩‍👧 hello", "HELLO", {"hello"}},
        {"CJK before the hit", "東京で meeting", "meet", {"meet"}},
        {"CJK words", "東京で東京", "東京", {"東京", "東京"}},
        {"Cyrillic", "Привет, ПРИВЕТ, привёт", "привет", {"Привет", "ПРИВЕТ", "привёт"}},
        {"HTML-like text is text", "<b>x</b><img src=x>", "<b>", {"<b>"}},
        {"no query", "anything", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> marked;
        for (const QueryMarks::Mark& mark : QueryMarks::of(c.text, c.query))
            marked.push_back(c.text.substr(mark.begin, mark.end - mark.begin));
        EXPECT_EQ(marked, c.marked);
    }
}

TEST(MarkedTextLine, PaintsTheMarkUnderTheMarkedCharactersOnly) {
    struct Case {
        std::string text;
        std::string query;
        std::string before;  // the text left of the mark
        std::string marked;
    };
    const Case cases[] = {
        {"東京で meeting", "meet", "東京で ", "meet"},
        {"👍🏽 Straße", "ss", "👍🏽 Stra", "ß"},
        {"e\u0301e\u0301 abc", "abc", "e\u0301e\u0301 ", "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        MarkedText line(c.text, c.query);
        line.setFont(kit::font(14));
        line.resize(400, line.sizeHint().height());
        const QImage image = painted(line);
        const QFontMetricsF metrics(line.font());
        const double start = metrics.horizontalAdvance(QString::fromStdString(c.before));
        const double end = metrics.horizontalAdvance(QString::fromStdString(c.before + c.marked));
        // The mark's ground shows just inside its stretch and not before or after it.
        const auto ground = [&](double x) { return image.pixelColor(int(x), 1).alpha() > 0; };
        EXPECT_TRUE(ground(start + 1));
        EXPECT_TRUE(ground(end - 1));
        EXPECT_FALSE(ground(start - 2));
        EXPECT_FALSE(ground(end + 2));
    }
}

// The marks look as the text layout's own selections would paint them, ground and ink, in every script the line
// draws by itself and in one whose text runs right to left.
TEST(MarkedTextLine, LooksAsTheLayoutsSelectionsWouldPaintIt) {
    const std::pair<std::string, std::string> cases[] = {{"alpha beta gamma beta", "beta"},
                                                         {"Привет, мир привет", "привет"},
                                                         {"東京で meeting 東京", "東京"},
                                                         {"שלום עולם shalom", "עולם"}};
    for (const auto& [text, query] : cases) {
        SCOPED_TRACE(text);
        MarkedText line(text, query);
        line.setFont(kit::font(14));
        line.resize(400, line.sizeHint().height() + 6);
        const QImage image = painted(line);

        QImage expected(line.size(), QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::transparent);
        {
            const QString shown = QString::fromStdString(text);
            QTextLayout layout(shown, line.font());
            QTextOption option;
            option.setWrapMode(QTextOption::NoWrap);
            option.setTextDirection(line.layoutDirection());
            layout.setTextOption(option);
            layout.beginLayout();
            layout.createLine().setLineWidth(line.width());
            layout.endLayout();
            QTextCharFormat marked;
            marked.setForeground(kit::resolve(A::markText, &line));
            marked.setBackground(QColor(139, 128, 255, 64));
            QList<QTextLayout::FormatRange> ranges;
            for (const QueryMarks::Mark& mark : line.marks()) {
                const int begin = int(QString::fromStdString(text.substr(0, mark.begin)).size());
                const int length = int(QString::fromStdString(text.substr(mark.begin, mark.end - mark.begin)).size());
                ranges.push_back({begin, length, marked});
            }
            ASSERT_FALSE(ranges.empty());
            QPainter painter(&expected);
            painter.setPen(kit::resolve(A::fg, &line));
            layout.draw(&painter, QPointF(0, (line.height() - QFontMetricsF(line.font()).height()) / 2), ranges);
        }
        const QImage reference = expected.convertToFormat(QImage::Format_ARGB32);
        int differing = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor a = image.pixelColor(x, y);
                const QColor b = reference.pixelColor(x, y);
                differing += std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                                       std::abs(a.blue() - b.blue()), std::abs(a.alpha() - b.alpha())}) > 24;
            }
        }
        // A few pixels at a band's edge may round the other way.
        EXPECT_LE(differing, 2 * image.height());
    }
}

// A line kept and filled anew, as the palette's rows are: each new query, text and width shows its own marks only.
TEST(MarkedTextLine, ANewQueryTextOrWidthMovesTheMarks) {
    MarkedText line("alpha beta gamma", "beta");
    line.setFont(kit::font(14));
    line.resize(400, line.sizeHint().height());
    const QFontMetricsF metrics(line.font());
    const auto at = [&](const std::string& before, const std::string& word) {
        return std::pair{metrics.horizontalAdvance(QString::fromStdString(before)),
                         metrics.horizontalAdvance(QString::fromStdString(before + word))};
    };
    const auto ground = [](const QImage& image, double x) { return image.pixelColor(int(x), 1).alpha() > 0; };
    const auto beta = at("alpha ", "beta");
    const auto gamma = at("alpha beta ", "gamma");
    ASSERT_TRUE(ground(painted(line), beta.first + 1));

    line.setText("alpha beta gamma", "gamma");
    QImage image = painted(line);
    EXPECT_TRUE(ground(image, gamma.first + 1));
    EXPECT_FALSE(ground(image, beta.first + 1));

    line.setText("gamma alpha beta", "gamma");
    image = painted(line);
    EXPECT_TRUE(ground(image, 1));
    EXPECT_FALSE(ground(image, gamma.first + 1));
    EXPECT_EQ(line.sizeHint().width(), int(std::ceil(metrics.horizontalAdvance("gamma alpha beta"))));

    // Too narrow for the marked word at the end: it is cut off with the rest, and so is its mark.
    line.setText("alpha beta gamma", "gamma");
    line.resize(int(gamma.first), line.height());
    image = painted(line);
    for (int x = 0; x < image.width(); ++x) EXPECT_FALSE(ground(image, x)) << x;
}

// A list's rows take one width with its scroll bar and another without: a line keeps its layout for both, so a key
// that brings the bar or takes it away lays out no row whose text stayed. A new text, or a third width, is laid out
// again, and each width shows its own cut.
TEST(MarkedTextLine, KeepsItsLineForTwoWidths) {
    MarkedText line("alpha beta gamma delta epsilon zeta eta theta", "beta");
    line.setFont(kit::font(14));
    const int whole = line.sizeHint().width();
    const int wide = whole * 2 / 3;
    const int narrow = whole / 2;
    line.resize(wide, line.sizeHint().height());
    const QImage wideLine = painted(line);
    line.resize(narrow, line.height());
    const QImage narrowLine = painted(line);
    EXPECT_NE(narrowLine, wideLine);
    for (int turn = 0; turn < 3; ++turn) {
        line.resize(wide, line.height());
        EXPECT_EQ(painted(line), wideLine);
        line.resize(narrow, line.height());
        EXPECT_EQ(painted(line), narrowLine);
    }
    EXPECT_EQ(line.layoutsForTesting(), 2);
    line.setText("alpha beta gamma delta epsilon zeta eta theta", "gamma");  // new marks only: the same line
    painted(line);
    EXPECT_EQ(line.layoutsForTesting(), 2);
    line.resize(whole / 3, line.height());
    painted(line);
    EXPECT_EQ(line.layoutsForTesting(), 3);
    line.setText("theta eta zeta epsilon delta gamma beta alpha", "beta");
    painted(line);
    line.resize(narrow, line.height());
    painted(line);
    EXPECT_EQ(line.layoutsForTesting(), 5);
}

// A kept line paints as a line made anew in the same state would, after each change a palette's row sees between
// keys: new marks, a new text, a width, a skin, an appearance, a font. New marks alone draw no glyph again.
TEST(MarkedTextLine, AKeptLinePaintsAsANewOneAfterEachChange) {
    struct Case {
        const char* name;
        std::function<void(MarkedText&)> change;
        bool newInk;
    };
    const auto same = [](MarkedText&) {};
    const Case cases[] = {
        {"marks", [](MarkedText& line) { line.setText("alpha beta gamma", "gamma"); }, false},
        {"text", [](MarkedText& line) { line.setText("gamma delta alpha", "alpha"); }, true},
        {"width", [](MarkedText& line) { line.resize(line.width() / 2, line.height()); }, true},
        // The line's colours are the same in every skin: it draws nothing again.
        {"skin", [](MarkedText&) { Skins::setCurrent(Skin::graphite); }, false},
        {"appearance", [](MarkedText& line) { kit::forceAppearance(&line, Appearance::dark); }, true},
        {"font", [](MarkedText& line) { line.setFont(kit::font(17)); }, true},
        {"nothing", same, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MarkedText kept("alpha beta gamma", "beta");
        kept.setFont(kit::font(14));
        kept.resize(kept.sizeHint().width() * 3 / 4, kept.sizeHint().height() + 4);
        const QImage before = painted(kept);
        const int inks = kept.inksForTesting();
        c.change(kept);
        const QImage after = painted(kept);
        // Changed before it measures or paints anything, at the kept line's size.
        MarkedText fresh("alpha beta gamma", "beta");
        fresh.setFont(kit::font(14));
        c.change(fresh);
        fresh.resize(kept.size());
        EXPECT_EQ(kept.sizeHint(), fresh.sizeHint());
        EXPECT_EQ(after, painted(fresh));
        if (c.newInk) {
            EXPECT_NE(after, before);
        } else {
            EXPECT_EQ(kept.inksForTesting(), inks);
        }
        resetKit();
    }
}

}  // namespace
}  // namespace tolvex::test
