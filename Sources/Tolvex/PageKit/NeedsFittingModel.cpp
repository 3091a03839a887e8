/*
 * Enables or disables a block and keeps at most one opacity effect on it, which the widget owns.
 */
#include "PageKit/NeedsFittingModel.hpp"

#include <QGraphicsOpacityEffect>
#include <QWidget>

namespace tolvex {

namespace {

constexpr double unfitOpacity = 0.45;

}  // namespace

void fadeUnless(QWidget* content, bool usable, double faded) {
    content->setEnabled(usable);
    if (usable) {
        content->setGraphicsEffect(nullptr);
        return;
    }
    // A repeated call reuses the effect already there, so only its opacity changes; any other kind
    // is replaced.
    auto* fade = qobject_cast<QGraphicsOpacityEffect*>(content->graphicsEffect());
    if (!fade) {
        fade = new QGraphicsOpacityEffect(content);
        content->setGraphicsEffect(fade);
    }
    fade->setOpacity(faded);
}

void needsFittingModel(QWidget* content, bool fits) { fadeUnless(content, fits, unfitOpacity); }

}  // namespace tolvex
