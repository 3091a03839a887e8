/*
 * Keeps at most one diff, for the texts last followed: a short pair is diffed inside follow, a
 * longer one by finding_, whose result is stored in found_ before landed_ is called.
 */
#include "MainWindow/CorrectionsDiff.hpp"

#include <utility>

namespace tolvex {

CorrectionsDiff::CorrectionsDiff(std::shared_ptr<MainQueue> queue, std::function<void()> landed)
    : landed_(std::move(landed)), finding_(std::move(queue)) {}

// Touches no member, as it may run off the main thread. The texts are moved only after the diff
// has read them.
std::shared_ptr<const CorrectionsDiff::Found> CorrectionsDiff::find(std::string checked, std::string result) {
    auto found = std::make_shared<Found>();
    found->runs = diffTokens(checked, result);
    found->segments =
        std::make_shared<const std::vector<CorrectionList::Segment>>(CorrectionList::segments(found->runs));
    found->changes = CorrectionList::changes(found->runs);
    found->checked = std::move(checked);
    found->result = std::move(result);
    return found;
}

void CorrectionsDiff::follow(const std::string& checked, const std::string& result) {
    if (result.empty()) {
        finding_.cancel();
        if (found_) ++version_;
        found_.reset();
        return;
    }
    if (found_ && found_->checked == checked && found_->result == result) {
        finding_.cancel();
        return;
    }
    if (finding_.running() && wanted_->first == checked && wanted_->second == result) return;
    found_.reset();
    // A long pair moves the version twice, here as the old diff goes and again as the new one
    // lands; a short pair moves it once.
    ++version_;
    if (checked.size() + result.size() <= diffedAtOnce) {
        finding_.cancel();
        found_ = find(checked, result);
        return;
    }
    wanted_ = std::make_shared<const std::pair<std::string, std::string>>(checked, result);
    // The work holds its own pointer to the pair, so a later follow can replace wanted_ while
    // these texts are still being read.
    finding_.start([wanted = wanted_](std::stop_token) { return find(wanted->first, wanted->second); },
                   [this](std::shared_ptr<const Found> found) {
                       found_ = std::move(found);
                       ++version_;
                       landed_();
                   });
}

}  // namespace tolvex
