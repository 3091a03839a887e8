/*
 * Runs the first read of the history on a worker and carries its outcome to the main thread, where
 * the callback runs if its owner still exists. The alert for an unreadable file is built
 * separately from what the store reports.
 */
#include "Shell/HistoryFirstRead.hpp"

#include <utility>

#include "Concurrency/MainQueue.hpp"
#include "Localization/Localizer.hpp"
#include "Storage/HistoryStore.hpp"
#include "Text/LossyUtf8.hpp"

namespace tolvex {

HistoryFirstRead::HistoryFirstRead(HistoryStore& history, std::optional<int> pruneDays,
                                   std::function<void(bool unread)> done)
    : done_(std::make_shared<std::function<void(bool)>>(std::move(done))) {
    // The store is captured by reference and must outlive the worker. The callback is captured
    // weakly, so a post still queued when this object goes finds nothing to call.
    worker_ = Task<void>::spawn([&history, pruneDays, done = std::weak_ptr(done_)] {
        if (pruneDays) history.prune(*pruneDays);
        const bool unread = history.takeUnreadNotice();
        MainQueue::shared()->post([done, unread] {
            if (const auto alive = done.lock()) (*alive)(unread);
        });
    });
}

Alert HistoryFirstRead::unreadAlert(const Localizer& t, HistoryStore& history) {
    // An empty path means that no copy was set aside, and the text then names only the file
    // itself.
    const std::filesystem::path aside = history.setAside();
    const std::string file = lossyUtf8(history.fileURL().string());
    return {.message = t("history.setAsideTitle"),
            .informative = aside.empty()
                               ? t("history.leftInPlace", {{"file", file}})
                               : t("history.setAside", {{"file", file}, {"aside", lossyUtf8(aside.string())}}),
            .buttons = {{.title = t("dialog.ok")}},
            .warning = true};
}

}  // namespace tolvex
