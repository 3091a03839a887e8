#pragma once

#include "Kit/Text/KeysText.hpp"

namespace tolvex {

class KitContext;

// A one-line demonstration of a hotkey in markText, with the "ws.howItLooks" link to the product site's page of the
// task `demo`. An address that does not come out valid opens nothing.
class HowItLooks : public KeysText {
    Q_OBJECT

public:
    HowItLooks(KitContext& context, std::string sentence, std::vector<std::string> keys, std::string demo,
               QWidget* parent = nullptr);

    // Opens the task's page through the context.
    static void open(KitContext& context, const std::string& demo);
};

}  // namespace tolvex
