#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Storage/Sessions.hpp"

// The session page's rules, apart from its widgets: how a session reads as lines and as text, the player's clock,
// the export's file name and which spoken translation goes with a heard recording.
namespace tolvex::SessionRules {

// The sentences as display lines: empty ones left out, a sentence that continues its predecessor on its line; a
// lost phrase is a line of its own.
std::vector<std::vector<SessionSentence>> lines(const std::vector<SessionSentence>& sentences);
// Seconds as "m:ss", from an hour "h:mm:ss"; 0:00 for a negative value or not a number.
std::string clock(double seconds);
// One language's text of the session, after the source text and an empty line `withOriginal`.
std::string text(const InterpreterSession& session, const std::string& lang, bool withOriginal);
// The file name an export proposes: the title made safe as one file name ("Tolvex" when nothing is left), .txt.
std::string exportName(std::string_view title);
// The spoken translation recorded beside a heard recording: the first with the same start.
std::optional<SessionRecording> voiceTrack(const SessionRecording& heard, const std::vector<SessionRecording>& voice);

}  // namespace tolvex::SessionRules
