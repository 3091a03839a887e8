#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tolvex::DateText {

// The day and the abbreviated month of `date` in the local time zone, arranged as the locale of `localeTag`
// writes them ("Dec 17" in en-US, "17. Dez." in de-DE); empty when ICU cannot write it.
std::string dayMonth(std::chrono::system_clock::time_point date, std::string_view localeTag);

// The same with the hours and minutes on the 24-hour clock ("Dec 17, 14:05" in en-US, "17. Dez., 14:05" in de-DE).
std::string dayMonthTime(std::chrono::system_clock::time_point date, std::string_view localeTag);

// The date as the locale writes the fields of an ICU skeleton ("LLLLy", "dMMM", "dMMMy"), in the local time zone;
// empty when ICU cannot write it.
std::string withSkeleton(std::chrono::system_clock::time_point date, std::u16string_view skeleton,
                         std::string_view localeTag);

// The locale's short time of day ("2:05 PM", "14:05").
std::string shortTime(std::chrono::system_clock::time_point date, std::string_view localeTag);

// The locale's medium time of day ("2:05:09 PM", "14:05:09").
std::string mediumTime(std::chrono::system_clock::time_point date, std::string_view localeTag);

// The locale's word for today, or with `yesterday` for yesterday, as a label begins ("Today", "Yesterday").
std::string dayWord(bool yesterday, std::string_view localeTag);

// Calendar facts in the system's time zone and by the week rules of the system's locale.
enum class CalendarSpan { day, week, year };
bool sameSpan(std::chrono::system_clock::time_point a, std::chrono::system_clock::time_point b, CalendarSpan span);
// The calendar fields of one date that tell its day, week and month apart from another's.
struct SpanKey {
    int era = 0, year = 0, dayOfYear = 0, weekYear = 0, week = 0, month = 0;
};
bool sameSpan(const SpanKey& a, const SpanKey& b, CalendarSpan span);

// One calendar of the system's time zone and week rules, set to one date after another: for reading the spans of many
// dates without making a calendar for each.
class CalendarReader {
public:
    CalendarReader();
    ~CalendarReader();
    // None when the calendar cannot be made or read.
    std::optional<SpanKey> key(std::chrono::system_clock::time_point date) const;

private:
    struct Calendar;
    std::unique_ptr<Calendar> calendar_;
};

// The date moved by `amount` whole days or weeks of the calendar; none when the calendar cannot.
std::optional<std::chrono::system_clock::time_point> moved(std::chrono::system_clock::time_point date,
                                                           CalendarSpan span, int amount);

}  // namespace tolvex::DateText
