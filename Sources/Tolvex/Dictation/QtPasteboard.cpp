#include "Dictation/QtPasteboard.hpp"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

namespace tolvex {

QtPasteboard::QtPasteboard() {
    // While we own the clipboard, a change is one of our writes, which count themselves.
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, [this] {
        if (!writing_ && !QApplication::clipboard()->ownsClipboard()) ++count_;
    });
}

std::vector<std::vector<std::string>> QtPasteboard::types() {
    const QMimeData* data = QApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (!data || data->formats().isEmpty()) return {};
    std::vector<std::string> types;
    for (const QString& format : data->formats()) types.push_back(format.toStdString());
    return {types};
}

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
    if (!items.empty()) {
        for (const ClipboardEntry& entry : items.front())
            data->setData(QString::fromStdString(entry.type), QByteArray::fromStdString(entry.data));
    }
    writing_ = true;
    QApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
    writing_ = false;
    ++count_;
}

}  // namespace tolvex
