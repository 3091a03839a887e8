#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace tolvex::BookParsers {

// The choice among the branches of a word-processing document's alternate content: a text box is written once for
// newer readers (the Choice) and once more for older ones (the Fallback), so only the first branch of each
// alternate-content element is read and the others are passed over, whatever they hold.
class DOCXAlternateContent {
public:
    // Hears each element start by its local name; true when that element lies in a branch passed over.
    bool started(std::string_view local);
    // Hears each element end by its local name; true when that element lies in a branch passed over.
    bool ended(std::string_view local);
    bool passingOver() const { return passedDepth_ > 0; }

private:
    struct Open {
        std::int64_t depth;  // the element depth of the alternate-content element
        bool branchRead;     // one of its branches has been read
    };

    std::vector<Open> open_;
    std::int64_t depth_ = 0;        // elements open outside passed-over branches
    std::int64_t passedDepth_ = 0;  // elements open inside the branch being passed over
};

}  // namespace tolvex::BookParsers
