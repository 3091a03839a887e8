#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace tolvex::DateText {

// The day and the abbreviated month of `date` in the local time zone, arranged as the locale of `localeTag`
// writes them ("Dec 17" in en-US, "17. Dez." in de-DE); empty when ICU cannot write it.
std::string dayMonth(std::chrono::system_clock::time_point date, std::string_view localeTag);

}  // namespace tolvex::DateText
