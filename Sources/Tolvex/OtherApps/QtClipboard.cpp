#include "OtherApps/QtClipboard.hpp"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QMimeData>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

#include "App/DebugLog.hpp"
#include "OtherApps/PasteSource.hpp"
#include "Platform/X11Desktop.hpp"

namespace tolvex {

namespace {

const QString offeredType = QStringLiteral("text/plain");

// Clipboard data whose text is produced only when a client asks for it; `asking` names the client.
class OfferedText final : public QMimeData {
public:
    OfferedText(std::shared_ptr<PasteSource> source, std::function<std::optional<std::uint32_t>()> asking)
        : source_(std::move(source)), asking_(std::move(asking)) {}

    QStringList formats() const override { return QStringList{offeredType} + QMimeData::formats(); }
    bool hasFormat(const QString& type) const override { return formats().contains(type); }

protected:
    QVariant retrieveData(const QString& type, QMetaType as) const override {
        if (!type.startsWith(offeredType)) return QMimeData::retrieveData(type, as);
        // Our own reads (a snapshot, say) are no client's request.
        const auto client = asking_();
        return QString::fromStdString(client ? source_->provide(client) : source_->text());
    }

private:
    std::shared_ptr<PasteSource> source_;
    std::function<std::optional<std::uint32_t>()> asking_;
};

// How long Qt may take to see the server's time.
constexpr int serverTimeWaitMs = 1000;

xcb_connection_t* connection() {
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

template <class T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

xcb_atom_t atomNamed(xcb_connection_t* x11, std::string_view name) {
    const Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(x11, xcb_intern_atom(x11, 0, name.size(), name.data()), nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

xcb_window_t rootWindow(xcb_connection_t* x11) { return xcb_setup_roots_iterator(xcb_get_setup(x11)).data->root; }

const char* nameOf(QClipboard::Mode mode) { return mode == QClipboard::Selection ? "PRIMARY" : "CLIPBOARD"; }

QMimeData* plainText(const std::string& text) {
    auto* data = new QMimeData;
    data->setText(QString::fromStdString(text));
    return data;
}

}  // namespace

QtClipboard::QtClipboard() {
    // While we own the clipboard, a change is one of our writes, which count themselves.
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, [this] {
        if (!writing_ && !owns(QClipboard::Clipboard)) ++count_;
    });
    QCoreApplication::instance()->installNativeEventFilter(this);
}

QtClipboard::~QtClipboard() {
    if (QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(this);
}

std::vector<std::vector<std::string>> QtClipboard::types() {
    // Qt asks the owner with the last server time it has seen, and an owner that took the clipboard after that
    // moment refuses to answer.
    if (!owns(QClipboard::Clipboard)) catchUpWithServerTime();
    const QMimeData* data = QApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (!data || data->formats().isEmpty()) return {};
    std::vector<std::string> types;
    for (const QString& format : data->formats()) types.push_back(format.toStdString());
    return {types};
}

std::optional<std::string> QtClipboard::data(std::size_t item, const std::string& type) {
    const QMimeData* data = QApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (item != 0 || !data) return std::nullopt;
    const QString format = QString::fromStdString(type);
    if (!data->hasFormat(format)) return std::nullopt;
    const QByteArray bytes = data->data(format);
    return bytes.toStdString();
}

void QtClipboard::clear() {
    writing_ = true;
    QApplication::clipboard()->clear(QClipboard::Clipboard);
    writing_ = false;
    ++count_;
}

bool QtClipboard::write(const std::vector<ClipboardItem>& items) {
    // One clipboard item per selection: the first item is written.
    return own(QClipboard::Clipboard, [&items] {
        auto* data = new QMimeData;
        if (!items.empty()) {
            for (const ClipboardEntry& entry : items.front())
                data->setData(QString::fromStdString(entry.type), QByteArray::fromStdString(entry.data));
        }
        return data;
    });
}

bool QtClipboard::offer(std::shared_ptr<PasteSource> source, const ClipboardItem& beside) {
    return own(QClipboard::Clipboard, [&] {
        auto* data = new OfferedText(source, [this] { return asking_; });
        for (const ClipboardEntry& entry : beside)
            data->setData(QString::fromStdString(entry.type), QByteArray::fromStdString(entry.data));
        return data;
    });
}

bool QtClipboard::own(QClipboard::Mode mode, const std::function<QMimeData*()>& make) {
    writing_ = true;
    QApplication::clipboard()->setMimeData(make(), mode);
    bool owned = owns(mode);
    if (!owned) {
        // Qt stamps its claim with the last server time it has seen: a client that took the selection after that
        // moment, before Qt heard of it, keeps it. A claim stamped with the present time wins.
        catchUpWithServerTime();
        QApplication::clipboard()->setMimeData(make(), mode);
        owned = owns(mode);
    }
    writing_ = false;
    if (mode == QClipboard::Clipboard) ++count_;
    if (!owned) {
        debugLog(
            "clipboard", [mode] { return std::string("our write lost ") + nameOf(mode) + " to another client"; }, true);
    }
    return owned;
}

bool QtClipboard::owns(QClipboard::Mode mode) const {
    xcb_connection_t* x11 = connection();
    QClipboard* clipboard = QApplication::clipboard();
    if (!x11) return mode == QClipboard::Selection ? clipboard->ownsSelection() : clipboard->ownsClipboard();
    // Qt's own answer only remembers its last claim, not whether the server granted it.
    return ownerOf(mode) == xcb_get_setup(x11)->resource_id_base;
}

std::optional<std::uint32_t> QtClipboard::ownerOf(QClipboard::Mode mode) const {
    xcb_connection_t* x11 = connection();
    if (!x11) return std::nullopt;
    static const xcb_atom_t clipboardAtom = atomNamed(x11, "CLIPBOARD");
    const xcb_atom_t selection = mode == QClipboard::Selection ? xcb_atom_t(XCB_ATOM_PRIMARY) : clipboardAtom;
    const Reply<xcb_get_selection_owner_reply_t> reply(
        xcb_get_selection_owner_reply(x11, xcb_get_selection_owner(x11, selection), nullptr), &std::free);
    if (!reply || reply->owner == XCB_NONE) return std::nullopt;
    return clientOf(reply->owner);
}

void QtClipboard::catchUpWithServerTime() {
    xcb_connection_t* x11 = connection();
    if (!x11) return;
    // An empty change of a property on the root window, which Qt watches: its notification carries the server's
    // time, and Qt keeps the latest time of the events it handles.
    if (!timeAtom_) timeAtom_ = atomNamed(x11, "_TOLVEX_SERVER_TIME");
    timeSeen_ = false;
    xcb_change_property(x11, XCB_PROP_MODE_APPEND, rootWindow(x11), timeAtom_, XCB_ATOM_INTEGER, 32, 0, nullptr);
    xcb_flush(x11);
    QElapsedTimer waited;
    waited.start();
    while (!timeSeen_ && waited.elapsed() < serverTimeWaitMs)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
}

std::optional<std::string> QtClipboard::selectionText() {
    const QString text = QApplication::clipboard()->text(QClipboard::Selection);
    if (text.isEmpty()) return std::nullopt;
    return text.toStdString();
}

void QtClipboard::offerSelection(std::shared_ptr<PasteSource> source) {
    own(QClipboard::Selection, [&] { return new OfferedText(source, [this] { return asking_; }); });
}

void QtClipboard::setSelection(const std::optional<std::string>& text, bool onlyWhileOurs) {
    QClipboard* clipboard = QApplication::clipboard();
    if (onlyWhileOurs && !owns(QClipboard::Selection)) return;
    if (text) {
        own(QClipboard::Selection, [&] { return plainText(*text); });
    } else {
        clipboard->clear(QClipboard::Selection);
    }
}

std::optional<std::uint32_t> QtClipboard::frontClient() {
    // Left open at exit: closing it after the display went would end the process.
    static auto* desktop = new platform::X11Desktop;
    const auto window = desktop->frontWindow();
    if (!window) return std::nullopt;
    return clientOf(static_cast<std::uint32_t>(*window));
}

std::optional<std::uint32_t> QtClipboard::selectionOwner() { return ownerOf(QClipboard::Selection); }

std::optional<std::uint32_t> QtClipboard::clientOf(std::uint32_t window) const {
    xcb_connection_t* x11 = connection();
    if (!x11) return std::nullopt;
    // Every resource of a client lies within its base: the bits outside the server's resource mask.
    return window & ~xcb_get_setup(x11)->resource_id_mask;
}

bool QtClipboard::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // Qt serves a selection request right after this filter, before the next event.
    const auto type = event->response_type & 0x7f;
    if (type == XCB_SELECTION_REQUEST) {
        asking_ = clientOf(reinterpret_cast<const xcb_selection_request_event_t*>(event)->requestor);
    } else {
        if (type == XCB_PROPERTY_NOTIFY && timeAtom_ &&
            reinterpret_cast<const xcb_property_notify_event_t*>(event)->atom == timeAtom_)
            timeSeen_ = true;
        asking_.reset();
    }
    return false;
}

}  // namespace tolvex
