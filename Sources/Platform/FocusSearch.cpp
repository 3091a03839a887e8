#include "Platform/FocusSearch.hpp"

#include <atspi/atspi.h>

#include <algorithm>
#include <deque>

namespace tolvex::platform {

FocusSearch::FocusSearch(Limits limits) : limits_(limits), deadline_(std::chrono::steady_clock::now() + limits.time) {}

bool FocusSearch::spent() const {
    return visited_ >= limits_.elements || std::chrono::steady_clock::now() >= deadline_;
}

AtspiElement FocusSearch::find(const std::vector<AtspiElement>& roots) {
    std::deque<AtspiElement> queue(roots.begin(), roots.end());
    while (!queue.empty() && !spent()) {
        AtspiElement element = std::move(queue.front());
        queue.pop_front();
        ++visited_;
        if (element.hasState(ATSPI_STATE_FOCUSED)) return element;
        // A menu bar's menus hold hundreds of items that only take the focus while a menu is open, when focus
        // events name them; a walk into them would spend the search before it reached a document.
        if (element.role() == ATSPI_ROLE_MENU_BAR) continue;
        int children = element.childCount();
        if (element.hasState(ATSPI_STATE_MANAGES_DESCENDANTS)) children = std::min(children, limits_.managedChildren);
        for (int i = 0; i < children; ++i) queue.push_back(element.child(i));
    }
    return {};
}

}  // namespace tolvex::platform
