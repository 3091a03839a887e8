/*
 * Lays out a wrapping label and two buttons in one row; the buttons call the actions given at
 * construction, and set() fills the label, which has no text until then.
 */
#include "PageKit/PausedDownloadRow.hpp"

#include "Kit/A/AButton.hpp"
#include "Kit/Base/BareRow.hpp"
#include "Kit/Base/KitContext.hpp"
#include "Kit/Base/UIAnchor.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "PageKit/DataSize.hpp"

namespace tolvex {

namespace {

constexpr int partsGap = 8;
constexpr double textSize = 12;

}  // namespace

PausedDownloadRow::PausedDownloadRow(const KitContext& ui, const std::string& name, Actions actions, QWidget* parent)
    : QWidget(parent), ui_(ui) {
    const auto& t = ui.t();
    auto* row = kit::bareRow(this, partsGap);
    label_ = uiAnchor(new KitLabel, "paused:" + name);
    label_->setFont(kit::font(textSize));
    label_->setColour(A::muted);
    label_->setWrapping(true);
    // Only the label stretches, so the buttons keep their own width and long text wraps beside
    // them.
    row->addWidget(label_, 1, Qt::AlignVCenter);
    resume_ = uiAnchor(new AButton(CapsuleLabel{"download", t("download.resume")},
                                   {AButtonStyle::Kind::primary, AButtonStyle::Size::s}),
                       "paused.resume." + name);
    // The action is moved into the connection and called unchecked, so it must not be empty; the
    // same holds for the remove action.
    connect(resume_, &QAbstractButton::clicked, this, [resume = std::move(actions.resume)] { resume(); });
    row->addWidget(resume_, 0, Qt::AlignVCenter);
    remove_ = uiAnchor(new AButton(t("download.remove"), {AButtonStyle::Kind::secondary, AButtonStyle::Size::s}),
                       "paused.remove." + name);
    connect(remove_, &QAbstractButton::clicked, this, [remove = std::move(actions.remove)] { remove(); });
    row->addWidget(remove_, 0, Qt::AlignVCenter);
}

// Static, so the same sentence can be had without building a row.
std::string PausedDownloadRow::text(const KitContext& ui, std::int64_t received, std::int64_t total, bool dropped) {
    return ui.t()(dropped ? "download.dropped" : "download.paused",
                  {{"received", dataSize(ui, received)}, {"total", dataSize(ui, total)}});
}

// Only Resume depends on `canResume`; Remove is left as it is.
void PausedDownloadRow::set(std::int64_t received, std::int64_t total, bool canResume, bool dropped) {
    label_->setText(text(ui_, received, total, dropped));
    resume_->setEnabled(canResume);
    // New text may wrap to another number of lines, so the parent layout is told to ask for the
    // size again.
    updateGeometry();
}

}  // namespace tolvex
