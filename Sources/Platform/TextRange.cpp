#include "Platform/TextRange.hpp"

#include <ostream>

namespace tolvex::platform {

// In the fields' form of the field printer above this layer: "{location: 3, length: 2}".
std::ostream& operator<<(std::ostream& out, const TextRange& range) {
    return out << "{location: " << range.location << ", length: " << range.length << "}";
}

}  // namespace tolvex::platform
