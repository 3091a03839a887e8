#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace tolvex {

// A modal question as a plain value: its texts, its buttons in order and its style.
struct Alert {
    struct Button {
        std::string title;
        bool destructive = false;
        bool enabled = true;
        friend bool operator==(const Button&, const Button&) = default;
    };

    // The first button answers this; each later one answers one more.
    static constexpr int firstButton = 1000;
    // What an alert answers when no button ended it: the app quit while it was shown.
    static constexpr int noAnswer = 0;

    std::string message;
    std::string informative;
    std::vector<Button> buttons;
    bool warning = false;
    friend bool operator==(const Alert&, const Alert&) = default;

    // Runs the alert as the app's own modal alert and answers the chosen button.
    static int runModal(const Alert& alert);
};

// Readable forms, for the debug log and for test failures.
std::ostream& operator<<(std::ostream& out, const Alert::Button& button);
std::ostream& operator<<(std::ostream& out, const Alert& alert);

}  // namespace tolvex
