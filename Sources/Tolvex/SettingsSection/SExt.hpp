#pragma once

#include <functional>
#include <string>

#include "SettingsSection/SPlainButton.hpp"

namespace tolvex {

class KitContext;

// A link to a page outside the app: its text and the "ext" icon 4 apart, 13 points, in the accent colour. A click
// opens `url` through the context (the desktop's handler: the default browser for a web address) when it reads as
// an absolute address in QUrl's strict mode; anything else opens nothing, silently. A screen reader reads a link named
// by the text.
class SExt : public SPlainButton {
    Q_OBJECT

public:
    SExt(KitContext& context, std::string text, std::string url, QWidget* parent = nullptr);
    // A link whose click calls `act` instead of opening an address.
    SExt(KitContext& context, std::string text, std::function<void()> act, QWidget* parent = nullptr);

    const QString& title() const { return text_; }
    const std::string& url() const { return url_; }

    // Opens `url` through the context when it reads as an absolute address in QUrl's strict mode; else nothing.
    static void open(KitContext& context, const std::string& url);

protected:
    QSizeF labelSize() const override;
    void paintLabel(QPainter& painter, const QRectF& frame) const override;

private:
    KitContext& context_;
    QString text_;
    std::string url_;
};

}  // namespace tolvex
