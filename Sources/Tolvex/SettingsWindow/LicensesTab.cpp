/*
 * Lays out a page whose column first holds an introduction, a spinner and a stretch, then hands
 * the loading to the base class. The base answers through showNotices() or showMissing(), which
 * put their widget at index 1, right after the introduction. Both count on the column keeping that
 * order.
 */
#include "SettingsWindow/LicensesTab.hpp"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "Kit/A/Callout.hpp"
#include "Kit/A/Spinner.hpp"
#include "Kit/Base/KitContext.hpp"
#include "Kit/DS/DSButton.hpp"
#include "Kit/DS/DSSymbol.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/RoundedGround.hpp"
#include "Kit/Style/Shapes.hpp"
#include "Kit/Style/SkinColors.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "SettingsWindow/TabText.hpp"
#include "State/RecordsState.hpp"

namespace tolvex {

namespace {

constexpr int headerMinHeight = 46;

// The box's header row, with its 1-point line along the bottom edge.
class NoticesHeader : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // The colour is resolved at each paint, so a repaint is enough to pick up another skin.
        painter.fillRect(QRect(0, height() - 1, width(), 1), kit::resolve(SkinColors::current().line, this));
    }
};

}  // namespace

LicensesTab::LicensesTab(KitContext& kit, const RecordsState& records, std::optional<std::filesystem::path> folder,
                         QWidget* parent)
    : NoticesView(
          kit, records,
          [this](bool copied) {
              // Uses copy_, which stays null until boxHeader() has run, so this callback must not
              // fire before the notices are shown.
              copy_->setLabel(kit_.t()(copied ? "common.copied" : "common.copy"), copied ? "checkmark" : "doc.on.doc");
          },
          parent) {
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(14);
    column_->addWidget(tabText(kit_.t()("lic.intro"), 13, QFont::Normal, SkinColors::current().muted));
    auto* spinner = new Spinner(14, SkinColors::current().muted);
    column_->addWidget(spinner, 0, Qt::AlignHCenter);
    column_->addStretch(1);
    // Comes last because it is given the spinner and the column, which must be fully set up by
    // then.
    load(std::move(folder), spinner, column_);
}

// Between the introduction and the stretch that ends the column.
void LicensesTab::showMissing() {
    column_->insertWidget(1, makeMissing(tabText(kit_.t()("lic.missing"), 12, QFont::Normal, std::nullopt)));
}

// Between the introduction and the stretch that ends the column, which goes: the box takes all the height left.
void LicensesTab::showNotices(LoadedNotices& loaded) {
    auto* box = new QWidget();
    box->setObjectName("licenses:box");
    box->setMinimumHeight(minDocumentHeight);
    const SkinColors& colours = SkinColors::current();
    kit::bordered(box, colours.surface, kit::cardCornerRadius(Skins::current()), colours.line);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(boxHeader());
    column->addWidget(makeDocument(std::move(loaded.prepared), box), 1);
    column_->insertWidget(1, box, 1);
    // With the introduction at 0 and the box at 1, index 2 is the stretch, provided the spinner
    // has already left the column. takeAt() gives up ownership of the item, hence the delete.
    delete column_->takeAt(2);
}

QWidget* LicensesTab::boxHeader() {
    const SkinColors& colours = SkinColors::current();
    auto* header = new NoticesHeader();
    header->setMinimumHeight(headerMinHeight);
    auto* row = new QHBoxLayout(header);
    // The bottom margin of 1 keeps the row's content off the line that the header paints there.
    row->setContentsMargins(14, 0, 14, 1);
    row->setSpacing(8);
    row->addWidget(new DSSymbol("doc.text", 14, 1.8, colours.muted));
    row->addWidget(tabText(kit_.t()("lic.title"), 13, QFont::DemiBold, std::nullopt), 1);
    row->addSpacing(8);
    copy_ = new DSButton({DSVariant::secondary, DSSize::sm, false}, kit_.t()("common.copy"), "doc.on.doc");
    copy_->setObjectName("licenses:copy");
    connect(copy_, &QAbstractButton::clicked, this, &LicensesTab::copy);
    row->addWidget(copy_);
    return header;
}

}  // namespace tolvex
