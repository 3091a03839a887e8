#include "Storage/Sessions.hpp"

#include <unicode/timezone.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <ostream>

#include "Interpreter/TranscriptLines.hpp"
#include "Storage/SessionPrinters.hpp"
#include "Text/CJK.hpp"
#include "Text/FieldPrinter.hpp"
#include "Text/InternetDate.hpp"
#include "Text/JSCompat.hpp"
#include "Text/Utf16.hpp"

namespace tolvex {

namespace {

using nlohmann::json;

// A session file that does not have the stored form.
struct Undecodable {};

const json& member(const json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end()) throw Undecodable{};
    return *found;
}

// The member when present and not null.
const json* optionalMember(const json& object, const char* key) {
    const auto found = object.find(key);
    return found == object.end() || found->is_null() ? nullptr : &*found;
}

std::string stringValue(const json& value) {
    if (!value.is_string()) throw Undecodable{};
    return value.get<std::string>();
}

std::int64_t integer(const json& value) {
    if (value.is_number_unsigned()) {
        if (value.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) throw Undecodable{};
        return static_cast<std::int64_t>(value.get<std::uint64_t>());
    }
    if (!value.is_number_integer()) throw Undecodable{};
    return value.get<std::int64_t>();
}

bool boolean(const json& value) {
    if (!value.is_boolean()) throw Undecodable{};
    return value.get<bool>();
}

std::optional<std::string> optionalText(const json& object, const char* key) {
    const json* value = optionalMember(object, key);
    return value ? std::optional(stringValue(*value)) : std::nullopt;
}

std::optional<bool> optionalBoolean(const json& object, const char* key) {
    const json* value = optionalMember(object, key);
    return value ? std::optional(boolean(*value)) : std::nullopt;
}

std::optional<PhraseLoss> lossFrom(const json& object) {
    const auto name = optionalText(object, "lost");
    return name ? phraseLossNamed(*name) : std::nullopt;
}

SessionSentence sentenceFrom(const json& object) {
    if (!object.is_object()) throw Undecodable{};
    return {integer(member(object, "id")),
            stringValue(member(object, "source")),
            stringValue(member(object, "translation")),
            optionalBoolean(object, "joins"),
            optionalText(object, "from"),
            lossFrom(object)};
}

SessionTranslation translationFrom(const json& object) {
    if (!object.is_object()) throw Undecodable{};
    return {stringValue(member(object, "text")), stringValue(member(object, "createdAt")),
            integer(member(object, "sentenceCount"))};
}

json sentenceJson(const SessionSentence& sentence) {
    json object = {{"id", sentence.id}, {"source", sentence.source}, {"translation", sentence.translation}};
    if (sentence.joins) object["joins"] = *sentence.joins;
    if (sentence.from) object["from"] = *sentence.from;
    if (sentence.lost) object["lost"] = std::string(phraseLossName(*sentence.lost));
    return object;
}

// The pieces of the display lines: a sentence joins the last line when its source continues it and the line is not
// that of a lost phrase.
std::string linesText(const std::vector<SessionSentence>& sentences,
                      const std::function<std::string(const SessionSentence&)>& pieceOf) {
    std::vector<std::vector<std::string>> lines;
    bool afterLoss = false;
    for (const SessionSentence& sentence : sentences) {
        std::string piece = pieceOf(sentence);
        if (piece.empty()) continue;
        if (!lines.empty() && !afterLoss && sentence.continuesPrevious()) {
            lines.back().push_back(std::move(piece));
        } else {
            lines.push_back({std::move(piece)});
        }
        afterLoss = sentence.lost.has_value();
    }
    std::string result;
    for (const auto& line : lines) {
        if (!result.empty()) result += '\n';
        result += Interpreter::lineText(line, true);
    }
    return result;
}

std::string removeFirst(const std::string& text, const text::Regex& pattern) {
    return JSCompat::replace(text, pattern, false, [](const JSCompat::Match&) { return std::string(); });
}

std::vector<std::string> splitAtSpaces(const std::string& text) {
    std::vector<std::string> words;
    std::size_t start = 0;
    for (std::size_t space; (space = text.find(' ', start)) != std::string::npos; start = space + 1) {
        words.push_back(text.substr(start, space - start));
    }
    words.push_back(text.substr(start));
    return words;
}

SessionSentence withoutFrom(std::int64_t id, const SessionSentence& content) {
    return {id, content.source, content.translation, content.joins, std::nullopt, content.lost};
}

}  // namespace

bool SessionSentence::continuesPrevious() const { return !lost && Interpreter::continuesPrevious(source, joins); }

json toJson(const InterpreterSession& session) {
    json object = {{"id", session.id},
                   {"title", session.title},
                   {"createdAt", session.createdAt},
                   {"updatedAt", session.updatedAt},
                   {"sourceLang", session.sourceLang},
                   {"targetLang", session.targetLang},
                   {"sentences", json::array()}};
    if (session.titleEdited) object["titleEdited"] = *session.titleEdited;
    for (const SessionSentence& sentence : session.sentences) object["sentences"].push_back(sentenceJson(sentence));
    if (session.translations) {
        json translations = json::object();
        for (const auto& [language, translation] : *session.translations) {
            translations[language] = {{"text", translation.text},
                                      {"createdAt", translation.createdAt},
                                      {"sentenceCount", translation.sentenceCount}};
        }
        object["translations"] = std::move(translations);
    }
    if (session.kind) object["kind"] = *session.kind;
    if (session.quality) object["quality"] = *session.quality;
    return object;
}

std::optional<InterpreterSession> sessionFromJson(const json& object) {
    try {
        if (!object.is_object()) return std::nullopt;
        InterpreterSession session{stringValue(member(object, "id")),
                                   stringValue(member(object, "title")),
                                   optionalBoolean(object, "titleEdited"),
                                   stringValue(member(object, "createdAt")),
                                   stringValue(member(object, "updatedAt")),
                                   stringValue(member(object, "sourceLang")),
                                   stringValue(member(object, "targetLang")),
                                   {},
                                   std::nullopt,
                                   optionalText(object, "kind"),
                                   optionalText(object, "quality")};
        const json& sentences = member(object, "sentences");
        if (!sentences.is_array()) return std::nullopt;
        for (const json& sentence : sentences) session.sentences.push_back(sentenceFrom(sentence));
        if (const json* translations = optionalMember(object, "translations")) {
            if (!translations->is_object()) return std::nullopt;
            session.translations.emplace();
            for (const auto& [language, translation] : translations->items()) {
                session.translations->emplace(language, translationFrom(translation));
            }
        }
        return session;
    } catch (const Undecodable&) {
        return std::nullopt;
    }
}

namespace Sessions {

InterpreterSessionSummary summarizeSession(const InterpreterSession& session) {
    return {session.id,
            session.title,
            session.createdAt,
            session.updatedAt,
            session.sourceLang,
            session.targetLang,
            static_cast<std::int64_t>(session.sentences.size())};
}

std::string autoTitle(const std::vector<SessionSentence>& sentences) {
    static const text::Regex spaces = JSCompat::regex("\\s+");
    static const text::Regex lastWord = JSCompat::regex("\\s+\\S*$");
    static const text::Regex trailing = JSCompat::regex("[\\s,;:–—\\-]+$");

    const SessionSentence* first = nullptr;
    for (const SessionSentence& sentence : sentences) {
        const std::string& candidate = sentence.translation.empty() ? sentence.source : sentence.translation;
        if (!JSCompat::trim(candidate).empty()) {
            first = &sentence;
            break;
        }
    }
    if (!first) return "";
    const std::string& raw = first->translation.empty() ? first->source : first->translation;
    const std::string oneLine =
        JSCompat::trim(JSCompat::replace(raw, spaces, true, [](const JSCompat::Match&) { return std::string(" "); }));
    if (oneLine.empty()) return "";

    if (CJK::contains(oneLine) && oneLine.find(' ') == std::string::npos) {
        if (text::utf16Length(oneLine) <= 24) return oneLine;
        return text::utf16Substring(oneLine, 0, 24) + "…";
    }
    const std::vector<std::string> words = splitAtSpaces(oneLine);
    std::string title;
    for (std::size_t i = 0; i < std::min<std::size_t>(words.size(), 6); ++i) {
        if (i > 0) title += ' ';
        title += words[i];
    }
    if (text::utf16Length(title) > 60) title = removeFirst(text::utf16Substring(title, 0, 60), lastWord);
    title = removeFirst(title, trailing);
    if (words.size() <= 6 && text::utf16Length(title) >= text::utf16Length(oneLine)) return title;
    return title + "…";
}

std::string sessionText(const std::vector<SessionSentence>& sentences, Side side) {
    return linesText(sentences, [side](const SessionSentence& sentence) {
        return JSCompat::trim(side == Side::translation ? sentence.translation : sentence.source);
    });
}

std::string sessionText(const InterpreterSession& session, Side side) { return sessionText(session.sentences, side); }

std::string sessionSourceForTranslation(const std::vector<SessionSentence>& sentences) {
    return linesText(sentences, [](const SessionSentence& sentence) {
        std::string source = JSCompat::trim(sentence.source);
        return source.empty() ? JSCompat::trim(sentence.translation) : source;
    });
}

std::string sessionSourceForTranslation(const InterpreterSession& session) {
    return sessionSourceForTranslation(session.sentences);
}

Continuation continuation(const std::vector<SessionSentence>& sentences) {
    constexpr std::int64_t maxKeptId = (std::int64_t{1} << 40) - 1;
    const bool keep = std::all_of(sentences.begin(), sentences.end(), [](const SessionSentence& sentence) {
        return sentence.id >= 0 && sentence.id <= maxKeptId;
    });
    if (keep) {
        std::int64_t greatest = 0;
        for (const SessionSentence& sentence : sentences) greatest = std::max(greatest, sentence.id);
        return {sentences, sentences.empty() ? 1 : greatest + 1};
    }
    Continuation renumbered;
    for (const SessionSentence& sentence : sentences) {
        renumbered.sentences.push_back(
            withoutFrom(static_cast<std::int64_t>(renumbered.sentences.size()) + 1, sentence));
    }
    renumbered.nextId = static_cast<std::int64_t>(sentences.size()) + 1;
    return renumbered;
}

std::vector<SessionSentence> mergeSentences(const std::vector<SessionSentence>& saved,
                                            const std::vector<SessionSentence>& incoming) {
    std::map<std::int64_t, const SessionSentence*> index;
    for (const SessionSentence& sentence : incoming) index[sentence.id] = &sentence;
    std::vector<SessionSentence> merged;
    for (const SessionSentence& sentence : saved) {
        const auto found = index.find(sentence.id);
        if (found == index.end()) {
            merged.push_back(sentence);
        } else {
            merged.push_back(withoutFrom(sentence.id, *found->second));
            index.erase(found);
        }
    }
    for (const SessionSentence& sentence : incoming) {
        if (index.contains(sentence.id)) merged.push_back(withoutFrom(sentence.id, sentence));
    }
    return merged;
}

std::optional<std::chrono::system_clock::time_point> parseISODate(std::string_view text) {
    const std::string trimmed = JSCompat::trim(text);
    if (auto date = InternetDate::parse(trimmed, true)) return date;
    if (auto date = InternetDate::parse(trimmed, false)) return date;
    if (auto date = InternetDate::parseLocal(trimmed, true, true)) return date;
    if (auto date = InternetDate::parseLocal(trimmed, true, false)) return date;
    if (auto date = InternetDate::parseLocal(trimmed, false, false)) return date;
    return InternetDate::parseDay(trimmed);
}

std::string localDay(std::string_view text, std::string_view timeZone) {
    const auto date = parseISODate(text);
    if (!date) return "NaN-NaN-NaN";
    std::unique_ptr<icu::TimeZone> zone(
        timeZone.empty() ? icu::TimeZone::createDefault()
                         : icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(
                               icu::StringPiece(timeZone.data(), static_cast<int32_t>(timeZone.size())))));
    const auto ms = std::chrono::floor<std::chrono::milliseconds>(*date).time_since_epoch().count();
    int32_t raw = 0;
    int32_t dst = 0;
    UErrorCode status = U_ZERO_ERROR;
    zone->getOffset(static_cast<UDate>(ms), false, raw, dst, status);
    if (U_FAILURE(status)) raw = dst = 0;
    const auto local = std::chrono::sys_time<std::chrono::milliseconds>(std::chrono::milliseconds(ms + raw + dst));
    const std::chrono::year_month_day day{std::chrono::floor<std::chrono::days>(local)};
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%d-%02u-%02u", static_cast<int>(day.year()),
                  static_cast<unsigned>(day.month()), static_cast<unsigned>(day.day()));
    return buffer;
}

}  // namespace Sessions

std::ostream& operator<<(std::ostream& out, const InterpreterSession& interpreterSession) {
    return FieldPrinter(out)("id", interpreterSession.id)("title", interpreterSession.title)(
               "titleEdited", interpreterSession.titleEdited)("createdAt", interpreterSession.createdAt)(
               "updatedAt", interpreterSession.updatedAt)("sourceLang", interpreterSession.sourceLang)(
               "targetLang", interpreterSession.targetLang)("sentences", interpreterSession.sentences)(
               "translations", interpreterSession.translations)("kind", interpreterSession.kind)(
               "quality", interpreterSession.quality)
        .done();
}

std::ostream& operator<<(std::ostream& out, const InterpreterSessionSummary& summary) {
    return FieldPrinter(out)("id", summary.id)("title", summary.title)("createdAt", summary.createdAt)(
               "updatedAt", summary.updatedAt)("sourceLang", summary.sourceLang)("targetLang", summary.targetLang)(
               "count", summary.count)
        .done();
}

std::ostream& operator<<(std::ostream& out, const SessionSentence& sessionSentence) {
    return FieldPrinter(out)("id", sessionSentence.id)("source", sessionSentence.source)(
               "translation", sessionSentence.translation)("joins", sessionSentence.joins)(
               "from", sessionSentence.from)("lost", sessionSentence.lost)
        .done();
}

std::ostream& operator<<(std::ostream& out, const SessionTranslation& sessionTranslation) {
    return FieldPrinter(out)("text", sessionTranslation.text)("createdAt", sessionTranslation.createdAt)(
               "sentenceCount", sessionTranslation.sentenceCount)
        .done();
}

}  // namespace tolvex
