/*
 * Prints values in a form chosen from their type at compile time. printValue() takes the first
 * branch that fits and calls itself for what an optional, pair, variant or range holds, so nested
 * values follow the same rules. FieldPrinter writes named fields through printValue(), and a
 * struct's operator<< built on it is in turn picked up by printValue()'s last branch.
 */
#pragma once

#include <chrono>
#include <filesystem>
#include <iomanip>
#include <memory>
#include <optional>
#include <ostream>
#include <ranges>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

namespace tolvex {

// Writes one value readably, for the debug log and for test failures: texts and paths quoted, an empty optional or
// pointer as "none", sequences in brackets, durations with their unit, an enumeration without a printer of its own
// as its number, and everything else with its own operator<<.
template <class Value>
void printValue(std::ostream& out, const Value& value);

namespace printing {

// A period without a unit here, such as days, reads as a count of ticks; the leading space is
// there because the caller adds none.
template <class Duration>
std::string_view unitOf() {
    using Period = typename Duration::period;
    if constexpr (std::is_same_v<Period, std::nano>) return "ns";
    if constexpr (std::is_same_v<Period, std::micro>) return "us";
    if constexpr (std::is_same_v<Period, std::milli>) return "ms";
    if constexpr (std::is_same_v<Period, std::ratio<1>>) return "s";
    if constexpr (std::is_same_v<Period, std::ratio<60>>) return "min";
    if constexpr (std::is_same_v<Period, std::ratio<3600>>) return "h";
    return " ticks";
}

template <class Value>
concept Text = std::is_convertible_v<const Value&, std::string_view>;

template <class Value>
concept Optional = requires(const Value& value) {
    value.has_value();
    *value;
    {value.value()};
};

template <class Value>
concept Pointer = requires(const Value& value) {
    typename std::pointer_traits<Value>::element_type;
    *value;
    static_cast<bool>(value);
};

// The comparison with std::chrono::duration matters: a time_point also has `rep` and `period` and
// would pass without it.
template <class Value>
concept Duration = requires {
    typename Value::rep;
    typename Value::period;
}
&&std::is_same_v<Value, std::chrono::duration<typename Value::rep, typename Value::period>>;

template <class Value>
concept TimePoint = requires(const Value& value) {
    typename Value::clock;
    value.time_since_epoch();
};

template <class Value>
concept Pair = requires(const Value& value) {
    value.first;
    value.second;
};

template <class Value>
struct IsVariant : std::false_type {};
template <class... Cases>
struct IsVariant<std::variant<Cases...>> : std::true_type {};

template <class Value>
concept Streamed = requires(std::ostream& out, const Value& value) {
    out << value;
};

}  // namespace printing

// The order of the branches decides for types that fit several. A `const char*` is both Text and
// Pointer, and testing Text first prints the whole string instead of its first character.
template <class Value>
void printValue(std::ostream& out, const Value& value) {
    using namespace printing;
    if constexpr (std::is_same_v<Value, bool>) {
        out << (value ? "true" : "false");
    } else if constexpr (std::is_same_v<Value, std::filesystem::path>) {
        out << std::quoted(value.string());
    } else if constexpr (Text<Value>) {
        out << std::quoted(std::string_view(value));
    } else if constexpr (Optional<Value> || Pointer<Value>) {
        // The condition tests presence, not content, so an optional holding false prints "false".
        // The cast gives both arms the type void.
        value ? printValue(out, *value) : void(out << "none");
    } else if constexpr (Duration<Value>) {
        out << value.count() << unitOf<Value>();
    } else if constexpr (TimePoint<Value>) {
        printValue(out, value.time_since_epoch());
    } else if constexpr (Pair<Value>) {
        // This also shapes maps, whose items are pairs: ["a": 1, "b": 2].
        printValue(out, value.first);
        out << ": ";
        printValue(out, value.second);
    } else if constexpr (IsVariant<Value>::value) {
        // std::visit throws if the variant is valueless.
        std::visit([&out](const auto& held) { printValue(out, held); }, value);
    } else if constexpr (std::ranges::range<Value> && !Streamed<Value>) {
        out << "[";
        const char* separator = "";
        for (const auto& item : value) {
            out << separator;
            printValue(out, item);
            separator = ", ";
        }
        out << "]";
    } else if constexpr (std::is_enum_v<Value> && !Streamed<Value>) {
        // The unary plus promotes small types, so an enumeration stored in an unsigned char prints
        // 65 and not "A".
        out << +static_cast<std::underlying_type_t<Value>>(value);
    } else {
        out << value;
    }
}

// Writes a struct as its fields, "{start: 3, text: "word"}", each with printValue:
//     return FieldPrinter(out)("start", span.start)("text", span.text).done();
class FieldPrinter {
public:
    explicit FieldPrinter(std::ostream& out) : out_(out) { out_ << "{"; }

    template <class Value>
    FieldPrinter& operator()(std::string_view name, const Value& value) {
        out_ << separator_ << name << ": ";
        printValue(out_, value);
        separator_ = ", ";
        return *this;
    }

    // Closes the brace; nothing else does, so each chain has to end with it.
    std::ostream& done() { return out_ << "}"; }

private:
    // Borrowed, so the stream must outlive the printer.
    std::ostream& out_;
    // Empty until the first field has been written.
    std::string_view separator_;
};

}  // namespace tolvex
