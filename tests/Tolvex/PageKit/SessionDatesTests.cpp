/*
 * Pins down the words that session and history dates, lengths and language pairs get in English,
 * Russian and German. Test moments are given in UTC and the wanted labels in Berlin's summer or
 * winter time, so a formatter that worked in UTC would fail. The fixture fixes the time zone and
 * ICU's default locale, while a manual clock passed into the calls fixes "now"; the results
 * therefore do not depend on the machine or the day of the run.
 */
#include <gtest/gtest.h>

#include <unicode/locid.h>

#include <chrono>
#include <nlohmann/json.hpp>

#include "Concurrency/ManualClock.hpp"
#include "Localization/Localizer.hpp"
#include "PageKit/HistoryFormat.hpp"
#include "PageKit/SessionDates.hpp"
#include "Settings/SharedData.hpp"
#include "Storage/Sessions.hpp"
#include "support/ScopedTimeZone.hpp"

namespace tolvex {
namespace {

using namespace std::chrono;

// A UTC moment.
Clock::Date at(int year, unsigned month, unsigned day, int hour = 12, int minute = 0) {
    // Noon by default, so a date given without an hour falls on the same day in Berlin as in UTC.
    return sys_days{std::chrono::year{year} / month / day} + hours(hour) + minutes(minute);
}

Localizer texts(UILanguage language) { return Localizer(SharedData(SharedData::resourceFile()).texts(), language); }

// German as if fully translated (its table the English one), so that dates follow the German locale.
Localizer germanTexts() {
    nlohmann::json texts = SharedData(SharedData::resourceFile()).texts();
    // Only this copy changes. With English words in the German table, a German word in a wanted
    // label must come from the locale data and not from the table.
    texts["de"] = texts["en"];
    return Localizer(texts, UILanguage::de);
}

// Berlin's time zone and weeks from Monday, whatever the machine says.
class SessionDatesTest : public testing::Test {
protected:
    // The members are initialized before this body runs, so before_ holds the machine's own
    // locale, and the localizers too are built before the default changes.
    SessionDatesTest() : before_(icu::Locale::getDefault()) {
        UErrorCode status = U_ZERO_ERROR;
        // The week start hangs on this: the bucket cases use English texts and still expect Sunday
        // to close the week.
        icu::Locale::setDefault(icu::Locale("de_DE"), status);
    }
    ~SessionDatesTest() override {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(before_, status);
    }

    // Declared first, so the zone is in place before the other members are built and is the last
    // of them to be destroyed.
    test::ScopedTimeZone zone_{"Europe/Berlin"};
    icu::Locale before_;
    Localizer en = texts(UILanguage::en);
    Localizer ru = texts(UILanguage::ru);
    Localizer de = germanTexts();
};

TEST_F(SessionDatesTest, BucketsByDayAndWeek) {
    struct Case {
        Clock::Date now;
        Clock::Date date;
        const char* key;  // empty: month and year
    };
    const Clock::Date wednesday = at(2026, 6, 17, 10);
    // 17 June 2026 is a Wednesday, so its week runs from Monday the 15th and the week before from
    // the 8th to the 14th. Yesterday wins over the week: seen from Monday the 15th, Sunday the
    // 14th is "yesterday", not "last week".
    const Case cases[] = {
        {wednesday, at(2026, 6, 17, 6), "s.se.today"},
        {wednesday, at(2026, 6, 16, 21), "s.se.yesterday"},                   // 23:00 in Berlin
        {wednesday, at(2026, 6, 15, 8), "s.se.thisWeek"},                     // two days ago, this week from Monday
        {wednesday, at(2026, 6, 18, 8), "s.se.thisWeek"},                     // tomorrow
        {wednesday, at(2026, 6, 14, 8), "s.se.lastWeek"},                     // Sunday before
        {wednesday, at(2026, 6, 8, 8), "s.se.lastWeek"},                      // Monday a week before
        {wednesday, at(2026, 6, 7, 8), ""},                                   // ten days ago
        {at(2026, 6, 15, 10), at(2026, 6, 14, 20), "s.se.yesterday"},         // yesterday in the week before
        {at(2026, 6, 17, 0, 30), at(2026, 6, 16, 21, 30), "s.se.yesterday"},  // 23:30 in Berlin, not UTC's day
    };
    for (const auto& c : cases) {
        ManualClock clock(c.now);
        const std::string want = *c.key ? en(c.key) : "June 2026";
        EXPECT_EQ(SessionDates::bucket(c.date, en, clock), want) << c.key;
    }
    ManualClock clock(wednesday);
    // Compares just the opening bytes and, below, the year, so what the Russian locale adds around
    // them does not matter. The capital first letter does.
    EXPECT_EQ(SessionDates::bucket(at(2026, 3, 5), ru, clock).substr(0, std::string("Март").size()), "Март");
    EXPECT_NE(SessionDates::bucket(at(2026, 3, 5), ru, clock).find("2026"), std::string::npos);
}

TEST_F(SessionDatesTest, RowsShowTheTimeNearTodayElseDayAndMonth) {
    ManualClock clock(at(2026, 6, 17, 10));
    // "Now" is noon in Berlin. Today and yesterday give the time, 18:30 UTC becoming 20:30; three
    // days back gives the day and month.
    const std::pair<Clock::Date, std::string> cases[] = {
        {at(2026, 6, 17, 7, 5), "09:05"},
        {at(2026, 6, 16, 18, 30), "20:30"},
        {at(2026, 6, 14, 8), "14. Juni"},
    };
    for (const auto& [date, label] : cases) EXPECT_EQ(SessionDates::when(date, de, clock), label);
    EXPECT_EQ(SessionDates::time(at(2026, 6, 17, 7, 5), de), "09:05");
}

TEST_F(SessionDatesTest, LengthsInWholeMinutes) {
    // Seconds are rounded to the nearest minute, halves up, before hours are split off: 3570 s is
    // 59.5 min, so 60, so "1 h 0 min". 29 s rounds to 0 and is raised to 1, as is a negative
    // length.
    const std::pair<double, std::string> cases[] = {
        {29, "1 min"},       {89, "1 min"},       {90, "2 min"},   {3569, "59 min"},
        {3570, "1 h 0 min"}, {7290, "2 h 2 min"}, {-300, "1 min"},
    };
    for (const auto& [seconds, label] : cases) EXPECT_EQ(SessionDates::duration(seconds, en), label) << seconds;

    struct Case {
        const char* created;
        const char* updated;
        std::optional<std::string> length;
    };
    // A start or end that cannot be read gives no length, while an end before the start gives the
    // one-minute minimum. Fractions of a second are accepted: 7500.5 s rounds to 125 min, "2 h 5
    // min".
    const Case summaries[] = {
        {"2026-06-17T10:00:00.000Z", "2026-06-17T10:30:00.000Z", "30 min"},
        {"2026-06-17T10:00:00Z", "2026-06-17T12:05:00.5Z", "2 h 5 min"},
        {"yesterday", "2026-06-17T10:30:00Z", std::nullopt},
        {"2026-06-17T10:00:00Z", "", std::nullopt},
        {"2026-06-17T10:30:00Z", "2026-06-17T10:00:00Z", "1 min"},
    };
    for (const auto& c : summaries) {
        InterpreterSessionSummary summary;
        summary.createdAt = c.created;
        summary.updatedAt = c.updated;
        EXPECT_EQ(SessionDates::length(summary, en), c.length) << c.created << " " << c.updated;
    }
}

TEST_F(SessionDatesTest, LanguagePairs) {
    struct Case {
        const char* source;
        const char* target;
        std::string pair;
    };
    // Only a source of exactly "auto" gets the word from the texts; as a target, or spelled
    // "Auto", it is upper-cased like any other code.
    const Case cases[] = {
        {"auto", "de", en("ws.auto") + " \u2192 DE"},
        {"en", "auto", "EN \u2192 AUTO"},
        {"Auto", "en", "AUTO \u2192 EN"},
    };
    for (const auto& c : cases) EXPECT_EQ(SessionDates::langs(c.source, c.target, en), c.pair);
}

TEST_F(SessionDatesTest, HistoryLabels) {
    ManualClock clock(at(2026, 6, 17, 10));
    struct Case {
        Clock::Date date;
        const Localizer& t;
        bool lower;
        std::string label;
    };
    // The lower flag decides the first letter of "today" or "yesterday" and leaves "Feb." alone.
    // The year appears only where it differs from the clock's, as for December 2025. English puts
    // a narrow no-break space before AM.
    const Case cases[] = {
        {at(2026, 6, 17, 7, 5), en, true, "today, 9:05\u202fAM"},
        {at(2026, 6, 17, 7, 5), en, false, "Today, 9:05\u202fAM"},
        {at(2026, 6, 16, 7, 5), de, false, "Gestern, 09:05"},
        {at(2026, 6, 16, 7, 5), de, true, "gestern, 09:05"},
        {at(2026, 6, 16, 7, 5), ru, false, "Вчера, 09:05"},
        {at(2026, 6, 16, 22, 5), de, false, "Heute, 00:05"},  // midnight has passed in Berlin
        {at(2026, 2, 3), de, true, "3. Feb."},
        {at(2025, 12, 30), de, true, "30. Dez. 2025"},
    };
    for (const auto& c : cases) EXPECT_EQ(HistoryFormat::when(c.date, c.t, c.lower, clock), c.label);
}

}  // namespace
}  // namespace tolvex
