#include "OtherApps/WindowKeys.hpp"

#include <algorithm>
#include <array>
#include <cctype>

namespace tolvex {

namespace {

struct Terminal {
    std::string_view name;  // lower-case WM_CLASS instance or class
    WindowKeys keys;
};

constexpr WindowKeys shiftInsert{WindowKeys::Paste::shiftInsert, WindowKeys::Copy::bySelecting};
constexpr WindowKeys controlShift{WindowKeys::Paste::controlShiftV, WindowKeys::Copy::controlShiftC};

constexpr std::array<Terminal, 28> terminals{{
    {"xterm", shiftInsert},
    {"uxterm", shiftInsert},
    {"rxvt", shiftInsert},
    {"urxvt", shiftInsert},
    {"rxvt-unicode", shiftInsert},
    {"gnome-terminal", controlShift},
    {"gnome-terminal-server", controlShift},
    {"konsole", controlShift},
    {"xfce4-terminal", controlShift},
    {"kitty", controlShift},
    {"alacritty", controlShift},
    {"tilix", controlShift},
    {"terminator", controlShift},
    {"st", controlShift},
    {"st-256color", controlShift},
    {"terminology", controlShift},
    {"lxterminal", controlShift},
    {"mate-terminal", controlShift},
    {"qterminal", controlShift},
    {"sakura", controlShift},
    {"wezterm", controlShift},
    {"org.wezfurlong.wezterm", controlShift},
    {"foot", controlShift},
    {"guake", controlShift},
    {"yakuake", controlShift},
    {"tilda", controlShift},
    {"kgx", controlShift},
    {"ptyxis", controlShift},
}};

std::string lowered(std::string name) {
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return name;
}

}  // namespace

WindowKeys WindowKeys::of(const std::vector<std::string>& classNames) {
    for (const std::string& name : classNames) {
        const std::string key = lowered(name);
        const auto found = std::find_if(terminals.begin(), terminals.end(),
                                        [&](const Terminal& terminal) { return terminal.name == key; });
        if (found != terminals.end()) return found->keys;
    }
    return {};
}

std::string_view WindowKeys::pasteKeyName() const {
    switch (paste) {
        case WindowKeys::Paste::controlShiftV:
            return "Ctrl+Shift+V";
        case WindowKeys::Paste::shiftInsert:
            return "Shift+Insert";
        case WindowKeys::Paste::controlV:
            break;
    }
    return "Ctrl+V";
}

}  // namespace tolvex
