#include "SettingsWindow/ExtraLanguageChips.hpp"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <string>

#include "Kit/Base/FlowLayout.hpp"
#include "Kit/Base/KitContext.hpp"
#include "Kit/Base/UIAnchor.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/RoundedGround.hpp"
#include "Kit/Style/SkinColors.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "PageKit/DictationLanguages.hpp"
#include "State/SettingsDraft.hpp"

namespace tolvex {

namespace {

constexpr int chipHeight = 26;
constexpr int chipPadding = 10;
constexpr double languageChipSpacing = 6;

// One language as a capsule that takes clicks over its whole face.
class LanguageChip : public QAbstractButton {
public:
    LanguageChip(const Language& language, bool selected) {
        setCheckable(true);
        setChecked(selected);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(QString::fromStdString(language.name));
        setFixedHeight(chipHeight);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(chipPadding, 0, chipPadding, 0);
        auto* label = new KitLabel(language.flag + " " + language.name);
        label->setFont(kit::font(12, kit::FontWeight::medium));
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        const auto& colours = SkinColors::current();
        label->setColour(selected ? colours.accent : colours.muted);
        row->addWidget(label);
        if (selected)
            kit::pill(this, colours.accent.opacity(0.1), colours.accent.opacity(0.6));
        else
            kit::pill(this, colours.surface, colours.line);
    }

    QSize sizeHint() const override { return layout()->sizeHint().expandedTo({0, chipHeight}); }

protected:
    void paintEvent(QPaintEvent*) override {}  // the ground and the label draw it
};

}  // namespace

ExtraLanguageChips::ExtraLanguageChips(const KitContext& ui, SettingsDraft& draft, QWidget* parent)
    : QWidget(parent), ui_(ui), draft_(draft) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    connect(&draft_, &SettingsDraft::valuesChanged, this, &ExtraLanguageChips::rebuild);
    rebuild();
}

void ExtraLanguageChips::rebuild() {
    // The old chips may hold the one whose click got here: they go once it has been handled.
    if (content_) {
        content_->hide();
        content_->deleteLater();
    }
    content_ = new QWidget;
    auto* flow = new FlowLayout(languageChipSpacing, languageChipSpacing, content_);
    flow->setContentsMargins(0, 0, 0, 0);
    const std::string main = draft_.text(SettingsKeys::dictationLanguage);
    const auto extras = DictationLanguages::extras(draft_.values());
    for (const Language& language : ui_.languages()) {
        if (language.code == main) continue;
        const bool selected = std::ranges::find(extras, language.code) != extras.end();
        auto* chip = uiAnchor(new LanguageChip(language, selected), "chip:" + language.code);
        connect(chip, &QAbstractButton::clicked, this,
                [this, code = language.code] { DictationLanguages::toggleExtra(draft_, code, true); });
        flow->addWidget(chip);
    }
    layout()->addWidget(content_);
    content_->show();
}

}  // namespace tolvex
