/*
 * Keeps a settings page as one disposable body widget. A change of the draft's values, its
 * baseline or the interface texts queues a single build for a later turn of the event loop, and
 * that build swaps the old body for a new one that the subclass fills.
 */
#include "SettingsSection/SPage.hpp"

#include <QTimer>
#include <QVBoxLayout>

#include "Kit/Style/A.hpp"
#include "PageKit/NeedsFittingModel.hpp"
#include "SettingsSection/SRow.hpp"
#include "State/InterfaceState.hpp"
#include "State/SettingsDraft.hpp"

namespace tolvex {

// Only connects: `build` is still pure virtual while this constructor runs, so no rows can be laid
// out here.
SPage::SPage(InterfaceState& ui, SettingsDraft& draft, OpenSubpage open, QWidget* parent)
    : QWidget(parent), ui_(ui), draft_(draft), open_(std::move(open)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    for (auto signal : {&SettingsDraft::valuesChanged, &SettingsDraft::baselineChanged})
        connect(&draft, signal, this, &SPage::scheduleBuild);
    ui.texts.onChange(this, &SPage::scheduleBuild);
}

void SPage::scheduleBuild() {
    if (pending_) return;
    pending_ = true;
    // Bound to `this`, so a page destroyed before the turn comes is not built. `pending_` falls
    // before the build, so a change made during it queues another round instead of being lost.
    QTimer::singleShot(0, this, [this] {
        pending_ = false;
        buildNow();
    });
}

void SPage::buildNow() {
    if (body_) {
        layout()->removeWidget(body_);
        // Out of sight at once, but deleted only by the event loop, so a control's handler that is
        // still running keeps its widget.
        body_->hide();
        body_->deleteLater();
    }
    body_ = new QWidget(this);
    auto* column = new QVBoxLayout(body_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    build(column);
    // A page shorter than the scroll area keeps its rows at their own heights, at the top.
    column->addStretch(1);
    layout()->addWidget(body_);
    body_->show();
}

QWidget* SPage::row(const std::string& titleKey, const std::string& descKey, QWidget* right) const {
    return new SRow(ui_.t()(titleKey), descKey.empty() ? std::string() : ui_.t()(descKey), A::subtle, right);
}

void SPage::setUsable(QWidget* group, bool usable) { needsFittingModel(group, usable); }

}  // namespace tolvex
