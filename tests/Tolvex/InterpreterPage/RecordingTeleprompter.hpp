#pragma once

#include <string>
#include <vector>

#include "Teleprompter/TeleprompterController.hpp"

namespace tolvex::test {

// A teleprompter that writes down what it is asked.
class RecordingTeleprompter final : public TeleprompterController {
public:
    using TeleprompterController::TeleprompterController;
    void show() override { calls.push_back("show"); }
    bool showsPanel() const override { return true; }
    std::vector<std::string> calls;
};

}  // namespace tolvex::test
