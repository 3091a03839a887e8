#include "Platform/X11KeyGrabs.hpp"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <deque>
#include <future>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

namespace tolvex {

namespace {

constexpr std::uint32_t numLockKeysym = 0xff7f;
constexpr std::uint16_t modifierBits = 0xff;  // Shift, Lock, Control, Mod1 to Mod5
constexpr int repeatWaitMs = 20;

struct EventDeleter {
    void operator()(void* event) const { std::free(event); }
};
using Event = std::unique_ptr<xcb_generic_event_t, EventDeleter>;

std::uint8_t kind(const Event& event) { return event->response_type & 0x7f; }

}  // namespace

struct X11KeyGrabs::Connection {
    struct Grab {
        std::uint8_t keycode = 0;
        std::uint16_t state = 0;
    };

    Connection(xcb_connection_t* xcb, xcb_window_t root, OnPress onPress)
        : xcb(xcb), root(root), wake(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)), onPress(std::move(onPress)) {}

    ~Connection() {
        thread.request_stop();
        post([] {});
        if (thread.joinable()) thread.join();
        close(wake);
        xcb_disconnect(xcb);
    }

    // Runs `job` on the connection's thread.
    void post(std::function<void()> job) {
        {
            std::lock_guard lock(mutex);
            jobs.push_back(std::move(job));
        }
        const std::uint64_t one = 1;
        (void)!write(wake, &one, sizeof one);
    }

    // Runs `question` on the connection's thread and waits for its answer.
    template <class T>
    T ask(std::function<T()> question) {
        std::promise<T> answer;
        post([&question, &answer] { answer.set_value(question()); });
        return answer.get_future().get();
    }

    void serve(std::stop_token stop) {
        numLock = findNumLock();
        while (!stop.stop_requested()) {
            pollfd fds[2] = {{wake, POLLIN, 0}, {xcb_get_file_descriptor(xcb), POLLIN, 0}};
            const bool connected = !xcb_connection_has_error(xcb);
            poll(fds, connected ? 2 : 1, -1);
            std::uint64_t count = 0;
            (void)!read(wake, &count, sizeof count);
            runJobs();
            if (connected) handleEvents();
        }
    }

    void runJobs() {
        for (;;) {
            std::function<void()> job;
            {
                std::lock_guard lock(mutex);
                if (jobs.empty()) return;
                job = std::move(jobs.front());
                jobs.pop_front();
            }
            job();
        }
    }

    Event nextEvent() {
        if (pushedBack) return std::move(pushedBack);
        return Event(xcb_poll_for_event(xcb));
    }

    void handleEvents() {
        while (Event event = nextEvent()) {
            switch (kind(event)) {
                case XCB_KEY_PRESS:
                    pressed(reinterpret_cast<const xcb_key_press_event_t&>(*event));
                    break;
                case XCB_KEY_RELEASE:
                    released(reinterpret_cast<const xcb_key_release_event_t&>(*event));
                    break;
                case XCB_MAPPING_NOTIFY:
                    mappingChanged(reinterpret_cast<const xcb_mapping_notify_event_t&>(*event));
                    break;
                default:
                    break;
            }
        }
    }

    void pressed(const xcb_key_press_event_t& event) {
        const std::uint16_t state = event.state & modifierBits & ~(XCB_MOD_MASK_LOCK | numLock);
        for (const auto& [handle, grab] : grabs) {
            if (grab.keycode != event.detail || grab.state != state) continue;
            if (down.insert(handle).second) onPress(handle);
        }
    }

    // The server repeats a held key as a release and a press with the same time: such a pair is no new press.
    void released(const xcb_key_release_event_t& event) {
        Event next(xcb_poll_for_event(xcb));
        if (!next) {  // the pair's press may still be on its way
            pollfd readable{xcb_get_file_descriptor(xcb), POLLIN, 0};
            if (poll(&readable, 1, repeatWaitMs) > 0) next.reset(xcb_poll_for_event(xcb));
        }
        if (next && kind(next) == XCB_KEY_PRESS) {
            const auto& press = reinterpret_cast<const xcb_key_press_event_t&>(*next);
            if (press.detail == event.detail && press.time == event.time) return;
        }
        pushedBack = std::move(next);
        for (const auto& [handle, grab] : grabs)
            if (grab.keycode == event.detail) down.erase(handle);
    }

    // Key codes are by position, so a new layout moves no grab; only a new Num Lock bit does. The server tells
    // every client of a mapping change even when XTest or a second keyboard merely becomes the typing device:
    // ungrabbing then would drop the presses that come meanwhile, so the new variants are grabbed before the old
    // ones go, and nothing happens while the bit stays.
    void mappingChanged(const xcb_mapping_notify_event_t& event) {
        if (event.request == XCB_MAPPING_POINTER) return;
        const std::uint16_t previous = numLock;
        numLock = findNumLock();
        if (numLock == previous) return;
        for (const auto& [handle, grab] : grabs) {
            const auto before = variants(grab, previous);
            const auto after = variants(grab, numLock);
            for (const std::uint16_t state : after)
                if (!before.contains(state))
                    xcb_grab_key(xcb, 1, root, state, grab.keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
            for (const std::uint16_t state : before)
                if (!after.contains(state)) xcb_ungrab_key(xcb, grab.keycode, root, state);
        }
        xcb_flush(xcb);
    }

    // The modifier bit that holds the Num Lock key, 0 when none does.
    std::uint16_t findNumLock() {
        const xcb_setup_t* setup = xcb_get_setup(xcb);
        const std::uint8_t first = setup->min_keycode;
        const int count = setup->max_keycode - first + 1;
        std::unique_ptr<xcb_get_keyboard_mapping_reply_t, EventDeleter> keyboard(
            xcb_get_keyboard_mapping_reply(xcb, xcb_get_keyboard_mapping(xcb, first, count), nullptr));
        std::unique_ptr<xcb_get_modifier_mapping_reply_t, EventDeleter> modifiers(
            xcb_get_modifier_mapping_reply(xcb, xcb_get_modifier_mapping(xcb), nullptr));
        if (!keyboard || !modifiers) return 0;
        const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(keyboard.get());
        const int perKey = keyboard->keysyms_per_keycode;
        const xcb_keycode_t* keycodes = xcb_get_modifier_mapping_keycodes(modifiers.get());
        const int perModifier = modifiers->keycodes_per_modifier;
        for (int modifier = 0; modifier < 8; ++modifier) {
            for (int k = 0; k < perModifier; ++k) {
                const xcb_keycode_t keycode = keycodes[modifier * perModifier + k];
                if (keycode < first || keycode - first >= count) continue;
                for (int s = 0; s < perKey; ++s)
                    if (keysyms[(keycode - first) * perKey + s] == numLockKeysym) return 1 << modifier;
            }
        }
        return 0;
    }

    // The grab's states with Caps Lock and Num Lock on or off.
    static std::set<std::uint16_t> variants(const Grab& grab, std::uint16_t numLockBit) {
        const std::uint16_t lock = XCB_MOD_MASK_LOCK;
        std::set<std::uint16_t> states;
        for (const std::uint16_t extra : {std::uint16_t(0), lock, numLockBit, std::uint16_t(lock | numLockBit)})
            states.insert(grab.state | extra);
        return states;
    }

    // Checked requests: Xlib's error handler is the whole process's, so errors are read from each cookie.
    bool grabVariants(const Grab& grab) {
        std::vector<std::uint16_t> made;
        for (const std::uint16_t state : variants(grab, numLock)) {
            const xcb_void_cookie_t cookie =
                xcb_grab_key_checked(xcb, 1, root, state, grab.keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
            if (xcb_generic_error_t* error = xcb_request_check(xcb, cookie)) {
                std::free(error);
                for (const std::uint16_t done : made) xcb_ungrab_key(xcb, grab.keycode, root, done);
                xcb_flush(xcb);
                return false;
            }
            made.push_back(state);
        }
        return true;
    }

    void ungrabVariants(const Grab& grab) {
        for (const std::uint16_t state : variants(grab, numLock)) xcb_ungrab_key(xcb, grab.keycode, root, state);
    }

    // Waits until the server has processed every request sent before.
    void sync() { std::free(xcb_get_input_focus_reply(xcb, xcb_get_input_focus(xcb), nullptr)); }

    xcb_connection_t* const xcb;
    const xcb_window_t root;
    const int wake;
    const OnPress onPress;
    std::mutex mutex;
    std::deque<std::function<void()>> jobs;  // guarded by mutex

    // Used by the connection's thread only.
    std::map<std::uint32_t, Grab> grabs;
    std::set<std::uint32_t> down;  // grabs whose key is held
    std::uint32_t nextHandle = 1;
    std::uint16_t numLock = 0;
    Event pushedBack;

    std::jthread thread;  // last: started once the rest is there
};

std::unique_ptr<X11KeyGrabs> X11KeyGrabs::open(OnPress onPress) {
    int screenNumber = 0;
    xcb_connection_t* xcb = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(xcb)) {
        xcb_disconnect(xcb);
        return nullptr;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(xcb));
    for (int i = 0; i < screenNumber && screens.rem; ++i) xcb_screen_next(&screens);
    auto connection = std::make_unique<Connection>(xcb, screens.data->root, std::move(onPress));
    connection->thread = std::jthread([raw = connection.get()](std::stop_token stop) { raw->serve(stop); });
    return std::unique_ptr<X11KeyGrabs>(new X11KeyGrabs(std::move(connection)));
}

X11KeyGrabs::X11KeyGrabs(std::unique_ptr<Connection> connection) : connection_(std::move(connection)) {}

X11KeyGrabs::~X11KeyGrabs() = default;

std::optional<std::uint32_t> X11KeyGrabs::grab(std::uint8_t keycode, std::uint16_t state) {
    Connection& c = *connection_;
    return c.ask<std::optional<std::uint32_t>>([&c, keycode, state]() -> std::optional<std::uint32_t> {
        const Connection::Grab grab{keycode, static_cast<std::uint16_t>(state & modifierBits)};
        if (xcb_connection_has_error(c.xcb) || !c.grabVariants(grab)) return std::nullopt;
        const std::uint32_t handle = c.nextHandle++;
        c.grabs[handle] = grab;
        return handle;
    });
}

void X11KeyGrabs::ungrab(std::uint32_t handle) {
    Connection& c = *connection_;
    c.ask<bool>([&c, handle] {
        const auto found = c.grabs.find(handle);
        if (found == c.grabs.end() || xcb_connection_has_error(c.xcb)) return false;
        const Connection::Grab grab = found->second;
        c.grabs.erase(found);
        c.down.erase(handle);
        // Another grab of the same key with the same modifiers keeps the server's grab.
        for (const auto& [other, kept] : c.grabs)
            if (kept.keycode == grab.keycode && kept.state == grab.state) return true;
        c.ungrabVariants(grab);
        c.sync();
        return true;
    });
}

}  // namespace tolvex
