#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Concurrency/MainQueue.hpp"
#include "Concurrency/NewestWork.hpp"
#include "TextEngine/CorrectionList.hpp"
#include "TextEngine/WordDiff.hpp"

namespace tolvex {

// The word diff between a checked text and its correction, with the changes as segments and as numbered corrections,
// kept for as long as the texts stay. A short pair is diffed at once; a longer one off the main thread, and none is
// known until it lands. Main thread only.
class CorrectionsDiff {
public:
    // Texts up to this many bytes together are diffed at once.
    static constexpr std::size_t diffedAtOnce = 4'000;

    struct Found {
        std::string checked;
        std::string result;
        std::vector<DiffOp> runs;
        std::shared_ptr<const std::vector<CorrectionList::Segment>> segments;
        std::vector<Correction> changes;
    };

    // `landed` runs on the main thread after a diff taken off it has landed.
    CorrectionsDiff(std::shared_ptr<MainQueue> queue, std::function<void()> landed);

    // Asks for the diff of these texts: nothing happens while it is known or being found. An empty result asks for
    // none.
    void follow(const std::string& checked, const std::string& result);
    // The diff of the texts last followed; none while it is being found or when there is no result.
    const Found* found() const { return found_.get(); }
    bool pending() const { return finding_.running(); }
    // Counts the diffs found, so that a view can tell a new one from the one it shows.
    int version() const { return version_; }

private:
    static std::shared_ptr<const Found> find(std::string checked, std::string result);

    std::function<void()> landed_;
    std::shared_ptr<const Found> found_;
    std::shared_ptr<const std::pair<std::string, std::string>> wanted_;  // what is being found
    NewestWork<std::shared_ptr<const Found>> finding_;
    int version_ = 0;
};

}  // namespace tolvex
