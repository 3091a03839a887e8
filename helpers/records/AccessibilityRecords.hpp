#pragma once

#include <string_view>

namespace tolvex::helpers {

// The name prefix of the records in which fieldwatch notes that it turned the session's accessibility switch on (and
// so turns it off again at its exit). The app removes them all when it turns the switch on at the user's request.
inline constexpr std::string_view accessibilityRecordPrefix = "tolvex-fieldwatch-accessibility-";

}  // namespace tolvex::helpers
