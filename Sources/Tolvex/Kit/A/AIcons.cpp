#include "Kit/A/AIcons.hpp"

#include <algorithm>

namespace tolvex::AIcons {

// Shared parts of the drawings that come in two forms.
#define GLYPH "M3 6h9M7.5 3v3M5 9c1 3 3 5 6 6M10 6c0 4-2 7-6 9"
#define LETTER_A "M12 21l4.5-10 4.5 10M13.4 18h6.2"
#define MIC "M9 5a3 3 0 0 1 6 0v6a3 3 0 0 1-6 0zM5 11a7 7 0 0 0 14 0"
#define STAND "M12 18v3"
#define PENCIL "M16 4l4 4L9 19l-5 1 1-5zM14 6l4 4"
#define SPEAKER "M4 9h4l5-4v14l-5-4H4z"
#define WINDOW_FRAME "M5 4h14a2 2 0 0 1 2 2v12a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2V6a2 2 0 0 1 2-2z"
#define CIRCLE_9 "M3 12a9 9 0 1 0 18 0a9 9 0 1 0-18 0z"

const std::vector<Entry>& paths() {
    static const std::vector<Entry> table = {
        {"translate", GLYPH LETTER_A},
        {"correct", PENCIL "M6 14l4 4M8 12l4 4"},
        {"mic", MIC STAND},
        {"micoff", MIC STAND "M3 3l18 18"},
        {"interp", "M3 12h2M8 9v6M12 5v14M16 8v8M20 10.5v3"},
        {"search", "M3.5 10.5a7 7 0 1 0 14 0a7 7 0 1 0-14 0zM15.5 15.5L21 21"},
        {"gear",
         "M18.86 10.61L21.92 10.7 21.92 13.3 18.86 13.39 17.83 15.87 19.93 18.09 18.09 19.93 15.87 17.83 13.39 "
         "18.86 13.3 21.92 10.7 21.92 10.61 18.86 8.13 17.83 5.91 19.93 4.07 18.09 6.17 15.87 5.14 13.39 2.08 13.3 "
         "2.08 10.7 5.14 10.61 6.17 8.13 4.07 5.91 5.91 4.07 8.13 6.17 10.61 5.14 10.7 2.08 13.3 2.08 13.39 5.14 "
         "15.87 6.17 18.09 4.07 19.93 5.91 17.83 8.13zM9 12a3 3 0 1 0 6 0a3 3 0 1 0-6 0z"},
        {"panel", WINDOW_FRAME "M15 4v16"},
        {"sidebar", WINDOW_FRAME "M9 4v16"},
        {"swap", "M4 8h16l-4-4M20 16H4l4 4"},
        {"paste", "M8 4H6a2 2 0 0 0-2 2v14a2 2 0 0 0 2 2h12a2 2 0 0 0 2-2V6a2 2 0 0 0-2-2h-2M9 2h6v4H9z"},
        {"trash", "M4 6h16M9 6V4h6v2M6 6l1 14h10l1-14"},
        {"speaker", SPEAKER "M16 9.5a3.5 3.5 0 0 1 0 5M18.5 7a7 7 0 0 1 0 10"},
        {"speakeroff", SPEAKER "M16 9l5 6M21 9l-5 6"},
        {"copy", "M9 9h11v11H9zM15 9V4H4v11h5"},
        {"close", "M6 6 18 18M18 6 6 18"},
        {"back", "M15 5l-7 7 7 7"},
        {"up", "M5 15l7-7 7 7"},
        {"down", "M5 9l7 7 7-7"},
        {"check", "M4 12.5l5 5L20 6.5"},
        {"expand", "M14 4h6v6M20 4l-6 6M10 20H4v-6M4 20l6-6"},
        {"more", "M5 12h.01M12 12h.01M19 12h.01"},
        {"stop", "M6 6h12v12H6z"},
        {"pause", "M9 5v14M15 5v14"},
        {"play", "M7 4.5v15l12-7.5z"},
        {"lock", "M5 11h14v10H5zM8 11V8a4 4 0 0 1 8 0v3"},
        {"pencil", PENCIL},
        {"cloud", "M7 19a4 4 0 0 1 0-8a5 5 0 0 1 10 0a4 4 0 0 1 0 8z"},
        {"shield", "M12 3l8 3v5c0 5-3.5 8.5-8 10c-4.5-1.5-8-5-8-10V6z"},
        {"exclamationmark.shield", "M12 3l8 3v5c0 5-3.5 8.5-8 10c-4.5-1.5-8-5-8-10V6zM12 8v5M12 16h.01"},
        {"cpu", "M6 6h12v12H6zM9.5 9.5h5v5h-5zM10 3v3M14 3v3M10 18v3M14 18v3M3 10h3M3 14h3M18 10h3M18 14h3"},
        {"download", "M12 4v12M7 11l5 5 5-5M5 20h14"},
        {"warn", "M12 3L22 20H2zM12 9v5M12 17h.01"},
        {"user", "M8 8a4 4 0 1 0 8 0a4 4 0 1 0-8 0zM4 21c0-4 3.5-7 8-7s8 3 8 7"},
        {"info", CIRCLE_9 "M12 11v6M12 7.5h.01"},
        {"subs", "M3 5h18v14H3zM7 15h5M14 15h3"},
        {"prompter", "M2 5h20v11H2zM8 20h8"},
        {"window", "M3 4h18v16H3zM3 9h18"},
        {"book", "M5 18.5v-14a2.5 2.5 0 0 1 2.5-2.5H19v19H7.5a2.5 2.5 0 0 1 0-5H19"},
        {"palette",
         "M12 3a9 9 0 0 0 0 18c1.5 0 2-1 1.5-2.5s.5-2.5 2-2.5h2c2 0 3.5-1.5 3.5-4c0-5-4-9-9-9z"
         "M7.5 11h.01M10 7h.01M15 7.5h.01"},
        {"keyboard", "M3 6h18v12H3zM7 10h.01M12 10h.01M17 10h.01M8 14h8"},
        {"clock", CIRCLE_9 "M12 7v5l3.5 2"},
        {"qr", "M4 4h6v6H4zM14 4h6v6h-6zM4 14h6v6H4zM14 14h3M20 17v3M15 20h.01"},
        {"wifioff", "M12 19h.01M8.5 15.5a5 5 0 0 1 7 0M5 12a10 10 0 0 1 14 0M3 3l18 18"},
        {"bolt", "M13 2L4 14h7l-1 8 9-12h-7z"},
        {"refresh", "M20 12a8 8 0 0 0-13.66-5.66M10.3 6.3H6.3V2.3M4 12a8 8 0 0 0 13.66 5.66M13.7 17.7h4v4"},
        {"grid", "M4 4h6v6H4zM14 4h6v6h-6zM4 14h6v6H4zM14 14h6v6h-6z"},
        {"link",
         "M9.5 14.5l-2 2a3.5 3.5 0 0 1-5-5l3-3a3.5 3.5 0 0 1 5 0M14.5 9.5l2-2a3.5 3.5 0 0 1 5 5l-3 3"
         "a3.5 3.5 0 0 1-5 0M9 15l6-6"},
        {"phone", "M8 2h8a2 2 0 0 1 2 2v16a2 2 0 0 1-2 2H8a2 2 0 0 1-2-2V4a2 2 0 0 1 2-2zM11 18h2"},
        {"star",
         "M12 3.3L14.35 9.56 21.04 9.86 15.8 14.04 17.58 20.49 12 16.8 6.42 20.49 8.2 14.04 2.96 9.86 9.65 "
         "9.56z"},
        {"pin", "M9 3h6M10 3v6l-3 4h10l-3-4V3M12 13v8"},
        {"ext", "M10 5H5v14h14v-5M14 4h6v6M20 4l-9 9"},
        {"folder", "M3 6a2 2 0 0 1 2-2h4l2 2h8a2 2 0 0 1 2 2v10a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2z"},
        {"translateSmall", GLYPH},
        {"micSmall", MIC},
    };
    return table;
}

std::string_view path(std::string_view name) {
    const auto& table = paths();
    const auto found =
        std::find_if(table.begin(), table.end(), [&](const Entry& entry) { return entry.first == name; });
    return found == table.end() ? std::string_view() : found->second;
}

}  // namespace tolvex::AIcons
