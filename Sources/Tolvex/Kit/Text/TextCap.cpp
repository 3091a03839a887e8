#include "Kit/Text/TextCap.hpp"

#include <QTextBoundaryFinder>

#include <algorithm>

#include "Localization/Localizer.hpp"
#include "Text/Graphemes.hpp"

namespace tolvex {

namespace {

const Localizer* shownTexts = nullptr;

// More UTF-16 units than any character takes (the longest emoji sequences take about a dozen).
constexpr int clusterReach = 64;

}  // namespace

int TextCap::cut(const QString& text, int limit) {
    if (text.size() <= limit) return int(text.size());
    // Character boundaries are local: the text just past the cap decides them, never a megabyte after it.
    const QString near = text.left(limit + clusterReach);
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, near);
    characters.setPosition(limit);
    if (!characters.isAtBoundary()) characters.toPreviousBoundary();
    const int end = std::max(0, int(characters.position()));
    for (int at = end; at > end - limit / 10 && at > 0; --at)
        if (text[at - 1].isSpace()) return at;
    return end;
}

std::int64_t TextCap::characters(std::string_view text) {
    if (text.size() <= countedWhole) return std::int64_t(text::graphemeCount(text));
    return std::ranges::count_if(text, [](char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; });
}

void TextCap::setTexts(const Localizer* texts) { shownTexts = texts; }

void TextCap::forgetTexts(const Localizer* texts) {
    if (shownTexts == texts) shownTexts = nullptr;
}

QString TextCap::showAll(std::int64_t characters) {
    return QString::fromStdString(shownTexts ? shownTexts->plural("text.showAll", characters) : "text.showAll");
}

QString TextCap::text(const std::string& key) { return QString::fromStdString(shownTexts ? (*shownTexts)(key) : key); }

}  // namespace tolvex
