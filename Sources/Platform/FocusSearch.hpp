#pragma once

#include <chrono>
#include <vector>

#include "Platform/AtspiElement.hpp"

// A search of applications' trees for the element with the keyboard focus, bounded in work whatever the trees hold:
// all its walks together look at a fixed number of elements and end at a deadline. Of a container that manages its
// descendants (a document's paragraphs, a list's rows, a table's cells) it looks at the first children only: such a
// container can hold thousands, though a word processor's document keeps only the paragraphs on screen there, and
// the focused one among them. AT-SPI thread only.
namespace tolvex::platform {

class FocusSearch {
public:
    struct Limits {
        int elements;
        int managedChildren;
        std::chrono::milliseconds time;
    };

    explicit FocusSearch(Limits limits);

    // The first element in state FOCUSED among `roots` and below them, breadth first; none when there is none or the
    // search's budget is spent.
    AtspiElement find(const std::vector<AtspiElement>& roots);

private:
    bool spent() const;

    Limits limits_;
    std::chrono::steady_clock::time_point deadline_;
    int visited_ = 0;
};

}  // namespace tolvex::platform
