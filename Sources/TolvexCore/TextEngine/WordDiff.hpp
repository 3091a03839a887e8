#pragma once

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace tolvex {

// One run of a word diff: text that stayed, was removed or was added.
struct DiffOp {
    enum class Kind { same, del, ins };

    Kind kind = Kind::same;
    std::string text;  // one or more tokens; never empty

    friend bool operator==(const DiffOp&, const DiffOp&) = default;
};

// Readable forms, for test failures.
std::ostream& operator<<(std::ostream& out, DiffOp::Kind kind);

// The runs that turn `original` into `corrected`, token by token: words (letters, combining marks, digits,
// apostrophes and hyphens), runs of white space and single other characters (grapheme clusters, so an emoji
// sequence or a flag is one token). Tokens are compared under canonical equivalence; a `same` run
// carries the original's spelling. The `same` and `del` runs spell the original, the `same` and `ins` runs the
// corrected text, and no two neighbouring runs share a kind. Runs are those of a longest common subsequence of
// tokens while its table fits (about 1,400 tokens a side); longer texts are aligned part by part in bounded time
// (WordDiffAligner), so each correction of a long text stays a change of its own. The last pair diffed is
// remembered, so drawing the same texts again costs two comparisons. Any thread may call it.
std::vector<DiffOp> diffTokens(std::string_view original, std::string_view corrected);

}  // namespace tolvex
