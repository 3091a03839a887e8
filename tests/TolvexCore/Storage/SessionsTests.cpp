#include <gtest/gtest.h>

#include <time.h>

#include <nlohmann/json.hpp>

#include "Storage/SessionPrinters.hpp"
#include "Storage/Sessions.hpp"
#include "support/TestPaths.hpp"

namespace tolvex {
namespace {

using nlohmann::json;
using namespace std::chrono;

SessionSentence sentence(std::int64_t id, std::string source, std::string translation = "",
                         std::optional<bool> joins = std::nullopt, std::optional<std::string> from = std::nullopt) {
    return {id, std::move(source), std::move(translation), joins, std::move(from)};
}

std::vector<std::int64_t> ids(const std::vector<SessionSentence>& sentences) {
    std::vector<std::int64_t> result;
    for (const auto& s : sentences) result.push_back(s.id);
    return result;
}

const char* fullSession = R"({
    "id": "1769850900123-a1b2c3", "title": "Meeting", "titleEdited": true,
    "createdAt": "2026-01-31T09:15:00.123Z", "updatedAt": "2026-01-31T09:20:00.000Z",
    "sourceLang": "pl", "targetLang": "en",
    "sentences": [{"id": 1, "source": "Dzień dobry", "translation": "Good morning", "joins": false, "from": "mic"},
                  {"id": 1700000000000, "source": "i tak dalej", "translation": "and so on"}],
    "translations": {"de": {"text": "Guten Morgen", "createdAt": "2026-01-31T09:21:00.000Z", "sentenceCount": 2}},
    "kind": "talk", "quality": "high"})";

TEST(Sessions, JsonRoundTripKeepsEveryField) {
    const auto session = sessionFromJson(json::parse(fullSession));
    ASSERT_TRUE(session);
    EXPECT_EQ(session->titleEdited, true);
    EXPECT_EQ(session->sentences[0].from, "mic");
    EXPECT_EQ(session->sentences[0].joins, false);
    EXPECT_EQ(session->sentences[1].id, 1'700'000'000'000);
    EXPECT_EQ(session->sentences[1].joins, std::nullopt);
    EXPECT_EQ(session->translations->at("de").sentenceCount, 2);
    EXPECT_EQ(session->kind, "talk");
    EXPECT_EQ(toJson(*session), json::parse(fullSession));
    EXPECT_EQ(sessionFromJson(toJson(*session)), session);
}

TEST(Sessions, AbsentFieldsAreLeftOutAndNullReadsAsAbsent) {
    const auto session = sessionFromJson(json::parse(R"({"id":"a","title":"","createdAt":"c","updatedAt":"u",
        "sourceLang":"en","targetLang":"de","sentences":[{"id":1,"source":"s","translation":"","joins":null}],
        "titleEdited":null,"kind":null,"unknown":[1,2]})"));
    ASSERT_TRUE(session);
    EXPECT_EQ(session->titleEdited, std::nullopt);
    EXPECT_EQ(session->translations, std::nullopt);
    EXPECT_EQ(session->kind, std::nullopt);
    EXPECT_EQ(toJson(*session), json::parse(R"({"id":"a","title":"","createdAt":"c","updatedAt":"u",
        "sourceLang":"en","targetLang":"de","sentences":[{"id":1,"source":"s","translation":""}]})"));
}

TEST(Sessions, ReadingIsStrictAboutRequiredKeysAndTypes) {
    const json base = json::parse(fullSession);
    struct Case {
        const char* pointer;
        json value;
    };  // value null: the key is removed
    for (const auto& [pointer, value] :
         {Case{"/sentences", nullptr}, Case{"/title", nullptr}, Case{"/sentences", json::object()},
          Case{"/titleEdited", 0}, Case{"/sentences/0/id", 1.5}, Case{"/sentences/0/id", "1"},
          Case{"/sentences/0/translation", nullptr}, Case{"/sentences/0/joins", "true"},
          Case{"/translations/de/sentenceCount", nullptr}, Case{"/translations/de/sentenceCount", 2.0},
          Case{"/translations", json::array()}, Case{"/kind", 3}, Case{"/createdAt", 1769850900}}) {
        json changed = base;
        if (value.is_null()) {
            const json::json_pointer at(pointer);
            changed[at.parent_pointer()].erase(at.back());
        } else {
            changed[json::json_pointer(pointer)] = value;
        }
        EXPECT_EQ(sessionFromJson(changed), std::nullopt) << pointer << " = " << value;
    }
    EXPECT_EQ(sessionFromJson(json::array()), std::nullopt);
}

TEST(Sessions, ALostPhraseIsStoredByNameAndStandsOnALineOfItsOwn) {
    auto untranslated = sentence(2, "and then the budget");
    untranslated.lost = PhraseLoss::untranslated;
    auto unrecognised = sentence(3, "");
    unrecognised.lost = PhraseLoss::unrecognised;
    auto session = *sessionFromJson(json::parse(fullSession));
    session.sentences = {sentence(1, "We went.", "Poszliśmy."), untranslated, unrecognised,
                         sentence(4, "and came back", "i wróciliśmy")};
    const json stored = toJson(session);
    EXPECT_EQ(stored["sentences"][1]["lost"], "untranslated");
    EXPECT_EQ(stored["sentences"][2]["lost"], "unrecognised");
    EXPECT_FALSE(stored["sentences"][3].contains("lost"));
    EXPECT_EQ(sessionFromJson(stored), session);
    EXPECT_EQ(Sessions::sessionText(session, Sessions::Side::source), "We went.\nand then the budget.\nand came back.");
    EXPECT_EQ(Sessions::mergeSentences({}, session.sentences), session.sentences);

    json unknown = stored;
    unknown["sentences"][1]["lost"] = "misheard";
    EXPECT_EQ(sessionFromJson(unknown)->sentences[1].lost, std::nullopt) << "a name of a later version reads as none";
    unknown["sentences"][1]["lost"] = 1;
    EXPECT_FALSE(sessionFromJson(unknown));
}

TEST(Sessions, SummaryCopiesTheHeadAndCountsSentences) {
    const auto session = *sessionFromJson(json::parse(fullSession));
    EXPECT_EQ(Sessions::summarizeSession(session),
              (InterpreterSessionSummary{"1769850900123-a1b2c3", "Meeting", "2026-01-31T09:15:00.123Z",
                                         "2026-01-31T09:20:00.000Z", "pl", "en", 2}));
}

TEST(Sessions, AutoTitleTakesTheFirstSentenceWithText) {
    const std::string cjk24 = "一二三四五六七八九十一二三四五六七八九十一二三四";
    struct Case {
        std::vector<SessionSentence> sentences;
        std::string title;
    };
    for (const auto& [sentences, title] :
         {Case{{}, ""}, Case{{sentence(1, " ", "\n"), sentence(2, "")}, ""},
          Case{{sentence(1, "Source only")}, "Source only"},
          Case{{sentence(1, "Has source", " \t "), sentence(2, "", "Next one")}, "Next one"},
          Case{{sentence(1, "", "Hello   world")}, "Hello world"},
          Case{{sentence(1, "one two three four five six seven")}, "one two three four five six…"},
          Case{{sentence(1, "Hello world -")}, "Hello world…"},
          Case{{sentence(1, "Well, that's it,")}, "Well, that's it…"}, Case{{sentence(1, cjk24)}, cjk24},
          Case{{sentence(1, cjk24 + "五")}, cjk24 + "…"}, Case{{sentence(1, "日本語 テキスト")}, "日本語 テキスト"},
          Case{{sentence(1, "Supercalifragilistic expialidocious antidisestablishmentarianism words")},
               "Supercalifragilistic expialidocious…"}}) {
        EXPECT_EQ(Sessions::autoTitle(sentences), title);
    }
}

TEST(Sessions, SessionTextJoinsLinesByTheSource) {
    const std::vector<SessionSentence> sentences{
        sentence(1, "We went.", "Poszliśmy."),
        sentence(2, "and then left", "Potem wyszliśmy"),  // the source continues: same line
        sentence(3, "   ", ""),                           // nothing on either side: skipped
        sentence(4, "Next day", "Następny dzień", true),
        sentence(5, "", "Bez źródła"),
        sentence(6, "New line?", "")};
    EXPECT_EQ(Sessions::sessionText(sentences, Sessions::Side::source), "We went and then left Next day.\nNew line?");
    EXPECT_EQ(Sessions::sessionText(sentences, Sessions::Side::translation),
              "Poszliśmy. Potem wyszliśmy Następny dzień.\nBez źródła.");
    EXPECT_EQ(Sessions::sessionSourceForTranslation(sentences),
              "We went and then left Next day.\nBez źródła.\nNew line?");
}

TEST(Sessions, ContinuationKeepsSmallIdsAndRenumbersOthers) {
    auto kept = Sessions::continuation({sentence(3, "c", "", std::nullopt, "x"), sentence(1, "a"), sentence(2, "b")});
    EXPECT_EQ(ids(kept.sentences), (std::vector<std::int64_t>{3, 1, 2}));
    EXPECT_EQ(kept.sentences[0].from, "x");
    EXPECT_EQ(kept.nextId, 4);
    EXPECT_EQ(Sessions::continuation({}).nextId, 1);
    EXPECT_EQ(Sessions::continuation({sentence((std::int64_t{1} << 40) - 1, "max")}).nextId, std::int64_t{1} << 40);

    for (std::int64_t odd : {std::int64_t{1'700'000'000'000}, std::int64_t{-1}}) {
        auto renumbered = Sessions::continuation({sentence(5, "a", "A", true, "x"), sentence(odd, "b")});
        EXPECT_EQ(ids(renumbered.sentences), (std::vector<std::int64_t>{1, 2}));
        EXPECT_EQ(renumbered.sentences[0], sentence(1, "a", "A", true));
        EXPECT_EQ(renumbered.nextId, 3);
    }
}

TEST(Sessions, MergeReplacesByIdAndAppendsNewSentences) {
    const auto merged = Sessions::mergeSentences(
        {sentence(1, "one", "", std::nullopt, "kept"), sentence(2, "two", "", std::nullopt, "dropped"),
         sentence(3, "three")},
        {sentence(2, "TWO (old)"), sentence(4, "four", "", std::nullopt, "gone"), sentence(2, "TWO", "DWA", true)});
    EXPECT_EQ(merged, (std::vector<SessionSentence>{sentence(1, "one", "", std::nullopt, "kept"),
                                                    sentence(2, "TWO", "DWA", true), sentence(3, "three"),
                                                    sentence(4, "four")}));
}

// Local times are read in the machine's zone, here set for the test.
class LocalZone {
public:
    explicit LocalZone(const char* zone) : zone_("TZ", zone) { tzset(); }
    ~LocalZone() { tzset(); }

private:
    test::ScopedEnv zone_;
};

TEST(Sessions, ParsesStoredAndLocalTimeTexts) {
    LocalZone zone("Europe/Warsaw");  // UTC+1 in winter
    const auto at = [](int h, int m, int s, int ms = 0) {
        return sys_days{year{2026} / 1 / 31} + hours(h) + minutes(m) + seconds(s) + milliseconds(ms);
    };
    struct Case {
        const char* text;
        std::optional<system_clock::time_point> date;
    };
    for (const auto& [text, date] :
         {Case{"2026-01-31T09:15:00.123Z", at(9, 15, 0, 123)}, Case{"2026-01-31T09:15:00Z", at(9, 15, 0)},
          Case{"2026-01-31T09:15:00+0100", at(8, 15, 0)}, Case{"2026-01-31T09:15:00.5+01:00", at(8, 15, 0, 500)},
          Case{"2026-01-31T09:15:00.123", at(8, 15, 0, 123)}, Case{"2026-01-31T09:15:00", at(8, 15, 0)},
          Case{" 2026-01-31T09:15 ", at(8, 15, 0)}, Case{"2026-01-31", at(0, 0, 0)}, Case{"yesterday", std::nullopt},
          Case{"2026-02-30", std::nullopt}, Case{"2026-01-31T24:00:00Z", std::nullopt},
          Case{"2026-01-31T09:15:00.Z", std::nullopt}, Case{"2026-01-31 09:15:00Z", std::nullopt}}) {
        EXPECT_EQ(Sessions::parseISODate(text), date) << text;
    }
}

TEST(Sessions, LocalDayUsesTheTimeZone) {
    EXPECT_EQ(Sessions::localDay("2026-03-05T10:00:00.000Z", "UTC"), "2026-03-05");
    EXPECT_EQ(Sessions::localDay("2026-05-03T23:30:00.000Z", "UTC"), "2026-05-03");
    EXPECT_EQ(Sessions::localDay("2026-05-03T23:30:00.000Z", "Europe/Warsaw"), "2026-05-04");
    EXPECT_EQ(Sessions::localDay("2026-05-03T01:30:00.000Z", "America/New_York"), "2026-05-02");
    EXPECT_EQ(Sessions::localDay("x", "UTC"), "NaN-NaN-NaN");
}

TEST(Sessions, GroupsByDayNewestFirst) {
    auto summary = [](std::string id, std::string createdAt) {
        return InterpreterSessionSummary{std::move(id), "", std::move(createdAt), "", "en", "de", 0};
    };
    const auto groups = Sessions::groupSessionsByDay(
        std::vector{summary("a", "2026-03-04T08:00:00.000Z"), summary("b", "2026-03-05T09:00:00.000Z"),
                    summary("c", "2026-03-05T09:00:00.000Z"), summary("d", "2026-03-05T07:00:00.000Z"),
                    summary("e", "not a date")},
        "UTC");
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].day, "NaN-NaN-NaN");  // "n" sorts after the digits
    EXPECT_EQ(groups[1].day, "2026-03-05");
    std::vector<std::string> ids;
    for (const auto& s : groups[1].sessions) ids.push_back(s.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"b", "c", "d"}));
    EXPECT_EQ(groups[2].day, "2026-03-04");
}

}  // namespace
}  // namespace tolvex
