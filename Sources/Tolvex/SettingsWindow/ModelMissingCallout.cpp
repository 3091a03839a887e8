#include "SettingsWindow/ModelMissingCallout.hpp"

#include <QBoxLayout>

#include <utility>

#include "Kit/A/Callout.hpp"
#include "Kit/Base/FirstThatFits.hpp"
#include "Kit/Base/UIAnchor.hpp"
#include "Kit/DS/DSButton.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "State/AppState.hpp"

namespace tolvex {

ModelMissingCallout::ModelMissingCallout(AppState& state, const std::string& text, std::function<void()> openModels,
                                         QWidget* parent)
    : QWidget(parent) {
    auto* fits = new FirstThatFits;
    // Each form holds its own text and button; the button does the same in both.
    const auto form = [&](bool row) {
        auto* holder = new QWidget;
        auto* line = row ? static_cast<QBoxLayout*>(new QHBoxLayout(holder)) : new QVBoxLayout(holder);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(row ? 10 : 8);
        auto* label = new KitLabel(text);
        label->setWrapping(true);
        line->addWidget(label, row ? 1 : 0);
        auto* open =
            uiAnchor(new DSButton({DSVariant::secondary, DSSize::sm, false}, state.t()("models.open")), "models.open");
        open->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        connect(open, &QAbstractButton::clicked, this, [openModels] { openModels(); });
        line->addWidget(open, 0, row ? Qt::AlignVCenter : Qt::AlignLeading);
        return holder;
    };
    fits->addForm(form(true));
    fits->addForm(form(false));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new Callout(Callout::Tone::warning, std::nullopt, fits));
}

}  // namespace tolvex
