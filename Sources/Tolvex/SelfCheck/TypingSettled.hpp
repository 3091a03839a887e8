#pragma once

#include <string>

namespace tolvex {

// Whether typing into an editor has ended: the helper types a fix or a completion a key at a time, so the text is
// read once it differs from what it was before and has stayed the same for a few polls in a row.
class TypingSettled {
public:
    TypingSettled(std::string before, int quietPolls)
        : before_(before), last_(std::move(before)), quietPolls_(quietPolls) {}

    // Takes the text of one poll.
    bool operator()(const std::string& now);

private:
    std::string before_;
    std::string last_;
    int quietPolls_;
    int quiet_ = 0;
};

}  // namespace tolvex
