/*
 * Converts between points in time and ISO 8601 style text. For parsing, a Reader cuts fields off
 * the front of the text into Fields, and utc() or local() then checks their ranges and builds the
 * time. The parse functions demand that the whole text is used up, and a mismatch gives an empty
 * optional. format() goes the other way and writes UTC.
 */
#include "Text/InternetDate.hpp"

#include <time.h>

#include <cstdio>

namespace tolvex::InternetDate {

namespace {

using namespace std::chrono;

// Fields that a text does not give stay zero, so a bare day means midnight.
struct Fields {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    nanoseconds fraction{0};
};

// Reads a text that must be consumed field by field, front to back.
class Reader {
public:
    // Keeps a view, so the text has to outlive the reader.
    explicit Reader(std::string_view text) : text_(text) {}

    bool atEnd() const { return text_.empty(); }
    bool next(char c) const { return !text_.empty() && text_.front() == c; }

    // Consumes the character only on a match, so it can also test for an optional one.
    bool literal(char c) {
        if (!next(c)) return false;
        text_.remove_prefix(1);
        return true;
    }

    // Consumes nothing on failure, though `value` may already have changed. The callers ask for 2
    // or 4 digits, far from overflowing an int.
    bool digits(int count, int& value) {
        if (text_.size() < static_cast<std::size_t>(count)) return false;
        value = 0;
        for (int i = 0; i < count; ++i) {
            const char c = text_[i];
            if (c < '0' || c > '9') return false;
            value = value * 10 + (c - '0');
        }
        text_.remove_prefix(count);
        return true;
    }

    // One or more digits as a fraction of a second (digits past nanoseconds are ignored).
    bool fraction(nanoseconds& value, int exactly = 0) {
        long long nanos = 0;
        int count = 0;
        while (!text_.empty() && text_.front() >= '0' && text_.front() <= '9') {
            if (count < 9) nanos = nanos * 10 + (text_.front() - '0');
            ++count;
            text_.remove_prefix(1);
        }
        if (count == 0 || (exactly != 0 && count != exactly)) return false;
        // Scales to nanoseconds: "25" gives 25 with count 2, and seven more zeros make 250000000.
        // Keeping at most nine digits also rules out overflow.
        for (int i = count; i < 9; ++i) nanos *= 10;
        value = nanoseconds(nanos);
        return true;
    }

    bool date(Fields& f) {
        return digits(4, f.year) && literal('-') && digits(2, f.month) && literal('-') && digits(2, f.day);
    }

    bool hoursAndMinutes(Fields& f) { return literal('T') && digits(2, f.hour) && literal(':') && digits(2, f.minute); }

    // "Z", "+HH:MM" or "+HHMM" (also with "-") as the offset from UTC.
    bool zone(minutes& offset) {
        if (literal('Z')) {
            offset = minutes(0);
            return true;
        }
        const int sign = next('+') ? 1 : next('-') ? -1 : 0;
        if (sign == 0) return false;
        text_.remove_prefix(1);
        int h = 0, m = 0;
        if (!digits(2, h)) return false;
        // The result is ignored because the colon is optional.
        literal(':');
        if (!digits(2, m) || h > 23 || m > 59) return false;
        // "-05:30" gives -(5 * 60 + 30), which is -330 minutes.
        offset = minutes(sign * (h * 60 + m));
        return true;
    }

private:
    std::string_view text_;
};

std::optional<sys_days> civilDay(const Fields& f) {
    const year_month_day day{year(f.year), month(static_cast<unsigned>(f.month)),
                             std::chrono::day(static_cast<unsigned>(f.day))};
    // Rejects days the calendar lacks, such as 30 February or month 13.
    if (!day.ok()) return std::nullopt;
    return sys_days(day);
}

// No lower bounds are needed, since digits() cannot produce a negative number. A leap second
// written as 60 is refused.
bool validTime(const Fields& f) { return f.hour <= 23 && f.minute <= 59 && f.second <= 59; }

// The fields as UTC.
std::optional<Date> utc(const Fields& f) {
    const auto day = civilDay(f);
    if (!day || !validTime(f)) return std::nullopt;
    const auto at = *day + hours(f.hour) + minutes(f.minute) + seconds(f.second) + f.fraction;
    return time_point_cast<Date::duration>(at);
}

// The fields as a local time of the machine's zone.
std::optional<Date> local(const Fields& f) {
    // The check has to come first, because mktime() would quietly carry 30 February over into
    // March.
    if (!civilDay(f) || !validTime(f)) return std::nullopt;
    std::tm tm{};
    // std::tm counts years from 1900 and months from 0, so June 2026 is 126 and 5.
    tm.tm_year = f.year - 1900;
    tm.tm_mon = f.month - 1;
    tm.tm_mday = f.day;
    tm.tm_hour = f.hour;
    tm.tm_min = f.minute;
    tm.tm_sec = f.second;
    // A negative value lets mktime() work out whether daylight saving time applies.
    tm.tm_isdst = -1;
    // Four-digit years always fit a 64-bit time_t, so mktime() cannot fail here.
    return system_clock::from_time_t(std::mktime(&tm)) + duration_cast<Date::duration>(f.fraction);
}

}  // namespace

std::string format(Date date, bool milliseconds) {
    const auto ms = floor<std::chrono::milliseconds>(date);
    // Rounding down keeps the time of day positive before 1970: one millisecond before the epoch
    // is 1969-12-31 at 23:59:59.999.
    const auto day = floor<days>(ms);
    const year_month_day ymd{day};
    const hh_mm_ss time{ms - day};
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()));
    std::string result = text;
    if (milliseconds) {
        std::snprintf(text, sizeof text, ".%03d", static_cast<int>(time.subseconds().count()));
        result += text;
    }
    return result + "Z";
}

std::optional<Date> parse(std::string_view text, bool fractionalSeconds) {
    Reader reader(text);
    Fields f;
    minutes offset{0};
    if (!reader.date(f) || !reader.hoursAndMinutes(f) || !reader.literal(':') || !reader.digits(2, f.second)) {
        return std::nullopt;
    }
    // When no fraction is asked for, a "." is left for zone() to refuse.
    if (fractionalSeconds && !(reader.literal('.') && reader.fraction(f.fraction))) return std::nullopt;
    if (!reader.zone(offset) || !reader.atEnd()) return std::nullopt;
    const auto at = utc(f);
    if (!at) return std::nullopt;
    // The fields were read as if they were UTC, so the offset comes off: 12:00+02:00 is 10:00 UTC.
    return *at - offset;
}

std::optional<Date> parseLocal(std::string_view text, bool seconds, bool milliseconds) {
    Reader reader(text);
    Fields f;
    if (!reader.date(f) || !reader.hoursAndMinutes(f)) return std::nullopt;
    if (seconds && !(reader.literal(':') && reader.digits(2, f.second))) return std::nullopt;
    // `milliseconds` has an effect only together with `seconds`, and exactly three digits are
    // required.
    if (seconds && milliseconds && !(reader.literal('.') && reader.fraction(f.fraction, 3))) return std::nullopt;
    if (!reader.atEnd()) return std::nullopt;
    return local(f);
}

std::optional<Date> parseDay(std::string_view text) {
    Reader reader(text);
    Fields f;
    if (!reader.date(f) || !reader.atEnd()) return std::nullopt;
    // Midnight is taken in UTC here, not in the machine's zone as in parseLocal().
    return utc(f);
}

}  // namespace tolvex::InternetDate
