#include "InlineAssist/WatcherContext.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "Text/Utf16.hpp"

namespace tolvex {

namespace {

using nlohmann::json;

// A member that is a JSON number or Boolean (true is 1); none when missing, of another type or not finite.
std::optional<double> number(const json& event, const char* name) {
    const auto found = event.find(name);
    if (found == event.end()) return std::nullopt;
    if (found->is_boolean()) return found->get<bool>() ? 1.0 : 0.0;
    if (!found->is_number()) return std::nullopt;
    const double value = found->get<double>();
    return std::isfinite(value) ? std::optional(value) : std::nullopt;
}

// A whole number within [low, high], the fraction cut off; `fallback` when there is none.
long whole(const json& event, const char* name, long low, long high, long fallback) {
    const auto value = number(event, name);
    if (!value) return fallback;
    return long(std::clamp(std::trunc(*value), double(low), double(high)));
}

std::optional<std::string> string(const json& event, const char* name) {
    const auto found = event.find(name);
    if (found == event.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
}

bool flag(const json& event, const char* name) { return number(event, name).value_or(0) != 0; }

}  // namespace

std::optional<WatcherContext> WatcherContext::from(const json& event) {
    if (!event.is_object()) return std::nullopt;
    auto fieldText = string(event, "text");
    if (!fieldText) return std::nullopt;
    WatcherContext context;
    context.text = std::move(*fieldText);
    const long length = long(text::utf16Length(context.text));
    context.cursor = whole(event, "cursor", 0, length, 0);
    context.selLength = whole(event, "selLength", 0, context.cursor, 0);
    context.caret.x = number(event, "caretX").value_or(0);
    context.caret.y = number(event, "caretY").value_or(0);
    context.caret.h = number(event, "caretH").value_or(20);
    context.caret.fontSize = number(event, "fontSize");
    context.caret.fontFamily = string(event, "fontFamily");
    context.caret.source = string(event, "caretSource");
    constexpr long largestPid = std::numeric_limits<pid_t>::max();
    context.pid = pid_t(whole(event, "pid", -largestPid - 1, largestPid, 0));
    context.request = string(event, "request");
    context.selectionOnly = flag(event, "selectionOnly");
    context.base = whole(event, "base", 0, std::numeric_limits<int>::max(), 0);
    context.windowed = flag(event, "windowed");
    context.secure = flag(event, "secure");
    return context;
}

std::string WatcherContext::before() const { return text::utf16Substring(text, 0, std::size_t(cursor)); }

std::string WatcherContext::after() const { return text::utf16Suffix(text, std::size_t(cursor)); }

}  // namespace tolvex
