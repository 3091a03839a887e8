/*
 * Searches a window and its descendants depth first, telling by WM_CLASS whether the path down has
 * already passed through a window of the outer class. The first match ends the search.
 */
#include "support/XWindowTree.hpp"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace tolvex::test {

namespace {

std::optional<unsigned long> find(Display* display, Window window, const std::string& inner, const std::string& outer,
                                  bool inside) {
    const std::string name = windowClass(display, window);
    // Tested before this window's own class can set `inside`, so a window never counts as lying
    // within itself, even when `inner` and `outer` are equal.
    if (inside && name == inner) return window;
    inside = inside || name == outer;
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count)) return std::nullopt;
    std::optional<unsigned long> found;
    for (unsigned i = 0; i < count && !found; ++i) found = find(display, children[i], inner, outer, inside);
    if (children) XFree(children);
    return found;
}

}  // namespace

std::string windowClass(Display* display, unsigned long window) {
    XClassHint hint{};
    if (!XGetClassHint(display, window, &hint)) return "";
    std::string name = hint.res_class ? hint.res_class : "";
    // Xlib allocated both strings for the caller; `name` already holds its copy.
    XFree(hint.res_name);
    XFree(hint.res_class);
    return name;
}

std::optional<unsigned long> nestedIn(Display* display, unsigned long window, const std::string& inner,
                                      const std::string& outer) {
    return find(display, window, inner, outer, false);
}

}  // namespace tolvex::test
