#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "Books/Formats/BookXMLReader.hpp"

namespace tolvex::BookParsers {

// The paragraph styles of a word-processing package (its styles part), read as a receiver: each style's name, the
// style it is based on and the outline level its paragraph properties give. The outline level is what makes a
// style a heading in any language, where the style names differ ("Titre1", "Überschrift1").
class DOCXStyles final : public XMLReceiver {
public:
    XMLNext elementStarted(std::string_view name, const XMLAttributes& attributes) override;
    XMLNext charactersFound(std::string_view text) override;
    XMLNext elementEnded(std::string_view name) override;

    // The outline level (0 is the top; 9 is body text) of the style `id` or of the nearest style it is based on
    // that gives one; none when no style on the way gives one or `id` names no style.
    std::optional<int> outlineLevel(const std::string& id) const;
    // The style's name as written ("heading 1" for a built-in heading in any language); empty when unknown.
    std::string name(const std::string& id) const;

    // A value of "w:val" as an outline level; none when it is not a whole number.
    static std::optional<int> levelOf(const XMLAttributes& attributes);

private:
    struct Style {
        std::string name;
        std::string basedOn;
        std::optional<int> outlineLevel;
    };

    std::map<std::string, Style, std::less<>> styles_;
    // The outline levels found so far, by style id: a cache of outlineLevel().
    mutable std::map<std::string, std::optional<int>, std::less<>> resolved_;
    std::optional<std::string> currentId_;  // inside a style element that has an id
    Style current_;
};

}  // namespace tolvex::BookParsers
