#pragma once

#include <mutex>
#include <optional>
#include <string>

// Qt 5 applications publish their accessibility trees only when they find the accessibility bus's address on the X
// root window, in the AT_SPI_BUS property that the bus launcher sets when it starts on the display: they do not read
// the switch that fieldwatch turns on, and their way through the session bus registers with the accessibility registry
// before their connection to the bus is up, and never again. A launcher started without the display (by D-Bus or
// systemd activation) leaves the property out; fieldwatch then sets it while it runs, so that Qt 5 applications
// started meanwhile publish, and takes it off at its end while it still holds the address it set. Safe from any thread.
namespace tolvex::fieldwatch {

class BusAddressProperty {
public:
    // Sets the property to the bus's address when the root window has none.
    void publish();

    // Takes off the property that publish() set, unless another address replaced it.
    void restore();

private:
    std::mutex mutex_;
    std::optional<std::string> published_;
};

}  // namespace tolvex::fieldwatch
