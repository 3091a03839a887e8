#include "SettingsWindow/AppearancePreview.hpp"

#include <QBoxLayout>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>

#include <cmath>
#include <functional>
#include <utility>

#include "Kit/Base/KitContext.hpp"
#include "Kit/DS/DSLabel.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/RoundedGround.hpp"
#include "Kit/Style/Shapes.hpp"
#include "Kit/Style/SkinColors.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "SettingsWindow/SectionLabel.hpp"
#include "State/SettingsDraft.hpp"

namespace tolvex {

namespace {

constexpr int backdropInset = 16;
constexpr int pairWidth = 460;  // the least width for the two samples beside each other
constexpr int besideSpacing = 14;
constexpr int stackedSpacing = 12;
constexpr double sampleLineOpacity = 0.6;
constexpr double sampleTextSize = 12;

// One sample: its column on the skin's surface at the opacity it is given, with the card corners.
class PreviewSample : public QWidget {
public:
    explicit PreviewSample(std::function<double()> opacity) : opacity_(std::move(opacity)) {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(12, 12, 12, 12);
        column->setSpacing(6);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        kit::followTheme(this);
    }
    void add(QWidget* child) { static_cast<QVBoxLayout*>(layout())->addWidget(child); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const SkinColors& colours = SkinColors::current();
        RoundedGround::paint(painter, QRectF(rect()), kit::resolve(colours.surface.opacity(opacity_()), this),
                             kit::resolve(colours.line.opacity(sampleLineOpacity), this),
                             kit::cardCornerRadius(Skins::current()), 1);
    }

private:
    std::function<double()> opacity_;
};

// A correction as the grammar card shows it: the removed words struck through, the inserted ones, the rest.
class PreviewCorrection : public QWidget {
public:
    PreviewCorrection(std::string removed, std::string inserted, std::string rest)
        : runs_{QString::fromStdString(removed), QString::fromStdString(inserted), QString::fromStdString(rest)} {
        setFont(kit::font(sampleTextSize));
        kit::followTheme(this);
    }
    QSize sizeHint() const override {
        const QFontMetricsF metrics(font());
        return {int(std::ceil(metrics.horizontalAdvance(runs_[0] + runs_[1] + runs_[2]))),
                int(std::ceil(metrics.height()))};
    }
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const SkinColors& colours = SkinColors::current();
        const DynColor tones[] = {colours.dangerText, colours.success, colours.fg};
        const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
        double x = rightToLeft ? width() : 0;
        for (int i = 0; i < 3; ++i) {
            QFont font = this->font();
            font.setStrikeOut(i == 0);
            painter.setFont(font);
            painter.setPen(kit::resolve(tones[i], this));
            const double advance = QFontMetricsF(font).horizontalAdvance(runs_[i]);
            if (rightToLeft) x -= advance;
            painter.drawText(QRectF(x, 0, advance, height()), int(Qt::AlignVCenter | Qt::TextSingleLine), runs_[i]);
            if (!rightToLeft) x += advance;
        }
    }

private:
    QString runs_[3];
};

KitLabel* previewLine(const std::string& text) {
    auto* label = new KitLabel(text);
    label->setFont(kit::font(sampleTextSize));
    label->setWrapping(true);
    return label;
}

QWidget* quickPanelSample(const KitContext& ui, const SettingsDraft& draft) {
    const auto& t = ui.t();
    const SkinColors& colours = SkinColors::current();
    auto* sample = new PreviewSample([&draft] { return draft.number(SettingsKeys::hudOpacity); });
    sample->setObjectName("preview:quick");
    sample->add(sectionLabel(t("settings.previewTranslation"), colours.accent));
    auto* source = new QWidget();
    auto* inset = new QVBoxLayout(source);
    inset->setContentsMargins(6, 6, 6, 6);
    inset->addWidget(previewLine(t("settings.previewSource")));
    kit::bordered(source, colours.sunken, 6, colours.sunken);
    sample->add(source);
    sample->add(previewLine(t("settings.previewResult")));
    return sample;
}

QWidget* grammarCardSample(const KitContext& ui, const SettingsDraft& draft) {
    const auto& t = ui.t();
    auto* sample = new PreviewSample([&draft] { return draft.number(SettingsKeys::cardOpacity); });
    sample->setObjectName("preview:card");
    auto* title = new DSLabel(DSLabelStyle{.spacing = 6}, t("card.title"), "textformat.abc");
    title->setFont(kit::font(sampleTextSize, kit::FontWeight::semibold));
    kit::setForeground(title, SkinColors::current().muted);
    sample->add(title);
    sample->add(new PreviewCorrection(t("settings.demo.del"), t("settings.demo.ins"), t("settings.demo.rest")));
    return sample;
}

}  // namespace

AppearancePreview::AppearancePreview(const KitContext& ui, const SettingsDraft& draft, QWidget* parent)
    : QWidget(parent),
      pair_(new QBoxLayout(QBoxLayout::LeftToRight, this)),
      quick_(quickPanelSample(ui, draft)),
      grammar_(grammarCardSample(ui, draft)) {
    pair_->setContentsMargins(backdropInset, backdropInset, backdropInset, backdropInset);
    pair_->setSpacing(besideSpacing);
    pair_->addWidget(quick_, 1, Qt::AlignTop);
    pair_->addWidget(grammar_, 1, Qt::AlignTop);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Every edit of the draft may change an opacity.
    connect(&draft, &SettingsDraft::valuesChanged, this, [this] {
        quick_->update();
        grammar_->update();
    });
    kit::followTheme(this);
}

bool AppearancePreview::stacked() const { return pair_->direction() == QBoxLayout::TopToBottom; }

void AppearancePreview::arrange(int width) {
    const bool stack = width - 2 * backdropInset < pairWidth;
    if (stack == stacked()) return;
    pair_->setDirection(stack ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    pair_->setSpacing(stack ? stackedSpacing : besideSpacing);
    pair_->setAlignment(quick_, stack ? Qt::Alignment() : Qt::AlignTop);
    pair_->setAlignment(grammar_, stack ? Qt::Alignment() : Qt::AlignTop);
}

void AppearancePreview::resizeEvent(QResizeEvent* event) {
    arrange(width());
    QWidget::resizeEvent(event);
}

void AppearancePreview::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF whole(rect());
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    QLinearGradient backdrop(rightToLeft ? whole.topRight() : whole.topLeft(),
                             rightToLeft ? whole.bottomLeft() : whole.bottomRight());
    backdrop.setColorAt(0, QColor::fromRgbF(0.55f, 0.36f, 0.96f));
    backdrop.setColorAt(0.5, QColor::fromRgbF(0.23f, 0.51f, 0.96f));
    backdrop.setColorAt(1, QColor::fromRgbF(0.08f, 0.72f, 0.65f));
    painter.fillPath(kit::roundedPath(whole, kit::cardCornerRadius(Skins::current())), backdrop);
}

}  // namespace tolvex
