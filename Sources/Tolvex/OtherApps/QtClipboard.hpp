#pragma once

#include <QAbstractNativeEventFilter>
#include <QClipboard>
#include <QMimeData>
#include <QObject>

#include <functional>
#include <memory>

#include "OtherApps/Clipboard.hpp"

namespace tolvex {

// The X11 CLIPBOARD through QClipboard. Its change count is our own: raised when another client takes the
// clipboard (QClipboard::dataChanged) and when we write, and our own write counts once. It watches the selection
// requests that reach Qt, so that an offered text knows which X client asked for it. Each write checks with the X
// server that the selection became ours. Main thread.
class QtClipboard final : public QObject, public Clipboard, public QAbstractNativeEventFilter {
public:
    QtClipboard();
    ~QtClipboard() override;
    QtClipboard(const QtClipboard&) = delete;
    QtClipboard& operator=(const QtClipboard&) = delete;

    std::int64_t changeCount() override { return count_; }
    std::vector<std::vector<std::string>> types() override;
    std::optional<std::string> data(std::size_t item, const std::string& type) override;
    void clear() override;
    bool write(const std::vector<ClipboardItem>& items) override;
    bool offer(std::shared_ptr<PasteSource> source, const ClipboardItem& beside) override;
    std::optional<std::uint32_t> frontClient() override;
    std::optional<std::string> selectionText() override;
    std::optional<std::uint32_t> selectionOwner() override;
    void offerSelection(std::shared_ptr<PasteSource> source) override;
    void setSelection(const std::optional<std::string>& text, bool onlyWhileOurs) override;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    // Makes a selection ours with the data that `make` gives (called once per try); false when it stayed another
    // client's.
    bool own(QClipboard::Mode mode, const std::function<QMimeData*()>& make);
    // Whether the X server names one of our windows as the selection's owner.
    bool owns(QClipboard::Mode mode) const;
    // The X client that owns the selection; none when nobody does or without an X connection.
    std::optional<std::uint32_t> ownerOf(QClipboard::Mode mode) const;
    // Lets Qt see the server's present time, which it stamps its next claim and request with.
    void catchUpWithServerTime();
    // The X client (resource base) that a window belongs to; none without an X connection.
    std::optional<std::uint32_t> clientOf(std::uint32_t window) const;

    std::int64_t count_ = 0;
    bool writing_ = false;                 // our own change, counted by the write itself
    std::optional<std::uint32_t> asking_;  // the client whose selection request Qt is serving
    std::uint32_t timeAtom_ = 0;           // the property whose change brings the server's time
    bool timeSeen_ = false;                // that change has reached Qt
};

}  // namespace tolvex
