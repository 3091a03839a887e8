/*
 * Turns stored session times and language codes into the short texts of the sessions views. `read`
 * parses a stored time, `bucket` and `Buckets` name the date group it falls in, and `when`,
 * `time`, `duration` and `length` word the time itself. A `Buckets` fixes its idea of now when it
 * is built and then serves many dates, while `when` asks the clock on each call.
 */
#include "PageKit/SessionDates.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Localization/DateText.hpp"
#include "Localization/Localizer.hpp"
#include "Storage/Sessions.hpp"
#include "Text/CaseMapping.hpp"
#include "Text/InternetDate.hpp"

namespace tolvex::SessionDates {

namespace {

std::string localeOf(const Localizer& t) { return std::string(tag(t.locale())); }

}  // namespace

std::optional<Date> read(std::string_view text) {
    if (auto date = InternetDate::parse(text, false)) return date;
    return InternetDate::parse(text, true);
}

std::string bucket(Date date, const Localizer& t, const Clock& clock) { return Buckets(t, clock).of(date); }

// Now is read once here, so an object kept past midnight goes on captioning against the old day. A
// key that cannot be worked out stays empty and its group simply never matches.
Buckets::Buckets(const Localizer& t, const Clock& clock) : t_(t) {
    using DateText::CalendarSpan;
    const Date now = clock.date();
    today_ = calendar_.key(now);
    if (const auto yesterday = DateText::moved(now, CalendarSpan::day, -1)) yesterday_ = calendar_.key(*yesterday);
    if (const auto lastWeek = DateText::moved(now, CalendarSpan::week, -1)) lastWeek_ = calendar_.key(*lastWeek);
}

std::string Buckets::of(Date date) {
    using DateText::CalendarSpan;
    const auto key = calendar_.key(date);
    if (!key) return monthOf(date);
    const auto same = [&](const std::optional<DateText::SpanKey>& other, CalendarSpan span) {
        return other && DateText::sameSpan(*key, *other, span);
    };
    // The order decides, because the spans overlap. Where weeks start on Monday, a Sunday seen on
    // Monday lies in last week but is captioned as yesterday.
    if (same(today_, CalendarSpan::day)) return t_("s.se.today");
    if (same(yesterday_, CalendarSpan::day)) return t_("s.se.yesterday");
    if (same(today_, CalendarSpan::week)) return t_("s.se.thisWeek");
    if (same(lastWeek_, CalendarSpan::week)) return t_("s.se.lastWeek");
    // Inserts an empty text for a new month and fills it straight after, so later dates of that
    // month skip the formatting.
    auto [month, added] = months_.try_emplace({key->era, key->year, key->month});
    if (added) month->second = monthOf(date);
    return month->second;
}

// Month names some languages write in lower case still head the group with a capital.
std::string Buckets::monthOf(Date date) {
    const std::string locale = localeOf(t_);
    return text::withFirstUppercased(DateText::withSkeleton(date, u"LLLLy", locale), locale);
}

std::string when(Date date, const Localizer& t, const Clock& clock) {
    using DateText::CalendarSpan;
    const Date now = clock.date();
    const auto yesterday = DateText::moved(now, CalendarSpan::day, -1);
    if (DateText::sameSpan(date, now, CalendarSpan::day) ||
        (yesterday && DateText::sameSpan(date, *yesterday, CalendarSpan::day)))
        return time(date, t);
    return DateText::withSkeleton(date, u"dMMM", localeOf(t));
}

std::string time(Date date, const Localizer& t) { return DateText::shortTime(date, localeOf(t)); }

std::string duration(double seconds, const Localizer& t) {
    // Rounded to the nearest minute before the split into hours: 5400 s gives 90 and reads 1 h 30
    // m, 3570 s already gives 60 and reads 1 h 0 m. 20 s, zero or a negative length gives 1.
    const auto minutes = std::max<std::int64_t>(std::llround(seconds / 60), 1);
    if (minutes < 60) return t("s.se.m", {{"m", std::to_string(minutes)}});
    return t("s.se.hm", {{"h", std::to_string(minutes / 60)}, {"m", std::to_string(minutes % 60)}});
}

std::optional<std::string> length(const InterpreterSessionSummary& summary, const Localizer& t) {
    const auto created = read(summary.createdAt);
    const auto updated = read(summary.updatedAt);
    if (!created || !updated) return std::nullopt;
    return duration(std::chrono::duration<double>(*updated - *created).count(), t);
}

// Only the source may be "auto": "auto" with "de" gives the automatic label and then DE, "en" with
// "de" gives EN → DE.
std::string langs(std::string_view source, std::string_view target, const Localizer& t) {
    const std::string from = source == "auto" ? t("ws.auto") : text::uppercased(source);
    return from + " \u2192 " + text::uppercased(target);
}

}  // namespace tolvex::SessionDates
