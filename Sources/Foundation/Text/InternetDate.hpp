#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

// ISO 8601 date texts as the stores write and read them.
namespace tolvex::InternetDate {

using Date = std::chrono::system_clock::time_point;

// "2026-01-31T09:15:00Z", or with `milliseconds` "2026-01-31T09:15:00.123Z": UTC, the time cut
// (not rounded) to the precision written.
std::string format(Date date, bool milliseconds);

// The internet date-time form with a zone ("Z", "+01:00" or "+0100"): with `fractionalSeconds`
// the seconds must have a fraction of one or more digits, without it they must have none. Nothing
// for any other text, an impossible date or time included.
std::optional<Date> parse(std::string_view text, bool fractionalSeconds);

// A local time of the machine's time zone without a zone designator: "2026-01-31T09:15", with
// `seconds` "2026-01-31T09:15:00", with `milliseconds` too "2026-01-31T09:15:00.123".
std::optional<Date> parseLocal(std::string_view text, bool seconds, bool milliseconds);

// "2026-01-31": midnight UTC of that day.
std::optional<Date> parseDay(std::string_view text);

}  // namespace tolvex::InternetDate
