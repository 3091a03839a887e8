#include "Notices/LicenseDocument.hpp"

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "Notices/NoticeText.hpp"
#include "Text/Graphemes.hpp"
#include "Text/Regex.hpp"
#include "Text/Trim.hpp"

namespace tolvex {

namespace {

using NoticeText::underlined;

// Longer texts are printed whole: the searches below stay bounded.
constexpr std::size_t apacheLimit = 14999;
constexpr std::size_t mitLimit = 3999;

enum class TextKind { apache, mit, other };

struct SharedText {
    std::string body;
    std::vector<std::string> names;
    std::vector<std::string> notices;
};

struct RestrictionEntry {
    std::vector<std::string> names;
    std::string text;
};

const std::map<std::string, std::string>& groupTitles() {
    static const std::map<std::string, std::string> titles{
        {"models", "Models — downloaded from Hugging Face when first used, not shipped with the app"},
        {"engines", "Engines and libraries"}};
    return titles;
}

const std::map<std::string, std::string>& phoneGroupTitles() {
    static const std::map<std::string, std::string> titles{
        {"models", "Models — downloaded when first used, not shipped with the app"}};
    return titles;
}

std::string groupTitle(const std::string& id, LicenseDocument::Platform platform) {
    if (platform == LicenseDocument::Platform::phone) {
        const auto found = phoneGroupTitles().find(id);
        if (found != phoneGroupTitles().end()) return found->second;
    }
    const auto found = groupTitles().find(id);
    return found != groupTitles().end() ? found->second : id;
}

std::string appPart(const LicenseIndex& index, const LicenseDocument::Reader& read,
                    const std::optional<std::string>& language) {
    std::optional<std::string> text = read(index.appFile(language));
    if (!text) text = read(index.app);
    if (!text) text = "(" + index.app + " is missing)";
    return underlined("Part 1. Tolvex license", "-") + "\n\n" + text::trimmed(*text);
}

std::string componentLine(const LicenseComponent& item) {
    std::vector<std::string> about;
    if (!item.by.empty()) about.push_back(item.by);
    if (!item.version.empty()) about.push_back(item.version);
    std::string line = "  • " + item.name;
    if (!about.empty()) line += " (" + text::joined(about, ", ") + ")";
    return line + " — " + item.license + "\n    " + item.url;
}

std::string componentsPart(const std::vector<LicenseGroup>& groups, LicenseDocument::Platform platform) {
    std::vector<std::string> entries;
    for (const LicenseGroup& group : groups) {
        if (group.items.empty()) continue;
        entries.push_back(underlined(groupTitle(group.id, platform), "·"));
        for (const LicenseComponent& item : group.items) entries.push_back(componentLine(item));
        entries.emplace_back();
    }
    return underlined("Part 2. Components", "-") +
           "\n\nTolvex includes or uses these components. Each one is used under its own license, given in Part 4; "
           "nothing in Part 1 limits the rights those licenses grant.\n\n" +
           NoticeText::trimmedLineBreaks(text::joined(entries, "\n"));
}

// The text after a line "Attachment A" of the first of the component's texts that has one.
std::optional<std::string> restrictionOf(const LicenseComponent& item, const LicenseDocument::Reader& read) {
    static const text::Regex attachment("^Attachment A[ \\t]*$", text::RegexOption::multiline);
    for (const std::string& file : item.files) {
        const std::optional<std::string> text = read(file);
        if (!text) continue;
        if (const auto match = attachment.firstMatch(*text)) return text::trimmed(text->substr(match->end()));
    }
    return std::nullopt;
}

std::optional<std::string> restrictionsPart(const std::vector<const LicenseComponent*>& components,
                                            const LicenseDocument::Reader& read) {
    std::vector<RestrictionEntry> entries;
    for (const LicenseComponent* item : components) {
        if (!item->restricted.value_or(false)) continue;
        const std::optional<std::string> text = restrictionOf(*item, read);
        if (!text) continue;
        const std::string label = item->name + " (" + item->license + ")";
        auto same =
            std::find_if(entries.begin(), entries.end(), [&](const auto& entry) { return entry.text == *text; });
        if (same != entries.end())
            same->names.push_back(label);
        else
            entries.push_back({.names = {label}, .text = *text});
    }
    if (entries.empty()) return std::nullopt;
    std::vector<std::string> paragraphs;
    for (const RestrictionEntry& entry : entries)
        paragraphs.push_back(text::joined(entry.names, " and ") + " may be used only within these restrictions:\n\n" +
                             entry.text);
    return underlined("Part 3. Use restrictions of the voice model", "-") + "\n\n" + text::joined(paragraphs, "\n\n");
}

// The licence texts: shared ones once each, in order of first appearance, then every other text.
class LicenseTexts {
public:
    void add(const LicenseComponent& item, const std::string& file, const std::optional<std::string>& text) {
        if (!text) {
            others_.push_back(underlined(item.name + " — " + file, "·") + "\n\n(not in this build)");
            return;
        }
        if (addShared(item, *text)) return;
        const std::string title =
            item.files.size() >= 2 ? item.name + " — " + file : item.name + " (" + item.license + ")";
        others_.push_back(underlined(title, "·") + "\n\n" + text::trimmed(*text));
    }

    std::string part() const {
        std::vector<std::string> sections;
        for (const auto& key : order_) {
            const SharedText& shared = shared_.at(key);
            const std::string title =
                std::string(key.first == TextKind::apache ? "Apache License 2.0" : "MIT License") +
                " — applies to: " + text::joined(shared.names, ", ");
            sections.push_back(underlined(title, "·") + "\n\nNotices of these components:\n\n" +
                               text::joined(shared.notices, "\n\n") + "\n\n" + shared.body);
        }
        sections.insert(sections.end(), others_.begin(), others_.end());
        return underlined("Part 4. License texts", "-") + "\n\n" + text::joined(sections, "\n\n\n");
    }

private:
    using Key = std::pair<TextKind, std::string>;

    bool addShared(const LicenseComponent& item, const std::string& text) {
        static const text::Regex apache("^[ \\t]*Apache License[ \\t]*\\n[ \\t]*Version 2\\.0, January 2004",
                                        text::RegexOption::multiline);
        static const text::Regex mitHeading("^\\s*MIT License\\s*");
        const std::size_t length = text::graphemeCount(text);
        if (length <= apacheLimit) {
            if (const auto match = apache.firstMatch(text)) {
                share(item, TextKind::apache, text.substr(match->begin()),
                      LicenseDocument::notice(std::string_view(text).substr(0, match->begin())));
                return true;
            }
        }
        if (length <= mitLimit) {
            const std::size_t at = text.find("Permission is hereby granted, free of charge");
            if (at != std::string::npos) {
                std::string prefix = text.substr(0, at);
                if (const auto heading = mitHeading.firstMatch(prefix)) prefix.erase(0, heading->end());
                share(item, TextKind::mit, text.substr(at), LicenseDocument::notice(prefix));
                return true;
            }
        }
        return false;
    }

    void share(const LicenseComponent& item, TextKind kind, const std::string& body, const std::string& notice) {
        Key key{kind, text::joined(text::whitespaceWords(body), " ")};
        auto found = shared_.find(key);
        if (found == shared_.end()) {
            order_.push_back(key);
            found =
                shared_
                    .emplace(std::move(key), SharedText{.body = text::trimmedEnd(NoticeText::trimmedLineBreaks(body)),
                                                        .names = {},
                                                        .notices = {}})
                    .first;
        }
        found->second.names.push_back(item.name);
        found->second.notices.push_back("[" + item.name + "]\n" + (notice.empty() ? "(no separate notice)" : notice));
    }

    std::map<Key, SharedText> shared_;
    std::vector<Key> order_;
    std::vector<std::string> others_;
};

}  // namespace

std::string LicenseDocument::compose(const LicenseIndex& index, const Reader& read,
                                     const std::optional<std::string>& language, Platform platform) {
    const std::vector<LicenseGroup> groups = platform == Platform::phone ? index.phoneGroups() : index.groupsHere();
    std::vector<const LicenseComponent*> components;
    for (const LicenseGroup& group : groups) {
        for (const LicenseComponent& item : group.items) components.push_back(&item);
    }
    std::vector<std::string> sections{underlined("TOLVEX — LICENSE AND THIRD-PARTY NOTICES", "="),
                                      appPart(index, read, language), componentsPart(groups, platform)};
    if (auto restrictions = restrictionsPart(components, read)) sections.push_back(std::move(*restrictions));
    LicenseTexts texts;
    for (const LicenseComponent* item : components) {
        for (const std::string& file : item->files) texts.add(*item, file, read(file));
    }
    sections.push_back(texts.part());
    return text::joined(sections, "\n\n\n") + "\n";
}

std::string LicenseDocument::notice(std::string_view text) {
    std::vector<std::string> kept;
    std::size_t start = 0;
    while (start <= text.size()) {
        // A line feed after a carriage return is part of one line end that does not split.
        std::size_t end = text.find('\n', start);
        while (end != std::string_view::npos && end > 0 && text[end - 1] == '\r') end = text.find('\n', end + 1);
        end = std::min(end, text.size());
        const std::string_view line = text::trimmedHorizontalSpace(text.substr(start, end - start));
        if (line.empty() || line.find_first_not_of("-=") != std::string_view::npos) kept.emplace_back(line);
        start = end + 1;
    }
    return text::trimmed(text::joined(kept, "\n"));
}

}  // namespace tolvex
