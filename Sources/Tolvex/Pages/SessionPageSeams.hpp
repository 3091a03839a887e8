#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "Pages/RecordingPlayer.hpp"

class QWidget;

namespace tolvex {

// The platform's save dialog for a plain-text file, asking before it replaces one.
std::optional<std::filesystem::path> askForTextFile(QWidget* over, const std::string& name);

// What the session page decodes, plays and measures its recordings with and asks where to export with; the tests
// put stand-ins in their place.
struct SessionPageSeams {
    // Asks where to export a text, proposing the file name; none when the user cancels.
    using SaveDialog = std::function<std::optional<std::filesystem::path>(QWidget* over, const std::string& name)>;

    RecordingPlayer::Seams player;
    RecordingPlayer::Infos infos = RecordingPlayer::defaultInfos;
    SaveDialog saveFile = askForTextFile;
};

}  // namespace tolvex
