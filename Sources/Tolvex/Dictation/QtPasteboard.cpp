/*
 * Reads and writes the X11 clipboard and the primary selection through QClipboard, and can offer
 * text that is produced only on request. nativeEventFilter() notes in asking_ which client a
 * selection request comes from; when Qt then fetches the data, OfferedText reads that value
 * through its callback and passes it to the source. Clipboard writes end in clear() or own(),
 * which raise count_ themselves and hold writing_ so that the dataChanged handler does not count
 * them again.
 */
#include "Dictation/QtPasteboard.hpp"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

#include <xcb/xcb.h>

#include "Platform/X11Desktop.hpp"

namespace tolvex {

namespace {

const QString offeredType = QStringLiteral("text/plain");

// Clipboard data whose text is produced only when a client asks for it; `asking` names the client.
class OfferedText final : public QMimeData {
public:
    // `asking` is called at each retrieval, not once here, because the client differs from one
    // request to the next.
    OfferedText(std::shared_ptr<PasteSource> source, std::function<std::optional<std::uint32_t>()> asking)
        : source_(std::move(source)), asking_(std::move(asking)) {}

    // Announces text/plain without producing the text; the formats stored with setData() follow
    // it.
    QStringList formats() const override { return QStringList{offeredType} + QMimeData::formats(); }
    bool hasFormat(const QString& type) const override { return formats().contains(type); }

protected:
    QVariant retrieveData(const QString& type, QMetaType as) const override {
        // The prefix also matches forms with a parameter, such as text/plain;charset=utf-8. Other
        // types come from the stored entries.
        if (!type.startsWith(offeredType)) return QMimeData::retrieveData(type, as);
        // Our own reads (a snapshot, say) are no client's request.
        const auto client = asking_();
        return QString::fromStdString(client ? source_->provide(client) : source_->text());
    }

private:
    std::shared_ptr<PasteSource> source_;
    std::function<std::optional<std::uint32_t>()> asking_;
};

// Null before the application object exists and on platforms other than X11.
xcb_connection_t* connection() {
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

}  // namespace

// Needs the QApplication to exist already, for both the clipboard and the event filter.
QtPasteboard::QtPasteboard() {
    // While we own the clipboard, a change is one of our writes, which count themselves.
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, [this] {
        if (!writing_ && !QApplication::clipboard()->ownsClipboard()) ++count_;
    });
    QCoreApplication::instance()->installNativeEventFilter(this);
}

QtPasteboard::~QtPasteboard() {
    // The application object may be gone before this one; there is then no filter left to remove.
    if (QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(this);
}

// The outer list has one element at most, since the X11 clipboard holds a single item; it is empty
// when nothing is offered.
std::vector<std::vector<std::string>> QtPasteboard::types() {
    const QMimeData* data = QApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (!data || data->formats().isEmpty()) return {};
    std::vector<std::string> types;
    for (const QString& format : data->formats()) types.push_back(format.toStdString());
    return {types};
}

// Only item 0 exists. A format that is present but has no bytes gives an empty string, a missing
// format gives none.
std::optional<std::string> QtPasteboard::data(std::size_t item, const std::string& type) {
    const QMimeData* data = QApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (item != 0 || !data) return std::nullopt;
    const QString format = QString::fromStdString(type);
    if (!data->hasFormat(format)) return std::nullopt;
    const QByteArray bytes = data->data(format);
    return bytes.toStdString();
}

void QtPasteboard::clear() {
    writing_ = true;
    QApplication::clipboard()->clear(QClipboard::Clipboard);
    writing_ = false;
    ++count_;
}

void QtPasteboard::write(const std::vector<ClipboardItem>& items) {
    // One clipboard item per selection: the first item is written.
    auto* data = new QMimeData;
    // An empty list still takes the clipboard, with data that has no formats, and counts as a
    // write.
    if (!items.empty()) {
        for (const ClipboardEntry& entry : items.front())
            data->setData(QString::fromStdString(entry.type), QByteArray::fromStdString(entry.data));
    }
    own(data);
}

void QtPasteboard::offer(std::shared_ptr<PasteSource> source, const ClipboardItem& beside) {
    auto* data = new OfferedText(std::move(source), [this] { return asking_; });
    // A text/plain entry in `beside` would not be served: retrieveData() answers that type from
    // the source.
    for (const ClipboardEntry& entry : beside)
        data->setData(QString::fromStdString(entry.type), QByteArray::fromStdString(entry.data));
    own(data);
}

// Hands `data` over to QClipboard, which deletes it, so callers must not use it afterwards.
void QtPasteboard::own(QMimeData* data) {
    writing_ = true;
    QApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
    writing_ = false;
    ++count_;
}

std::optional<std::string> QtPasteboard::selectionText() {
    const QString text = QApplication::clipboard()->text(QClipboard::Selection);
    if (text.isEmpty()) return std::nullopt;
    return text.toStdString();
}

// The primary selection stays out of count_, which follows the clipboard alone.
void QtPasteboard::offerSelection(std::shared_ptr<PasteSource> source) {
    QApplication::clipboard()->setMimeData(new OfferedText(std::move(source), [this] { return asking_; }),
                                           QClipboard::Selection);
}

void QtPasteboard::setSelection(const std::optional<std::string>& text, bool onlyWhileOurs) {
    QClipboard* clipboard = QApplication::clipboard();
    // Leaves the selection alone once another client has taken it.
    if (onlyWhileOurs && !clipboard->ownsSelection()) return;
    if (text) {
        clipboard->setText(QString::fromStdString(*text), QClipboard::Selection);
    } else {
        clipboard->clear(QClipboard::Selection);
    }
}

// Returns the same kind of value as asking_, a client's resource base, so the two can be compared.
std::optional<std::uint32_t> QtPasteboard::frontClient() {
    // Left open at exit: closing it after the display went would end the process.
    static auto* desktop = new platform::X11Desktop;
    const auto window = desktop->frontWindow();
    if (!window) return std::nullopt;
    return clientOf(static_cast<std::uint32_t>(*window));
}

std::optional<std::uint32_t> QtPasteboard::clientOf(std::uint32_t window) const {
    xcb_connection_t* x11 = connection();
    if (!x11) return std::nullopt;
    // Every resource of a client lies within its base: the bits outside the server's resource mask.
    return window & ~xcb_get_setup(x11)->resource_id_mask;
}

// Returns false throughout, so Qt still handles each event. The mask 0x7f drops the bit that marks
// events sent by another client, and any event other than a selection request clears asking_, so
// that a later read of our own is not put down to the last client.
bool QtPasteboard::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // Qt serves a selection request right after this filter, before the next event.
    if ((event->response_type & 0x7f) == XCB_SELECTION_REQUEST) {
        asking_ = clientOf(reinterpret_cast<const xcb_selection_request_event_t*>(event)->requestor);
    } else {
        asking_.reset();
    }
    return false;
}

}  // namespace tolvex
