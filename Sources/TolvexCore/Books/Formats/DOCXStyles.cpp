/*
 * Collects the styles while the XML is read, then answers lookups by style id. A style is built up
 * in current_ and stored when its element ends. Lookups belong after the reading, because
 * outlineLevel() caches its answers and nothing clears them when further styles arrive.
 */
#include "Books/Formats/DOCXStyles.hpp"

#include <charconv>
#include <vector>

#include "Books/Formats/BookXMLInput.hpp"

namespace tolvex::BookParsers {

namespace {

// A chain of based-on styles longer than this is a loop or a hostile file; real chains are a few styles long.
constexpr int longestStyleChain = 64;

std::string valueOf(const XMLAttributes& attributes) {
    return std::string(attributes.value("w:val").value_or(attributes.value("val").value_or("")));
}

}  // namespace

std::optional<int> DOCXStyles::levelOf(const XMLAttributes& attributes) {
    const std::string value = valueOf(attributes);
    int level = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), level);
    // The whole value has to be a number: "2" gives 2, while "2x" and an empty value give none.
    if (error != std::errc() || end != value.data() + value.size()) return std::nullopt;
    return level;
}

XMLNext DOCXStyles::elementStarted(std::string_view name, const XMLAttributes& attributes) {
    const std::string local = localName(name);
    if (local == "style") {
        const std::optional<std::string_view> id = attributes.value("w:styleId");
        // Without an id the style can't be referred to, so its children are passed over by the
        // branch below.
        currentId_ = id ? std::optional<std::string>(*id) : std::nullopt;
        current_ = {};
    } else if (!currentId_) {
        return XMLNext::goOn;
    } else if (local == "name") {
        current_.name = valueOf(attributes);
    } else if (local == "basedon") {
        current_.basedOn = valueOf(attributes);
    } else if (local == "outlinelvl") {
        current_.outlineLevel = levelOf(attributes);
    }
    return XMLNext::goOn;
}

XMLNext DOCXStyles::charactersFound(std::string_view) { return XMLNext::goOn; }

XMLNext DOCXStyles::elementEnded(std::string_view name) {
    if (currentId_ && localName(name) == "style") {
        // When an id is defined twice the first definition stays.
        styles_.try_emplace(*currentId_, std::move(current_));
        currentId_.reset();
    }
    return XMLNext::goOn;
}

std::optional<int> DOCXStyles::outlineLevel(const std::string& id) const {
    // Every style met on the way takes the answer, so each chain is walked once however many paragraphs use it.
    std::vector<std::string_view> walked;
    std::optional<int> level;
    // Walks from the style towards its bases until one has a level, an answer is cached, the chain
    // ends or the length limit breaks a loop. If A is based on B and B on C with level 1, all
    // three are walked and cached as 1.
    for (std::string_view next = id; !next.empty() && std::ssize(walked) < longestStyleChain;) {
        if (const auto known = resolved_.find(next); known != resolved_.end()) {
            level = known->second;
            break;
        }
        const auto style = styles_.find(next);
        if (style == styles_.end()) break;
        // Views of the map's own keys stay valid, as nothing is added to styles_ during the walk.
        walked.push_back(style->first);
        if (style->second.outlineLevel) {
            level = style->second.outlineLevel;
            break;
        }
        next = style->second.basedOn;
    }
    // A result of none is cached too, so chains without a level aren't walked again.
    for (const std::string_view style : walked) resolved_.try_emplace(std::string(style), level);
    return level;
}

std::string DOCXStyles::name(const std::string& id) const {
    const auto style = styles_.find(id);
    return style == styles_.end() ? std::string() : style->second.name;
}

}  // namespace tolvex::BookParsers
