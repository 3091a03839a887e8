/*
 * Tells foreign streams by index first, then by process id; one with no known process counts as
 * foreign.
 */
#include "outsound/SinkInput.hpp"

namespace tolvex::outsound {

bool isOtherProgram(const SinkInput& input, std::optional<std::uint32_t> ownStream, pid_t self, pid_t parent) {
    if (ownStream == input.index) return false;
    return !input.processId || (*input.processId != self && *input.processId != parent);
}

}  // namespace tolvex::outsound
