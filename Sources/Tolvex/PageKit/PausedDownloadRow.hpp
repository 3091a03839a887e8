#pragma once

#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>

namespace tolvex {

class AButton;
class KitContext;
class KitLabel;

// A model download that stopped with its partial files left (paused, cut off by a quit or a crash, or by a dropped
// connection): "download.paused" (or "download.dropped") with what is on disk and the whole size, "download.resume",
// which goes on from there, and "download.remove", which deletes the partial files. Anchors "paused:<name>",
// "paused.resume.<name>" and "paused.remove.<name>". Main thread only; the ui must outlive it.
class PausedDownloadRow : public QWidget {
    Q_OBJECT

public:
    struct Actions {
        std::function<void()> resume;
        std::function<void()> remove;
    };

    PausedDownloadRow(const KitContext& ui, const std::string& name, Actions actions, QWidget* parent = nullptr);

    // Shows `received` of `total` bytes, as cut off by a dropped connection when `dropped`; Resume only takes a
    // press when `canResume` (no other download runs).
    void set(std::int64_t received, std::int64_t total, bool canResume = true, bool dropped = false);

    // "download.paused", or "download.dropped" when `dropped`, with both sizes in the interface language.
    static std::string text(const KitContext& ui, std::int64_t received, std::int64_t total, bool dropped = false);

    const KitLabel* label() const { return label_; }
    AButton* resumeButton() const { return resume_; }
    AButton* removeButton() const { return remove_; }

private:
    const KitContext& ui_;
    KitLabel* label_;
    AButton* resume_;
    AButton* remove_;
};

}  // namespace tolvex
