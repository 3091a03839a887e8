/*
 * Prints a phase as a word looked up by its enumerator's value, and a reason as its key followed
 * by name=value pairs.
 */
#include "ModelFiles/DownloadPhase.hpp"

#include <array>
#include <cstddef>
#include <ostream>

namespace tolvex {

std::ostream& operator<<(std::ostream& out, DownloadPhase phase) {
    // Must keep the enumerators' order; a value of 7 would print "DownloadPhase 7".
    static constexpr std::array names{"connecting", "receiving", "retrying"};
    const auto index = std::size_t(phase);
    return index < names.size() ? out << names[index] : out << "DownloadPhase " << index;
}

std::ostream& operator<<(std::ostream& out, const RetryReason& reason) {
    out << reason.key;
    for (const auto& [name, value] : reason.params) out << " " << name << "=" << value;
    return out;
}

}  // namespace tolvex
