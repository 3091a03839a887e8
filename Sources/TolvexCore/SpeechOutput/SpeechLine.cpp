#include "SpeechOutput/SpeechLine.hpp"

#include "SpeechOutput/SpeechPCM.hpp"

namespace tolvex::SpeechLine {

namespace {

using nlohmann::json;

std::string dumped(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

struct Span {
    std::size_t begin = 0;
    std::size_t end = 0;
};

// Walks the members of a JSON object's text without building any value, to find the text of the last top-level
// member `key`, when that member's key and string value have no escapes. None when there is none, when the last
// member so named is not such a string, or when the walk meets what is not an object; a line it misreads is still read
// whole by the parser, so it only needs to be right for good JSON.
class MemberScan {
public:
    explicit MemberScan(std::string_view line) : line_(line) {}

    std::optional<Span> find(std::string_view key) {
        std::optional<Span> found;
        space();
        if (!take('{')) return std::nullopt;
        space();
        if (take('}')) return std::nullopt;
        for (;;) {
            const auto name = string();
            space();
            if (!name || !take(':')) return std::nullopt;
            space();
            // A key with escapes may spell `key` too: the parser then decides which member counts.
            const bool named = name->escaped || line_.substr(name->begin, name->end - name->begin) == key;
            std::optional<Text> value;
            if (peek() == '"') {
                value = string();
                if (!value) return std::nullopt;
            } else if (!skipValue()) {
                return std::nullopt;
            }
            if (named)
                found = value && !value->escaped && !name->escaped ? std::optional(Span{value->begin, value->end})
                                                                   : std::nullopt;
            space();
            if (take('}')) return found;
            if (!take(',')) return std::nullopt;
            space();
        }
    }

private:
    struct Text {
        std::size_t begin, end;  // within the quotes
        bool escaped;
    };

    char peek() const { return at_ < line_.size() ? line_[at_] : '\0'; }
    bool take(char c) {
        if (peek() != c) return false;
        ++at_;
        return true;
    }
    void space() {
        while (at_ < line_.size() &&
               (line_[at_] == ' ' || line_[at_] == '\t' || line_[at_] == '\n' || line_[at_] == '\r'))
            ++at_;
    }
    std::optional<Text> string() {
        if (!take('"')) return std::nullopt;
        Text text{at_, at_, false};
        for (;;) {  // two searches for one character each, which run far faster than one for either
            const auto quote = line_.find('"', at_);
            if (quote == std::string_view::npos) return std::nullopt;
            const auto escape = line_.substr(at_, quote - at_).find('\\');
            if (escape == std::string_view::npos) {
                at_ = quote + 1;
                break;
            }
            text.escaped = true;
            at_ += escape + 2;  // past the escaped character
        }
        text.end = at_ - 1;
        return text;
    }
    // A number, literal, array or object, up to the comma or brace that ends it.
    bool skipValue() {
        std::size_t depth = 0;
        while (at_ < line_.size()) {
            const char c = line_[at_];
            if (c == '"') {
                if (!string()) return false;
                continue;
            }
            if (depth == 0 && (c == ',' || c == '}')) return true;
            if (c == '{' || c == '[') ++depth;
            if (c == '}' || c == ']') {
                if (depth == 0) return false;
                --depth;
            }
            ++at_;
        }
        return false;
    }

    std::string_view line_;
    std::size_t at_ = 0;
};

}  // namespace

std::string write(const json& fields, std::string_view key, std::span<const float> samples) {
    std::string line;
    line.reserve((samples.size_bytes() + 2) / 3 * 4 + 256);
    line += '{';
    const auto member = [&](std::string_view name) {
        if (line.size() > 1) line += ',';
        line += dumped(json(name));
        line += ':';
    };
    bool placed = false;
    const auto place = [&] {
        member(key);
        line += '"';
        SpeechPCM::appendEncoded(line, samples);
        line += '"';
        placed = true;
    };
    for (const auto& [name, value] : fields.items()) {
        if (name == key) continue;
        if (!placed && name > key) place();  // an object's members are written in the order of their keys
        member(name);
        line += dumped(value);
    }
    if (!placed) place();
    line += '}';
    return line;
}

Parsed read(std::string_view line, std::string_view key, std::size_t maxSamples) {
    if (const auto span = MemberScan(line).find(key)) {
        auto samples = SpeechPCM::decode(line.substr(span->begin, span->end - span->begin), maxSamples);
        // Base64 that decodes is a plain JSON string: the rest of the line is read as it would have been whole.
        if (samples) {
            std::string rest(line.substr(0, span->begin));
            rest += line.substr(span->end);
            Parsed parsed{json::parse(rest, nullptr, false), std::move(samples)};
            if (!parsed.object.is_object()) parsed.samples.reset();
            return parsed;
        }
    }
    Parsed parsed{json::parse(line, nullptr, false), std::nullopt};
    if (parsed.object.is_object()) {
        const auto value = parsed.object.find(key);
        if (value != parsed.object.end() && value->is_string())
            parsed.samples = SpeechPCM::decode(value->get_ref<const std::string&>(), maxSamples);
    }
    return parsed;
}

}  // namespace tolvex::SpeechLine
