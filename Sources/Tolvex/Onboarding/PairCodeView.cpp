#include "Onboarding/PairCodeView.hpp"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "Kit/DS/DSSymbol.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/SkinColors.hpp"
#include "Kit/Text/KitText.hpp"
#include "SettingsSection/PairQR.hpp"
#include "State/AccountState.hpp"
#include "State/InterfaceState.hpp"

namespace tolvex {

namespace {

constexpr int pairRowSpacing = 14;
constexpr int pairTextSpacing = 5;

KitText* pairLine(double size, kit::FontWeight weight = kit::FontWeight::regular) {
    auto* line = new KitText;
    line->setTextFont(kit::font(size, weight));
    return line;
}

}  // namespace

PairCodeView::PairCodeView(const InterfaceState& ui, AccountState& account, QWidget* parent)
    : QWidget(parent),
      ui_(ui),
      account_(account),
      qr_(new PairQR(ui, account, qrSide, qrRadius,
                     new DSSymbol("wifi.exclamationmark", PairQR::markSize, PairQR::markWeight))),
      title_(pairLine(14, kit::FontWeight::semibold)),
      text_(pairLine(12.5)),
      failed_(pairLine(12)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(pairRowSpacing);
    row->addWidget(qr_, 0, Qt::AlignTop);
    auto* words = new QVBoxLayout;
    words->setSpacing(pairTextSpacing);
    for (KitText* line : {title_, text_, failed_}) words->addWidget(line);
    words->addStretch(1);
    row->addLayout(words, 1);

    ui_.texts.onChange(this, &PairCodeView::writeTexts);
    account_.pairStatus.onChange(this, [this] {
        writeTexts();
        failed_->setVisible(account_.pairStatus().failed);
    });
    writeTexts();
    failed_->setVisible(account_.pairStatus().failed);
}

void PairCodeView::writeTexts() {
    const auto& t = ui_.t();
    const auto& skin = SkinColors::current();
    title_->setPlainText(t("pair.title"), skin.fg);
    text_->setPlainText(t("pair.text"), skin.muted);
    failed_->setPlainText(t(account_.pairStatus().offline ? "s.ac.noConnection" : "pair.failed"), skin.warning);
}

}  // namespace tolvex
