/*
 * Turns the interpreter's observed state into a notice and paints it as a tinted strip. content()
 * is a pure choice of text, button and danger that touches no widget; the constructor then builds
 * one row from that result: symbol, wrapping text and at most one button. Only the danger flag
 * outlives construction, for paintEvent to pick its tint, so a banner does not follow later
 * changes of state. Clicks go straight to the callbacks handed in.
 */
#include "InterpreterKit/InterpreterBanner.hpp"

#include <QHBoxLayout>
#include <QPainter>

#include "InterpreterService/InterpreterModelWait.hpp"
#include "InterpreterService/InterpreterObserved.hpp"
#include "Kit/Base/KitContext.hpp"
#include "Kit/Base/UIAnchor.hpp"
#include "Kit/DS/DSButton.hpp"
#include "Kit/DS/DSSymbol.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/SkinColors.hpp"
#include "Kit/Text/KitLabel.hpp"

namespace tolvex {

namespace {

DynColor tint(bool danger) { return danger ? SkinColors::current().dangerText : SkinColors::current().warning; }

}  // namespace

std::optional<InterpreterBanner::Content> InterpreterBanner::content(const KitContext& ui, const ModelsState& models,
                                                                     const InterpreterObserved& observed) {
    std::string text;
    if (observed.message())
        text = *observed.message();
    else if (observed.silentOutsound())
        text = ui.t()("interp.silentSystem");
    else
        return std::nullopt;
    // The order matters: a missing model outranks silent sound. With a message, a missing model
    // and no failed download the result is openModels; once that download has failed it is
    // retryDownload; a message with neither condition gives none.
    const Button button = observed.modelMissing() && InterpreterModelWait::failed(observed, models)
                              ? Button::retryDownload
                          : observed.modelMissing()   ? Button::openModels
                          : observed.silentOutsound() ? Button::openPrivacy
                                                      : Button::none;
    return Content{text, button, observed.status() == InterpreterObserved::Status::error};
}

InterpreterBanner::InterpreterBanner(const KitContext& ui, const Content& content, std::function<void()> openModels,
                                     std::function<void()> retryDownload, QWidget* parent)
    : QWidget(parent), danger_(content.danger) {
    kit::followTheme(this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(8);
    row->addWidget(new DSSymbol("exclamationmark.circle", 13, 2, tint(danger_)), 0, Qt::AlignTop);
    auto* text = uiAnchor(new KitLabel(content.text), "interp.banner");
    text->setFont(kit::font(12));
    text->setWrapping(true);
    text->setColour(SkinField::fg);
    row->addWidget(text, 1);
    if (content.button == Button::openModels) {
        auto* open = new DSButton({DSVariant::secondary, DSSize::sm, false}, ui.t()("models.open"));
        connect(open, &QAbstractButton::clicked, this, [openModels] { openModels(); });
        row->addWidget(uiAnchor(open, "interp.openModels"), 0, Qt::AlignTop);
    }
    // The callback is optional in the constructor, so it is tested at the click: without one the
    // button still shows and a click does nothing.
    if (content.button == Button::retryDownload) {
        auto* retry = new DSButton({DSVariant::secondary, DSSize::sm, false}, ui.t()("common.retry"));
        connect(retry, &QAbstractButton::clicked, this, [retryDownload] {
            if (retryDownload) retryDownload();
        });
        row->addWidget(uiAnchor(retry, "interp.retryDownload"), 0, Qt::AlignTop);
    }
}

void InterpreterBanner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The tint is looked up at each paint, so a change of skin shows at the next repaint.
    const DynColor colour = tint(danger_);
    painter.fillRect(rect(), kit::resolve(colour.opacity(0.1), this));
    // The one-pixel line along the top edge is drawn after the ground, since it lies over it.
    painter.fillRect(QRect(0, 0, width(), 1), kit::resolve(colour.opacity(0.3), this));
}

}  // namespace tolvex
