#include "Notices/LicenseBlocks.hpp"

#include "Text/Graphemes.hpp"
#include "Text/Regex.hpp"
#include "Text/Trim.hpp"

namespace tolvex {

namespace {

// A deeply indented short line is a centred one, such as the head of a licence.
constexpr int centredIndent = 16;
constexpr std::size_t centredLongest = 59;
// A line shorter than this ended where its writer broke it: the next one keeps its own line.
constexpr std::size_t wrappedShortest = 55;

// The heading kind a rule line (three or more of one rule character) underlines.
std::optional<LicenseBlock::Kind> ruleKind(std::string_view line) {
    const std::string_view trimmed = text::trimmedHorizontalSpace(line);
    const std::vector<std::size_t> bounds = text::graphemeBoundaries(trimmed);
    if (bounds.size() < 4) return std::nullopt;
    const std::string_view first = trimmed.substr(0, bounds[1]);
    for (std::size_t i = 1; i + 1 < bounds.size(); ++i) {
        if (trimmed.substr(bounds[i], bounds[i + 1] - bounds[i]) != first) return std::nullopt;
    }
    if (first == "=") return LicenseBlock::Kind::title;
    if (first == "-") return LicenseBlock::Kind::part;
    if (first == "·") return LicenseBlock::Kind::section;
    return std::nullopt;
}

int indentOf(std::string_view line) {
    const std::size_t end = line.find_first_not_of(" \t");
    return static_cast<int>(end == std::string_view::npos ? line.size() : end);
}

std::vector<std::string_view> linesOf(const std::string& text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos) break;
        lines.push_back(std::string_view(text).substr(start, end - start));
        start = end + 1;
    }
    lines.push_back(std::string_view(text).substr(start));
    return lines;
}

// The separator before a line that continues the pending block.
std::string_view joint(const std::string& pending, std::size_t previousLength, std::string_view line) {
    if (previousLength < wrappedShortest || line.starts_with("http")) return "\n";
    if (pending.ends_with("-")) return pending.ends_with(" -") ? " " : "";
    return " ";
}

std::string withLineFeeds(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        result += text[i];
    }
    return result;
}

}  // namespace

std::vector<LicenseBlock> licenseBlocks(std::string_view input) {
    static const text::Regex itemPattern(
        "^(\\s*)(•|\\*|-|\\d{1,2}\\.(?:\\d{1,2}\\.?)?|\\([a-zA-Z0-9]{1,4}\\)|[a-z]\\))\\s+(\\S.*)$");
    std::vector<LicenseBlock> blocks;
    if (input.empty()) return blocks;
    const std::string text = withLineFeeds(input);
    const std::vector<std::string_view> lines = linesOf(text);
    // The pending block (a paragraph or an item that later lines may continue) is the last one, while open.
    bool open = false;
    std::size_t previousLength = 0;
    auto close = [&open] { open = false; };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        const std::string trimmed(text::trimmedHorizontalSpace(line));
        const int indent = indentOf(line);
        if (trimmed.empty()) {
            close();
            continue;
        }
        const std::optional<LicenseBlock::Kind> rule = ruleKind(line);
        if (i + 1 < lines.size() && !rule) {
            if (const auto under = ruleKind(lines[i + 1])) {
                close();
                blocks.push_back({.kind = *under, .text = trimmed, .indent = 0, .marker = std::nullopt});
                ++i;
                continue;
            }
        }
        if (rule) {
            close();
            continue;
        }
        if (const auto item = itemPattern.firstMatch(line); item && item->begin() == 0 && item->end() == line.size()) {
            blocks.push_back(
                {.kind = LicenseBlock::Kind::item, .text = item->text(3), .indent = indent, .marker = item->text(2)});
            open = true;
        } else if (indent >= centredIndent && text::graphemeCount(trimmed) <= centredLongest) {
            close();
            blocks.push_back(
                {.kind = LicenseBlock::Kind::centered, .text = trimmed, .indent = 0, .marker = std::nullopt});
            continue;
        } else if (open) {
            std::string& pending = blocks.back().text;
            pending += joint(pending, previousLength, trimmed);
            pending += trimmed;
        } else {
            blocks.push_back(
                {.kind = LicenseBlock::Kind::paragraph, .text = trimmed, .indent = indent, .marker = std::nullopt});
            open = true;
        }
        previousLength = text::graphemeCount(line);
    }
    return blocks;
}

}  // namespace tolvex
