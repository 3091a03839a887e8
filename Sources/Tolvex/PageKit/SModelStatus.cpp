/*
 * Shows one part for an engine's model, depending on its state: the download control, a measuring
 * note, a speed pill or a button that measures. redraw() picks the part from the models' records
 * and puts it in place of the last one in shown_. A press on the measure button starts a
 * measurement through the diagnostics; the new state comes back through the watch, which calls
 * redraw() again.
 */
#include "PageKit/SModelStatus.hpp"

#include <string>

#include "Kit/A/AButton.hpp"
#include "Kit/A/AContainers.hpp"
#include "Kit/A/Spinner.hpp"
#include "Kit/Base/BareRow.hpp"
#include "Kit/Base/UIAnchor.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/SkinColors.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "ModelFiles/ModelDevicePolicy.hpp"
#include "PageKit/SDownload.hpp"
#include "PageKit/SModelLine.hpp"
#include "PageKit/SModelWatch.hpp"
#include "State/InterfaceState.hpp"
#include "State/ModelsState.hpp"
#include "State/SettingsState.hpp"

namespace tolvex {

namespace {

APill::Kind pillKind(SpeedRating rating) {
    switch (rating) {
        case SpeedRating::fast:
            return APill::Kind::ok;
        case SpeedRating::fine:
            return APill::Kind::warn;
        case SpeedRating::slow:
            return APill::Kind::bad;
    }
    return APill::Kind::bad;
}

}  // namespace

SModelStatus::SModelStatus(const InterfaceState& ui, ModelsState& models, SettingsState& settings, ModelEngine engine,
                           QWidget* parent)
    : QWidget(parent), ui_(ui), models_(models), settings_(settings), engine_(engine) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    kit::bareRow(this, 0);
    // The row layout has to exist before this, because redraw() adds its part to it.
    watchModel(ui, models, settings, engine, this, [this] { redraw(); });
    redraw();
}

// Null while another kind of part is shown; the same goes for measureButton(), which does not
// reach into the download control for its buttons.
APill* SModelStatus::pill() const { return qobject_cast<APill*>(shown_.data()); }

AButton* SModelStatus::measureButton() const { return qobject_cast<AButton*>(shown_.data()); }

void SModelStatus::redraw() {
    QWidget* next = nullptr;
    // The order of the tests decides: a model that is not installed gets the download control
    // whatever speed was recorded for it.
    if (!SModelLine::installed(models_, settings_, engine_)) {
        // The download control follows its own progress.
        if (qobject_cast<SDownload*>(shown_.data())) return;
        // Made without a parent, like the other parts; adding it to the layout below makes this
        // widget its owner.
        next = new SDownload(ui_, models_, settings_, engine_);
    } else if (models_.diagnostics().measuring(engine_, SModelLine::model(ui_, models_, settings_, engine_).id)) {
        next = measuringView();
    } else if (const auto speed = SModelLine::speed(models_, settings_, engine_); speed && !speed->failed) {
        const auto rating = SpeedRatings::of(engine_, speed->figure);
        next = new APill(pillKind(rating), ui_.t()("s.mo." + std::string(rawValue(rating))));
    } else {
        // Reached with no measurement or a failed one, so a failed model can be measured again.
        next = measureView();
    }
    // The part may be the button whose press caused this: it goes once that press is over.
    if (shown_) {
        shown_->hide();
        // Losing its parent takes the old part out of the row at once, so it no longer counts
        // towards the size, while the object itself lives until the event loop deletes it.
        shown_->setParent(nullptr);
        shown_->deleteLater();
    }
    shown_ = next;
    layout()->addWidget(next);
    updateGeometry();
}

QWidget* SModelStatus::measuringView() const {
    auto* view = uiAnchor(new QWidget, "s.mo.measuring");
    auto* row = kit::bareRow(view, 6);
    row->addWidget(new Spinner(11, SkinColors::current().accent), 0, Qt::AlignVCenter);
    auto* text = new KitLabel(ui_.t()("s.mo.measuring"));
    text->setFont(kit::font(12));
    text->setColour(A::muted);
    row->addWidget(text, 0, Qt::AlignVCenter);
    return view;
}

QWidget* SModelStatus::measureView() {
    const auto model = SModelLine::model(ui_, models_, settings_, engine_);
    // The anchor carries the model's id as it was when the button was built.
    auto* button =
        uiAnchor(new AButton(ui_.t()("device.measure"), {AButtonStyle::Kind::secondary, AButtonStyle::Size::s}),
                 "measure." + std::string(rawValue(engine_)) + "." + model.id);
    connect(button, &QAbstractButton::clicked, this, [this] {
        auto& diagnostics = models_.diagnostics();
        // The model is looked up again on the press, so the one chosen by then is measured.
        diagnostics.measure(diagnostics.targets({SModelLine::model(ui_, models_, settings_, engine_)}));
    });
    return button;
}

}  // namespace tolvex
