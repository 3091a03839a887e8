#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "Concurrency/Clock.hpp"
#include "Localization/DateText.hpp"

namespace tolvex {

class Localizer;
struct InterpreterSessionSummary;

// The short labels the sessions views show for a session's times and languages, in the interface language, the
// system's time zone and week rules; "now" is the clock's.
namespace SessionDates {

using Date = Clock::Date;

// A stored time: internet date-time, without and then with fractional seconds.
std::optional<Date> read(std::string_view text);

// The caption of a date group: today, yesterday, this week, last week, or the month and year.
std::string bucket(Date date, const Localizer& t, const Clock& clock = Clock::real());
// The captions of many dates against one moment, as `bucket` gives them, read through one calendar and written once
// for each month: a list of thousands is captioned in a few milliseconds.
class Buckets {
public:
    Buckets(const Localizer& t, const Clock& clock);
    std::string of(Date date);

private:
    std::string monthOf(Date date);

    const Localizer& t_;
    DateText::CalendarReader calendar_;
    std::optional<DateText::SpanKey> today_, yesterday_, lastWeek_;
    std::map<std::tuple<int, int, int>, std::string> months_;  // by era, year and month
};

// A row's time of day for today and yesterday, else its day and month.
std::string when(Date date, const Localizer& t, const Clock& clock = Clock::real());
std::string time(Date date, const Localizer& t);
// A length in whole minutes, at least one.
std::string duration(double seconds, const Localizer& t);
// From the creation to the last change; none when either time cannot be read.
std::optional<std::string> length(const InterpreterSessionSummary& summary, const Localizer& t);
std::string langs(std::string_view source, std::string_view target, const Localizer& t);

}  // namespace SessionDates

}  // namespace tolvex
