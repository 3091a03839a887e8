#pragma once

#include <algorithm>
#include <chrono>
#include <concepts>
#include <cstdint>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Interpreter/PhraseLoss.hpp"

namespace tolvex {

// One sentence of a saved transcript.
struct SessionSentence {
    std::int64_t id = 0;  // its number within the session, by which merging matches sentences
    std::string source;
    std::string translation;          // empty when there is none yet
    std::optional<bool> joins;        // true when it continues the line of the sentence before it
    std::optional<std::string> from;  // kept as read; nothing sets it
    // Set on the line of a phrase the run lost, which never shares a line.
    std::optional<PhraseLoss> lost = std::nullopt;

    // Interpreter::continuesPrevious of the source and `joins`; false for a lost phrase.
    bool continuesPrevious() const;

    bool operator==(const SessionSentence&) const = default;
};

// A translation of the whole session into one language.
struct SessionTranslation {
    std::string text;
    std::string createdAt;
    std::int64_t sentenceCount = 0;

    bool operator==(const SessionTranslation&) const = default;
};

// One saved interpreter run, stored as <id>.json. Time texts stay texts; only parseISODate reads them.
struct InterpreterSession {
    std::string id{};
    std::string title{};                // empty until one is made
    std::optional<bool> titleEdited{};  // true when the user gave the title
    std::string createdAt{};
    std::string updatedAt{};
    std::string sourceLang{};
    std::string targetLang{};
    std::vector<SessionSentence> sentences{};
    std::optional<std::map<std::string, SessionTranslation>> translations{};  // by language code
    std::optional<std::string> kind{};                                        // kept as read; nothing sets it
    std::optional<std::string> quality{};                                     // kept as read; nothing sets it

    bool operator==(const InterpreterSession&) const = default;
};

// What a list of sessions shows, without the transcript.
struct InterpreterSessionSummary {
    std::string id;
    std::string title;
    std::string createdAt;
    std::string updatedAt;
    std::string sourceLang;
    std::string targetLang;
    std::int64_t count = 0;  // sentences

    bool operator==(const InterpreterSessionSummary&) const = default;
};

// Anything with a creation time text: sessions and their summaries.
template <typename T>
concept SessionDated = requires(const T& value) {
    { value.createdAt } -> std::convertible_to<std::string_view>;
};

template <SessionDated T>
struct SessionDayGroup {
    std::string day;  // "2026-05-03", or "NaN-NaN-NaN" for an unreadable time
    std::vector<T> sessions;

    bool operator==(const SessionDayGroup&) const = default;
};

// The stored JSON form: absent fields are left out; "lost" holds phraseLossName() and an unknown name reads as absent.
// Reading is strict: a missing required key or a value of the wrong JSON type (a fraction for an integer, 0 for a
// boolean) gives nothing; unknown keys are ignored; null reads as absent for the optional keys.
nlohmann::json toJson(const InterpreterSession& session);
std::optional<InterpreterSession> sessionFromJson(const nlohmann::json& json);

// The operations every user of sessions shares. Lengths here are UTF-16 code units.
namespace Sessions {

enum class Side { source, translation };

InterpreterSessionSummary summarizeSession(const InterpreterSession& session);

// The first sentence with text (its translation, else its source) made into a short title: at
// most six words and 60 units (24 units for CJK text without spaces), "…" when something was cut.
// Empty when no sentence has text.
std::string autoTitle(const std::vector<SessionSentence>& sentences);

// The chosen side as display lines, joined with "\n"; the source decides which sentences share a line.
std::string sessionText(const std::vector<SessionSentence>& sentences, Side side);
std::string sessionText(const InterpreterSession& session, Side side);

// The source text for a whole-session translation; a sentence without source gives its translation.
std::string sessionSourceForTranslation(const std::vector<SessionSentence>& sentences);
std::string sessionSourceForTranslation(const InterpreterSession& session);

struct Continuation {
    std::vector<SessionSentence> sentences;
    std::int64_t nextId = 1;
};

// The sentences to continue a saved session with and the id for the next new sentence. Ids outside
// 0...2^40−1 are renumbered 1...n (and lose `from`).
Continuation continuation(const std::vector<SessionSentence>& sentences);

// The saved sentences, each replaced by the incoming one with its id (the last of equal ids wins),
// then the incoming sentences with new ids; merged sentences lose `from`.
std::vector<SessionSentence> mergeSentences(const std::vector<SessionSentence>& saved,
                                            const std::vector<SessionSentence>& incoming);

// The stored forms (2026-01-31T09:15:00.123Z, 2026-01-31T09:15:00Z), then local times without a
// zone (2026-01-31T09:15:00.123, 2026-01-31T09:15:00, 2026-01-31T09:15), then a day (midnight UTC).
// The text is trimmed first.
std::optional<std::chrono::system_clock::time_point> parseISODate(std::string_view text);

// Year, month and day of the time in the time zone (an IANA id such as "UTC" or "Europe/Warsaw";
// empty for the machine's zone), as "2026-05-03"; "NaN-NaN-NaN" when the text is not a time.
std::string localDay(std::string_view text, std::string_view timeZone = {});

// Newest createdAt text first (equal texts keep their order), grouped by consecutive equal days.
template <SessionDated T>
std::vector<SessionDayGroup<T>> groupSessionsByDay(std::vector<T> sessions, std::string_view timeZone = {}) {
    std::stable_sort(sessions.begin(), sessions.end(), [](const T& a, const T& b) {
        return std::string_view(a.createdAt) > std::string_view(b.createdAt);
    });
    std::vector<SessionDayGroup<T>> groups;
    for (T& session : sessions) {
        std::string day = localDay(session.createdAt, timeZone);
        if (groups.empty() || groups.back().day != day) groups.push_back({std::move(day), {}});
        groups.back().sessions.push_back(std::move(session));
    }
    return groups;
}

}  // namespace Sessions

}  // namespace tolvex
