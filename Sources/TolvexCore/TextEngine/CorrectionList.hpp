#pragma once

#include <array>
#include <iosfwd>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "Text/RawValue.hpp"
#include "TextEngine/WordDiff.hpp"

namespace tolvex {

// One change between an original text and its correction, as the user reviews it.
struct Correction {
    enum class Kind { spelling, punctuation, added, removed, wording };

    int id = 0;            // the ordinal among the corrections of one diff, from 0 in text order
    std::string before{};  // the original text of the change, untrimmed; may be empty
    std::string after{};   // the corrected text of the change, untrimmed; may be empty
    Kind kind = Kind::spelling;
    std::string context{};  // the original word glued directly in front of the change, or empty
    std::string next{};     // up to two original words after the change, joined by one space, or empty

    friend bool operator==(const Correction&, const Correction&) = default;
};

// "spelling", "punctuation", "added", "removed", "wording"; the interface's label key is "ws.kind." followed by it.
std::string_view rawValue(Correction::Kind kind);

namespace CorrectionKinds {

inline constexpr std::array<Correction::Kind, 5> allCases{Correction::Kind::spelling, Correction::Kind::punctuation,
                                                          Correction::Kind::added, Correction::Kind::removed,
                                                          Correction::Kind::wording};

// Exactly one of the five raw values; anything else gives none.
std::optional<Correction::Kind> fromRawValue(std::string_view raw);

}  // namespace CorrectionKinds

// The runs of a word diff as numbered corrections that can be reviewed one by one. A change of white space alone
// is never a correction: it silently takes the corrected form. All pure; any thread may call them.
namespace CorrectionList {

// Text that stays.
struct Same {
    std::string text;
    friend bool operator==(const Same&, const Same&) = default;
};

// Readable forms, for test failures.
std::ostream& operator<<(std::ostream& out, const Same& same);

// One change, with the values of its Correction.
struct Change {
    int id = 0;
    std::string before;
    std::string after;
    friend bool operator==(const Change&, const Change&) = default;
};

std::ostream& operator<<(std::ostream& out, const Change& change);

using Segment = std::variant<Same, Change>;

// One correction for each change, in text order.
std::vector<Correction> changes(const std::vector<DiffOp>& runs);

// The text as unchanged and changed segments, in order.
std::vector<Segment> segments(const std::vector<DiffOp>& runs);

// The corrected text in which every change whose id is skipped keeps its original wording; ids of no change are
// ignored.
std::string apply(const std::vector<DiffOp>& runs, const std::set<int>& skipped);

// The punctuation marks that the correction adds, when adding them is all it does; otherwise nothing.
std::optional<std::string> addedMarks(const Correction& correction);

}  // namespace CorrectionList
}  // namespace tolvex
