/*
 * Writes dates and times as a locale does and compares or moves them by calendar spans, all
 * through ICU. The text functions turn the language tag into a locale, build a formatter and end
 * in UTF-8, with an empty string for a failure. The calendar functions take no tag: they use ICU's
 * default locale and time zone, and report failure as an empty optional, or as false from
 * sameSpan.
 */
#include "Localization/DateText.hpp"

#include <unicode/calendar.h>
#include <unicode/datefmt.h>
#include <unicode/dtptngen.h>
#include <unicode/locid.h>
#include <unicode/reldatefmt.h>
#include <unicode/smpdtfmt.h>

#include <memory>

namespace tolvex::DateText {

namespace {

std::optional<icu::Locale> localeOf(std::string_view localeTag) {
    UErrorCode status = U_ZERO_ERROR;
    auto locale = icu::Locale::forLanguageTag(icu::StringPiece(localeTag.data(), localeTag.size()), status);
    if (U_FAILURE(status)) return std::nullopt;
    return locale;
}

UDate udate(std::chrono::system_clock::time_point date) {
    // ICU counts milliseconds since 1970 as a floating-point number; the cast drops anything
    // finer, so 1.9 ms becomes 1.
    return static_cast<UDate>(std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count());
}

std::string written(const icu::DateFormat* format, std::chrono::system_clock::time_point date) {
    // createTimeInstance reports failure with a null pointer instead of a status, so this check
    // serves shortTime and mediumTime.
    if (!format) return "";
    icu::UnicodeString text;
    format->format(udate(date), text);
    std::string utf8;
    return text.toUTF8String(utf8);
}

std::unique_ptr<icu::Calendar> calendarAt(std::chrono::system_clock::time_point date) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(status));
    if (U_FAILURE(status)) return nullptr;
    calendar->setTime(udate(date), status);
    // The conditional builds a new unique_ptr, which cannot be copied, so the move has to be
    // written out.
    return U_SUCCESS(status) ? std::move(calendar) : nullptr;
}

}  // namespace

std::string withSkeleton(std::chrono::system_clock::time_point date, std::u16string_view skeleton,
                         std::string_view localeTag) {
    const auto locale = localeOf(localeTag);
    if (!locale) return "";
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(*locale, status));
    if (U_FAILURE(status)) return "";
    // The skeleton only names the fields; the locale gives their order and punctuation. "dMMM"
    // becomes "MMM d" in en-US and "d. MMM" in de-DE.
    const auto pattern =
        generator->getBestPattern(icu::UnicodeString(skeleton.data(), int32_t(skeleton.size())), status);
    if (U_FAILURE(status)) return "";
    icu::SimpleDateFormat format(pattern, *locale, status);
    if (U_FAILURE(status)) return "";
    return written(&format, date);
}

std::string shortTime(std::chrono::system_clock::time_point date, std::string_view localeTag) {
    const auto locale = localeOf(localeTag);
    if (!locale) return "";
    const std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, *locale));
    return written(format.get(), date);
}

std::string mediumTime(std::chrono::system_clock::time_point date, std::string_view localeTag) {
    const auto locale = localeOf(localeTag);
    if (!locale) return "";
    const std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createTimeInstance(icu::DateFormat::kMedium, *locale));
    return written(format.get(), date);
}

std::string dayWord(bool yesterday, std::string_view localeTag) {
    const auto locale = localeOf(localeTag);
    if (!locale) return "";
    UErrorCode status = U_ZERO_ERROR;
    // Written as a label starts: "Today", "Gestern", "Вчера".
    icu::RelativeDateTimeFormatter formatter(*locale, nullptr, UDAT_STYLE_LONG,
                                             UDISPCTX_CAPITALIZATION_FOR_BEGINNING_OF_SENTENCE, status);
    icu::UnicodeString text;
    formatter.format(yesterday ? UDAT_DIRECTION_LAST : UDAT_DIRECTION_THIS, UDAT_ABSOLUTE_DAY, text, status);
    // One check covers the constructor and the format call, since ICU functions do nothing once
    // status holds a failure.
    if (U_FAILURE(status)) return "";
    std::string utf8;
    return text.toUTF8String(utf8);
}

// Defined here so that the header needs no ICU types.
struct CalendarReader::Calendar {
    std::unique_ptr<icu::Calendar> calendar;
};

CalendarReader::CalendarReader() : calendar_(std::make_unique<Calendar>()) {
    UErrorCode status = U_ZERO_ERROR;
    calendar_->calendar.reset(icu::Calendar::createInstance(status));
    // A null calendar marks the failure, and key then answers none for every date.
    if (U_FAILURE(status)) calendar_->calendar.reset();
}

// Stands here because destroying the unique_ptr needs the complete Calendar type.
CalendarReader::~CalendarReader() = default;

std::optional<SpanKey> CalendarReader::key(std::chrono::system_clock::time_point date) const {
    icu::Calendar* calendar = calendar_->calendar.get();
    if (!calendar) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    // Although key is const, it sets the one shared calendar, so calls on the same reader must not
    // overlap between threads.
    calendar->setTime(udate(date), status);
    const SpanKey key{calendar->get(UCAL_ERA, status),          calendar->get(UCAL_YEAR, status),
                      calendar->get(UCAL_DAY_OF_YEAR, status),  calendar->get(UCAL_YEAR_WOY, status),
                      calendar->get(UCAL_WEEK_OF_YEAR, status), calendar->get(UCAL_MONTH, status)};
    if (U_FAILURE(status)) return std::nullopt;
    return key;
}

bool sameSpan(const SpanKey& a, const SpanKey& b, CalendarSpan span) {
    switch (span) {
        case CalendarSpan::day:
            // The day number alone repeats each year, and the year number repeats across eras: 1
            // BC and 1 AD both have year 1.
            return a.era == b.era && a.year == b.year && a.dayOfYear == b.dayOfYear;
        case CalendarSpan::week:
            // Weeks need their own year: 30 December 2024 lies in week 1 of week year 2025,
            // together with 1 January 2025, though the calendar years differ.
            return a.weekYear == b.weekYear && a.week == b.week;
        case CalendarSpan::year:
            return a.era == b.era && a.year == b.year;
    }
    return false;
}

bool sameSpan(std::chrono::system_clock::time_point a, std::chrono::system_clock::time_point b, CalendarSpan span) {
    const CalendarReader reader;
    const auto first = reader.key(a);
    const auto second = reader.key(b);
    // A date that cannot be read shares no span, not even with itself.
    return first && second && sameSpan(*first, *second, span);
}

std::optional<std::chrono::system_clock::time_point> moved(std::chrono::system_clock::time_point date,
                                                           CalendarSpan span, int amount) {
    const auto calendar = calendarAt(date);
    if (!calendar) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    const auto field = span == CalendarSpan::day    ? UCAL_DATE
                       : span == CalendarSpan::week ? UCAL_WEEK_OF_YEAR
                                                    : UCAL_YEAR;
    // The calendar adds fields, not fixed lengths: a day across a clock change keeps its time of
    // day though it lasts 23 or 25 hours, and 29 February 2024 plus one year gives 28 February
    // 2025.
    calendar->add(field, amount, status);
    const UDate millis = calendar->getTime(status);
    if (U_FAILURE(status)) return std::nullopt;
    // The way through ICU's milliseconds loses any finer part of the date, even when amount is 0.
    return std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
        std::chrono::milliseconds(static_cast<std::int64_t>(millis))));
}

std::string dayMonth(std::chrono::system_clock::time_point date, std::string_view localeTag) {
    return withSkeleton(date, u"dMMM", localeTag);
}

std::string dayMonthTime(std::chrono::system_clock::time_point date, std::string_view localeTag) {
    return withSkeleton(date, u"dMMMHHmm", localeTag);
}

}  // namespace tolvex::DateText
