#pragma once

#include <optional>

#include "Concurrency/ManualClock.hpp"
#include "ModelFiles/ModelMirror.hpp"
#include "support/RangeFileServer.hpp"
#include "support/ScopedDebugEnvironment.hpp"

namespace tolvex::test {

// A local stand-in for the model hub on a manual clock, for a model manager's downloads: the switches that point
// downloads elsewhere are unset, and `mirrors` takes `hub`'s addresses for the hub's, so that a manager fetches from
// `hub` and from no mirror unless a test pins one.
struct LocalModelHub {
    ScopedDebugEnvironment environment{{"TOLVEX_MODEL_PRIMARY", std::nullopt}, {"TOLVEX_MODEL_MIRROR", std::nullopt}};
    ManualClock clock;
    RangeFileServer hub{&clock};
    ModelMirror mirrors{"http", "127.0.0.1", clock};
};

}  // namespace tolvex::test
