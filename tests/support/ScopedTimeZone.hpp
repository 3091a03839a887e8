#pragma once

#include <unicode/timezone.h>

#include <memory>

namespace tolvex::test {

// Makes ICU's default time zone the one named (an Olson id: "Europe/Berlin") while it lives, so that local times
// read the same on every machine.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* id) : before_(icu::TimeZone::createDefault()) {
        icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone(id));
    }
    ~ScopedTimeZone() { icu::TimeZone::setDefault(*before_); }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    std::unique_ptr<icu::TimeZone> before_;
};

}  // namespace tolvex::test
