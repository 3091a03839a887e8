#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace tolvex {

// System-wide key grabs on the root window of the X display, on a connection of its own that one thread serves.
// A grab also catches its key with Caps Lock, Num Lock or both on, holding a key down gives one press until it is
// released, and a change of the keyboard mapping grabs everything again with the new Num Lock modifier.
class X11KeyGrabs {
public:
    // Called on the grabs' thread with the handle of the pressed grab.
    using OnPress = std::function<void(std::uint32_t handle)>;

    // Connects to $DISPLAY; nullptr when no X server answers.
    static std::unique_ptr<X11KeyGrabs> open(OnPress onPress);
    ~X11KeyGrabs();
    X11KeyGrabs(const X11KeyGrabs&) = delete;
    X11KeyGrabs& operator=(const X11KeyGrabs&) = delete;

    // Grabs the key code with the core modifier state; nothing when another client holds the key with one of
    // the lock variants (nothing of it is kept then) or the connection is gone. Waits for the server's answer.
    std::optional<std::uint32_t> grab(std::uint8_t keycode, std::uint16_t state);
    // Releases a grab; the server has processed it when this returns.
    void ungrab(std::uint32_t handle);

private:
    struct Connection;
    explicit X11KeyGrabs(std::unique_ptr<Connection> connection);

    std::unique_ptr<Connection> connection_;
};

}  // namespace tolvex
