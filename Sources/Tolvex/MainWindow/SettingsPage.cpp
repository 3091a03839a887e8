#include "MainWindow/SettingsPage.hpp"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "Kit/Base/UIAnchor.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "PageKit/PageHeader.hpp"
#include "State/AppState.hpp"

namespace tolvex {

SettingsPage::SettingsPage(AppState& state, SettingsSection section, QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* back = uiAnchor(new QPushButton(this), "settings.back");
    back->setFlat(true);
    auto* backText = new KitLabel("\u2039 " + state.t()("ws.backToWork"), back);
    backText->setFont(kit::font(13));
    backText->setColour(A::accent);
    backText->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* backRow = new QHBoxLayout(back);
    backRow->setContentsMargins(24, 16, 12, 0);
    backRow->addWidget(backText);
    back->setFixedSize(backRow->sizeHint());
    back->setAccessibleName(QString::fromStdString(state.t()("ws.backToWork")));
    connect(back, &QPushButton::clicked, this, [&state] { state.workspace().setSettings(std::nullopt); });
    column->addWidget(back, 0, Qt::AlignLeading);

    const std::string key = "ws.set." + std::string(SettingsSections::rawValue(section));
    column->addWidget(new PageHeader(state, {state.t()(key), state.t()(key + ".sub")}, this));
    column->addStretch(1);
}

}  // namespace tolvex
