#include "BusAddressProperty.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "FieldwatchLog.hpp"
#include "Platform/AccessibilityBus.hpp"

namespace tolvex::fieldwatch {

namespace {

constexpr char propertyName[] = "AT_SPI_BUS";
constexpr long longestAddress = 4096;  // in 32-bit units, as X counts them

// The property's text; nullopt when the root window has none.
std::optional<std::string> readAddress(Display* display, Atom property) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long left = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(display, DefaultRootWindow(display), property, 0, longestAddress, False,
                                          XA_STRING, &type, &format, &count, &left, &data);
    std::optional<std::string> address;
    if (status == Success && data && type == XA_STRING && format == 8)
        address = std::string(reinterpret_cast<const char*>(data), count);
    if (data) XFree(data);
    return address;
}

}  // namespace

void BusAddressProperty::publish() {
    std::lock_guard lock(mutex_);
    if (published_) return;
    const auto address = platform::AccessibilityBus::address();
    if (!address || address->empty()) return;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return;
    const Atom property = XInternAtom(display, propertyName, False);
    if (!readAddress(display, property)) {
        XChangeProperty(display, DefaultRootWindow(display), property, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(address->data()), static_cast<int>(address->size()));
        XSync(display, False);
        published_ = *address;
        FieldwatchLog::shared().debug("accessibility bus address set on the root window");
    }
    XCloseDisplay(display);
}

void BusAddressProperty::restore() {
    std::lock_guard lock(mutex_);
    if (!published_) return;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return;
    const Atom property = XInternAtom(display, propertyName, False);
    if (readAddress(display, property) == published_) XDeleteProperty(display, DefaultRootWindow(display), property);
    XSync(display, False);
    XCloseDisplay(display);
    published_.reset();
}

}  // namespace tolvex::fieldwatch
