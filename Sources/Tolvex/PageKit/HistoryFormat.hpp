#pragma once

#include <string>

#include "Concurrency/Clock.hpp"

namespace tolvex {

class Localizer;

namespace HistoryFormat {

// The short date label of history entries and sessions, in the interface language: the locale's word for today or
// yesterday with the time ("today, 14:05"; its first letter lower-cased with `lower`), else day and month, with the
// year for another year than now's.
std::string when(Clock::Date date, const Localizer& t, bool lower, const Clock& clock = Clock::real());

}  // namespace HistoryFormat

}  // namespace tolvex
