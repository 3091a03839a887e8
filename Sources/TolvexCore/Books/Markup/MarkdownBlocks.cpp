#include "Books/Markup/MarkdownBlocks.hpp"

#include <algorithm>
#include <iterator>
#include <optional>
#include <utility>

#include "Books/Markup/ForwardFinder.hpp"
#include "Books/Markup/MarkdownLine.hpp"
#include "Text/Regex.hpp"

namespace tolvex::BookParsers {

namespace {

using namespace MarkdownLine;

constexpr std::size_t codeIndent = 4;

// A line without the quote marks (">" and one space) that open it, and whether it had any.
struct QuoteStripped {
    std::string_view content;
    bool quoted = false;
};

QuoteStripped withoutQuoteMarks(std::string_view line) {
    QuoteStripped stripped{line, false};
    for (Indented indented = indentOf(line); indented.columns < codeIndent && indented.rest.starts_with('>');
         indented = indentOf(stripped.content)) {
        stripped.content = indented.rest.substr(1);
        if (stripped.content.starts_with(' ')) stripped.content.remove_prefix(1);
        stripped.quoted = true;
    }
    return stripped;
}

// Where the reading starts: after a metadata block that opens the text (a "---" line, "key:" lines, a closing
// "---" or "..." line), which is data about the document, not its text; else at 0.
std::size_t metadataBlockEnd(std::string_view text) {
    static const text::Regex opening("^---[ \\t]*\\n[A-Za-z0-9_][A-Za-z0-9_ -]*:");
    if (!text.starts_with("---") || !opening.firstMatch(text.substr(0, text.find('\n', text.find('\n') + 1)))) return 0;
    for (std::size_t from = text.find('\n') + 1; from < text.size();) {
        const std::size_t end = std::min(text.find('\n', from), text.size());
        const std::string_view line = text.substr(from, end - from);
        if (line.find_last_not_of(" \t") == 2 && (line.starts_with("---") || line.starts_with("..."))) return end;
        from = end + 1;
    }
    return 0;
}

std::string joinedLines(const std::vector<std::string_view>& lines) {
    std::string joined;
    for (const std::string_view line : lines) {
        if (!joined.empty()) joined += ' ';
        joined += line;
    }
    return joined;
}

// Reads the lines of one text in order and hands its blocks on as they end.
class MarkdownBlockScanner {
public:
    MarkdownBlockScanner(std::string_view text, const std::function<void(MarkdownBlock)>& sink)
        : sink_(sink), commentClose_(text, "-->") {}

    void line(std::string_view line, std::size_t offset) {
        if (mode_ == Mode::fenced) return fencedLine(line);
        if (mode_ == Mode::comment) {
            if (commentClose_.at(offset) < offset + line.size()) mode_ = Mode::normal;
            return;
        }
        const QuoteStripped stripped = withoutQuoteMarks(line);
        const Indented indented = indentOf(stripped.content);
        if (indented.rest.empty()) return blankLine();
        if (stripped.quoted && !quoted_) flush();
        quoted_ = stripped.quoted;
        const bool afterBlank = std::exchange(afterBlank_, false);
        if (afterBlank && !listItem(indented.rest)) leaveListsDeeperThan(indented.columns);
        const std::size_t columns = relativeColumns(indented.columns);
        if (mode_ == Mode::indentedCode && columns < codeIndent) emitCode(Mode::normal);
        if (mode_ == Mode::indentedCode || (columns >= codeIndent && pending_.empty() && mode_ == Mode::normal)) {
            mode_ = Mode::indentedCode;
            code_.push_back(indented.rest);
        } else if (columns >= codeIndent && mode_ != Mode::table) {
            pending_.push_back(indented.rest);
        } else {
            blockLine(indented.rest, offset + static_cast<std::size_t>(indented.rest.data() - line.data()),
                      indented.columns, stripped.quoted);
        }
    }

    void finish() {
        if (mode_ == Mode::fenced || mode_ == Mode::indentedCode) emitCode(Mode::normal);
        flush();
    }

private:
    enum class Mode { normal, fenced, indentedCode, comment, table };

    // A line indented less than an item's text is no longer inside that item.
    void leaveListsDeeperThan(std::size_t columns) {
        while (!listContents_.empty() && columns < listContents_.back()) listContents_.pop_back();
    }

    // The indentation past the text of the innermost list item the line lies in. The starts grow from the
    // outermost item in, so a binary search finds it however deep the lists are nested.
    std::size_t relativeColumns(std::size_t columns) const {
        const auto past = std::upper_bound(listContents_.begin(), listContents_.end(), columns);
        return past == listContents_.begin() ? columns : columns - *std::prev(past);
    }

    void blockLine(std::string_view rest, std::size_t offset, std::size_t columns, bool quoted) {
        if (const auto fence = fenceOpening(rest)) {
            closeParagraphAndTable();
            mode_ = Mode::fenced;
            fence_ = *fence;
            fenceQuoted_ = quoted;
        } else if (rest.starts_with("<!--") && commentClose_.at(offset + 4) != std::string_view::npos) {
            closeParagraphAndTable();
            if (commentClose_.at(offset + 4) >= offset + rest.size()) mode_ = Mode::comment;
        } else if (const auto heading = atxHeading(rest)) {
            closeParagraphAndTable();
            listContents_.clear();
            if (!heading->empty()) emit(MarkdownBlock::Kind::heading, std::string(*heading));
        } else if (!pending_.empty() && !pendingIsListItem_ && isSetextUnderline(rest)) {
            emit(MarkdownBlock::Kind::heading, joinedLines(std::exchange(pending_, {})));
        } else if (isThematicBreak(rest)) {
            closeParagraphAndTable();
            listContents_.clear();
        } else if (!tableLine(rest)) {
            textLine(rest, columns);
        }
    }

    // A table's delimiter row or one of its rows; false for a line that is neither.
    bool tableLine(std::string_view rest) {
        if (mode_ == Mode::table) {
            sink_({MarkdownBlock::Kind::tableRow, {}, tableCells(rest)});
            return true;
        }
        // The header is the last line of the paragraph above; the lines before it stay a paragraph.
        if (pending_.empty() || pendingIsListItem_ || pending_.back().find('|') == std::string_view::npos ||
            !isTableDelimiterRow(rest) || tableCells(pending_.back()).size() != tableCells(rest).size())
            return false;
        const std::string_view header = pending_.back();
        pending_.pop_back();
        flush();
        sink_({MarkdownBlock::Kind::tableRow, {}, tableCells(header)});
        mode_ = Mode::table;
        return true;
    }

    void textLine(std::string_view rest, std::size_t columns) {
        const auto item = listItem(rest);
        // A numbered line inside running text ("1984 was ...") starts a list only when it counts from one.
        const bool startsItem =
            item &&
            (pending_.empty() || !listContents_.empty() ||
             (!item->content.empty() && (item->number.empty() || item->number == "1." || item->number == "1)")));
        if (startsItem) {
            flush();
            if (!item->number.empty()) pending_.push_back(item->number);
            if (!item->content.empty()) pending_.push_back(item->content);
            pendingIsListItem_ = true;
            leaveListsDeeperThan(columns);
            listContents_.push_back(columns + item->contentColumn);
        } else if (!pending_.empty() || !linkDefinitionLabel(rest)) {
            pending_.push_back(rest);
        }
    }

    void fencedLine(std::string_view line) {
        const Indented indented = indentOf(fenceQuoted_ ? withoutQuoteMarks(line).content : line);
        if (relativeColumns(indented.columns) < codeIndent && closesFence(indented.rest, fence_))
            emitCode(Mode::normal);
        else if (indented.rest.empty())
            emitCode(Mode::fenced);
        else
            code_.push_back(indented.rest);
    }

    void blankLine() {
        if (mode_ == Mode::indentedCode) {
            emitCode(Mode::indentedCode);
        } else {
            closeParagraphAndTable();
        }
        afterBlank_ = true;
        quoted_ = false;
    }

    void closeParagraphAndTable() {
        flush();
        if (mode_ == Mode::table) mode_ = Mode::normal;
    }

    void flush() {
        const auto kind = pendingIsListItem_ ? MarkdownBlock::Kind::listItem : MarkdownBlock::Kind::paragraph;
        if (!pending_.empty()) emit(kind, joinedLines(std::exchange(pending_, {})));
        pendingIsListItem_ = false;
    }

    // The code read so far as one block; the reading goes on in `next`.
    void emitCode(Mode next) {
        if (!code_.empty()) emit(MarkdownBlock::Kind::code, joinedLines(std::exchange(code_, {})));
        mode_ = next;
    }

    void emit(MarkdownBlock::Kind kind, std::string text) {
        pendingIsListItem_ = false;
        sink_({kind, std::move(text), {}});
    }

    const std::function<void(MarkdownBlock)>& sink_;
    ForwardFinder commentClose_;
    Mode mode_ = Mode::normal;
    Fence fence_;
    bool fenceQuoted_ = false;
    bool quoted_ = false;
    bool afterBlank_ = false;
    bool pendingIsListItem_ = false;
    std::vector<std::size_t> listContents_;  // where the text of each open list item starts, outermost first
    std::vector<std::string_view> pending_;
    std::vector<std::string_view> code_;
};

}  // namespace

void markdownBlocks(std::string_view text, const std::function<void(MarkdownBlock)>& sink) {
    MarkdownBlockScanner scanner(text, sink);
    for (std::size_t from = metadataBlockEnd(text); from <= text.size();) {
        const std::size_t end = std::min(text.find('\n', from), text.size());
        scanner.line(text.substr(from, end - from), from);
        from = end + 1;
    }
    scanner.finish();
}

}  // namespace tolvex::BookParsers
