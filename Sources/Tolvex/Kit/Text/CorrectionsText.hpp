#pragma once

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Kit/Text/KitText.hpp"
#include "TextEngine/CorrectionList.hpp"

namespace tolvex {

// Whether a space goes between removed text and the text inserted in its place: when the removed text ends in a
// character that is not white space and the inserted one begins with one that is neither white space nor
// punctuation.
bool spaceBetween(std::string_view removed, std::string_view inserted);

// A correction list as one text: unchanged text plain, every pending change (neither accepted nor skipped, with
// changes shown) as its original struck through in dangerText and its replacement in accent on sel, linked to
// "tolvex-fix://accept/<id>". The link is reported through linkActivated, never opened.
class CorrectionsText : public KitText {
    Q_OBJECT

public:
    CorrectionsText(std::vector<CorrectionList::Segment> segments, std::set<int> accepted, std::set<int> skipped,
                    bool showChanges, QWidget* parent = nullptr);
    // The same over segments shared with their owner, which may be long.
    CorrectionsText(std::shared_ptr<const std::vector<CorrectionList::Segment>> segments, std::set<int> accepted,
                    std::set<int> skipped, bool showChanges, QWidget* parent = nullptr);

    static std::string link(int id);
};

// A corrected text against its original: with changes shown (and an original), the word diff's removed runs
// struck through in dangerText and inserted runs in accent on sel; otherwise the corrected text plain. The diff is
// taken once, when made; a caller that took it already (off the main thread, for a long text) hands over its runs.
class CorrectedText : public KitText {
    Q_OBJECT

public:
    CorrectedText(std::string original, std::string corrected, bool showChanges, QWidget* parent = nullptr);
    explicit CorrectedText(std::vector<DiffOp> runs, QWidget* parent = nullptr);
    explicit CorrectedText(std::shared_ptr<const std::vector<DiffOp>> runs, QWidget* parent = nullptr);
};

}  // namespace tolvex
