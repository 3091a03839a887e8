/*
 * Compares and prints the field noted for a process.
 */
#include "OtherApps/HistoryField.hpp"

#include <ostream>

#include "Platform/AtspiElement.hpp"

namespace tolvex {

bool operator==(const HistoryField& a, const HistoryField& b) {
    // Windows decide only when both elements are missing; one missing element makes the fields
    // differ.
    if (!a.element || !b.element) return a.element == b.element && a.window == b.window;
    return *a.element == *b.element;
}

std::ostream& operator<<(std::ostream& out, const HistoryField& field) {
    out << (field.element ? "a field" : "no field");
    return field.window ? out << " in window " << *field.window : out;
}

}  // namespace tolvex
