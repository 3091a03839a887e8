/*
 * Mirrors the error of the last settings save in a warning strip that is built anew for each
 * different text. The constructor subscribes `follow` and also calls it once, so an error from
 * before the widget existed shows too.
 */
#include "PageKit/SaveProblemStrip.hpp"

#include <QVBoxLayout>

#include "Kit/A/AContainers.hpp"
#include "Kit/Base/UIAnchor.hpp"
#include "State/SettingsState.hpp"

namespace tolvex {

SaveProblemStrip::SaveProblemStrip(SettingsState& settings, QWidget* parent)
    : QWidget(parent), settings_(settings), column_(new QVBoxLayout(this)) {
    column_->setContentsMargins(0, 0, 0, 0);
    settings_.lastSave.onChange(this, &SaveProblemStrip::follow);
    // Needed because `follow` returns early when there is no error.
    setVisible(false);
    follow();
}

void SaveProblemStrip::follow() {
    const auto& problem = settings_.lastSave().error;
    if (problem == shown_) return;
    shown_ = problem;
    if (strip_) {
        // Hidden at once, since `deleteLater` leaves the old strip alive until the event loop
        // runs.
        strip_->hide();
        strip_->deleteLater();
        strip_ = nullptr;
    }
    if (problem) {
        strip_ = uiAnchor(new AStrip(AStrip::Kind::warn, "warn", *problem, this), "settings.saveProblem");
        column_->addWidget(strip_);
    }
    setVisible(problem.has_value());
    Q_EMIT changed();
}

}  // namespace tolvex
