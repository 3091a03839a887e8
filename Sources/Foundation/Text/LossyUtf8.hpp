#pragma once

#include <string>
#include <string_view>

namespace tolvex {

// Bytes read as UTF-8 text: every ill-formed sequence becomes U+FFFD, the rest is kept as it is.
std::string lossyUtf8(std::string_view bytes);

}  // namespace tolvex
