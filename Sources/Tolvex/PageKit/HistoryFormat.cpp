/*
 * Chooses between a day word with the time and a plain date by calendar day, not by hours passed:
 * 23:50 seen at 00:10 is already yesterday.
 */
#include "PageKit/HistoryFormat.hpp"

#include "Localization/DateText.hpp"
#include "Localization/Localizer.hpp"
#include "Text/CaseMapping.hpp"

namespace tolvex::HistoryFormat {

std::string when(Clock::Date date, const Localizer& t, bool lower, const Clock& clock) {
    using DateText::CalendarSpan;
    const std::string locale(tag(t.locale()));
    // Read once, so that today, yesterday and the year are all judged from the same moment.
    const Clock::Date now = clock.date();
    const auto yesterday = DateText::moved(now, CalendarSpan::day, -1);
    const bool today = DateText::sameSpan(date, now, CalendarSpan::day);
    if (today || (yesterday && DateText::sameSpan(date, *yesterday, CalendarSpan::day))) {
        const std::string day = DateText::dayWord(!today, locale);
        return (lower ? text::withFirstLowercased(day, locale) : day) + ", " + DateText::shortTime(date, locale);
    }
    return DateText::withSkeleton(date, DateText::sameSpan(date, now, CalendarSpan::year) ? u"dMMM" : u"dMMMy", locale);
}

}  // namespace tolvex::HistoryFormat
