/*
 * Draws the corrections card and turns its buttons into calls of the callbacks it was given. The
 * constructor builds the rows, then showTexts fills in every translated string and the badge, and
 * runs again when the language or the settings change. The corrections and the front application's
 * name stay fixed for the view's life, so new corrections need a new view. The view does not close
 * itself: Accept calls the apply callback, Skip and the close button the dismiss callback, and
 * what follows is up to them.
 */
#include "InlineAssist/GrammarCardView.hpp"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <string>
#include <utility>

#include "InlineAssist/CardEdgeResize.hpp"
#include "InlineAssist/GrammarCardOverlay.hpp"
#include "Kit/A/AButton.hpp"
#include "Kit/A/AIconButton.hpp"
#include "Kit/A/AKeys.hpp"
#include "Kit/Base/ResizeGrip.hpp"
#include "Kit/Base/UIAnchor.hpp"
#include "Kit/Base/WindowDrag.hpp"
#include "Kit/Popups/ToolTip.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/Shapes.hpp"
#include "Kit/Text/CorrectionsText.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "LanguageModels/ProviderChoice.hpp"
#include "Localization/Localizer.hpp"
#include "State/InterfaceState.hpp"
#include "State/ModelsState.hpp"
#include "State/SettingsState.hpp"
#include "TextEngine/CorrectionList.hpp"
#include "TextEngine/Translation/Translator.hpp"

namespace tolvex {

namespace {

// A filled circle 8 pixels across in the badge's colour.
class BadgeDot : public QWidget {
public:
    explicit BadgeDot(QWidget* parent) : QWidget(parent) { setFixedSize(8, 8); }

    // A plain field: whoever sets it must also call update(), or the old colour stays on screen.
    DynColor colour;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(kit::resolve(colour, this));
        painter.drawEllipse(QRectF(rect()));
    }
};

// The line between the text and the buttons.
class CardDivider : public QWidget {
public:
    explicit CardDivider(QWidget* parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), kit::resolve(A::line, this)); }
};

// The label starts empty; showTexts gives it its text, so that a language change goes the same way
// as the first fill.
KitLabel* cardLabel(double size, kit::FontWeight weight, DynColor colour, QWidget* parent) {
    auto* label = new KitLabel({}, parent);
    label->setFont(kit::font(size, weight));
    label->setColour(colour);
    return label;
}

// "Tolvex" is also what GrammarCardOverlay::liveFrontApplication returns for our own process.
bool isOwnApplication(const std::string& name) { return name == "Tolvex" || name == "Tolvex Dev"; }

}  // namespace

// Works out what the title row says without touching a widget. An unknown, empty or own
// application name leaves `application` unset, and showTexts then hides its label.
GrammarCardView::Header GrammarCardView::header(const Localizer& t, const std::vector<DiffOp>& ops,
                                                const std::optional<std::string>& frontApplication,
                                                const std::string& assistProvider) {
    const auto count = CorrectionList::changes(ops).size();
    // Any provider other than exactly "local" counts as cloud, an empty name included.
    const bool cloud = assistProvider != "local";
    Header shown;
    shown.title = t("ws.corrections", {{"n", std::to_string(count)}});
    if (frontApplication && !frontApplication->empty() && !isOwnApplication(*frontApplication)) {
        shown.application = frontApplication;
    }
    shown.badge = std::string(cloud ? ModelSourceName::cloud : ModelSourceName::local);
    shown.badgeColour = cloud ? A::cloud : A::local;
    return shown;
}

std::pair<std::string, std::string> GrammarCardView::texts(const std::vector<DiffOp>& ops) {
    std::string original, corrected;
    for (const auto& op : ops) {
        if (op.kind != DiffOp::Kind::ins) original += op.text;
        if (op.kind != DiffOp::Kind::del) corrected += op.text;
    }
    return {std::move(original), std::move(corrected)};
}

// `apply` and `dismiss` must both be set, since a click calls them untested and an empty
// std::function throws.
GrammarCardView::GrammarCardView(const InterfaceState& ui, const SettingsState& settings, const ModelsState& models,
                                 std::vector<DiffOp> ops, std::optional<std::string> frontApplication,
                                 std::function<void()> apply, std::function<void()> dismiss,
                                 std::function<void(QSize)> resized, QWidget* parent)
    : QWidget(parent),
      ui_(ui),
      settings_(settings),
      models_(models),
      ops_(std::move(ops)),
      frontApplication_(std::move(frontApplication)),
      apply_(std::move(apply)),
      dismiss_(std::move(dismiss)) {
    uiAnchor(this, "card");
    kit::setForeground(this, A::fg);
    kit::followTheme(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(makeHeader());
    // The text alone has a stretch factor, so it takes the height that the other rows leave.
    column->addWidget(makeText(), 1);
    column->addWidget(makeNotice());
    column->addWidget(new CardDivider(this));
    column->addWidget(makeFooter());
    new WindowDrag(*this);
    const QSize minimumSize = GrammarCardOverlay::minimumSize.toSize();
    // `resized` is copied here and moved only into the grip below, its last user; moving it here
    // would leave the grip with an empty callback.
    new CardEdgeResize(*this, minimumSize, resized);
    // In the top-left corner, the right and bottom edges staying.
    auto* grip = new ResizeGrip({.fixed = ResizeGrip::Corner::bottomRight,
                                 .floor = minimumSize,
                                 .mark = ResizeGrip::Mark::corners,
                                 .side = 20,
                                 .anchor = "card.grip"},
                                std::move(resized), this);
    // The grip is in no layout, so it is placed by hand and raised above the header row that it
    // overlaps.
    grip->move(5, 5);
    grip->raise();
    // Needs the labels and buttons made by the rows above, so it comes after all of them.
    showTexts();
    ui_.texts.onChange(this, &GrammarCardView::showTexts);
    // The badge may need another text and colour, and the card's opacity is read only while
    // painting, hence the repaint as well.
    settings_.version.onChange(this, [this] {
        showTexts();
        update();
    });
}

double GrammarCardView::fillOpacity() const { return settings_.store().number(SettingsKeys::cardOpacity); }

// Nothing in the view hides the notice again; it goes with the view, as the next show builds a new
// one.
void GrammarCardView::noteFixNotApplied() { notice_->show(); }

QWidget* GrammarCardView::makeHeader() {
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(16, 16, 10, 0);
    row->setSpacing(8);
    title_ = uiAnchor(cardLabel(13, kit::FontWeight::semibold, A::fg, header), "card.title");
    title_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    application_ = uiAnchor(cardLabel(12, kit::FontWeight::regular, A::subtle, header), "card.application");
    // The name's own width is ignored and it gets what is left of the row, so a long name cannot
    // force the card wider.
    application_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    row->addWidget(title_);
    row->addWidget(application_, 1);
    row->addSpacing(6);
    auto* badge = new QWidget(header);
    auto* badgeRow = new QHBoxLayout(badge);
    badgeRow->setContentsMargins(0, 0, 0, 0);
    badgeRow->setSpacing(5);
    badgeDot_ = new BadgeDot(badge);
    // The colour is only a start; showTexts sets the one that fits the provider.
    badge_ = uiAnchor(cardLabel(12, kit::FontWeight::regular, A::cloud, badge), "card.badge");
    badgeRow->addWidget(badgeDot_);
    badgeRow->addWidget(badge_);
    row->addWidget(badge);
    auto* close = new AIconButton("close", 14, AIconButtonStyle{26, true, false}, header);
    uiAnchor(close, "card.close");
    connect(close, &QAbstractButton::clicked, this, [this] { dismiss_(); });
    close_ = close;
    row->addWidget(close);
    return header;
}

QWidget* GrammarCardView::makeText() {
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // The content takes the viewport's width, so the text wraps to the card and needs no
    // horizontal scroll bar.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setAttribute(Qt::WA_TranslucentBackground);
    scroll->viewport()->setAutoFillBackground(false);
    auto* inset = new QWidget;
    auto* column = new QVBoxLayout(inset);
    column->setContentsMargins(16, 12, 16, 12);
    // CorrectedText is given two whole texts, not the pieces, so they are joined back first.
    const auto [original, corrected] = texts(ops_);
    column->addWidget(uiAnchor(new CorrectedText(original, corrected, true, inset), "card.text"));
    // Keeps a short text at the top when the card is taller than it.
    column->addStretch();
    // QScrollArea turns on the background fill of the widget it is given, so turning it off has to
    // come after this call.
    scroll->setWidget(inset);
    // The card's own fill shows behind the text.
    inset->setAutoFillBackground(false);
    return scroll;
}

QWidget* GrammarCardView::makeNotice() {
    notice_ = new QWidget(this);
    auto* row = new QHBoxLayout(notice_);
    row->setContentsMargins(16, 0, 16, 8);
    noticeText_ = uiAnchor(cardLabel(12, kit::FontWeight::regular, A::dangerText, notice_), "card.notApplied");
    noticeText_->setWrapping(true);
    row->addWidget(noticeText_);
    // A hidden widget takes no room in the column; once shown, the notice takes its height from
    // the scrolling text.
    notice_->hide();
    return notice_;
}

QWidget* GrammarCardView::makeFooter() {
    auto* footer = new QWidget(this);
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(10);
    accept_ = uiAnchor(new AButton(std::string(), AButtonStyle{AButtonStyle::Kind::primary}, footer), "card.apply");
    skip_ = uiAnchor(new AButton(std::string(), AButtonStyle{AButtonStyle::Kind::secondary}, footer), "card.skip");
    // Accepting leaves the card on screen, so there is still a place for the notice if the fix
    // fails.
    connect(accept_, &QAbstractButton::clicked, this, [this] { apply_(); });
    connect(skip_, &QAbstractButton::clicked, this, [this] { dismiss_(); });
    row->addWidget(accept_);
    row->addWidget(skip_);
    // The cap only names the key: the card binds none.
    row->addWidget(new AKeys({"Esc"}, false, 12, footer));
    row->addStretch();
    return footer;
}

// Safe to repeat: it reads the language and the provider afresh and overwrites what was there. The
// hidden notice gets its text too, so it is in the current language whenever it appears.
void GrammarCardView::showTexts() {
    const Header shown = header(ui_.t(), ops_, frontApplication_, models_.translator().assistProvider());
    title_->setText(shown.title);
    application_->setText(shown.application.value_or(""));
    application_->setVisible(shown.application.has_value());
    badge_->setText(shown.badge);
    badge_->setColour(shown.badgeColour);
    // The cast holds because makeHeader puts a BadgeDot there.
    static_cast<BadgeDot*>(badgeDot_)->colour = shown.badgeColour;
    badgeDot_->update();
    kit::setToolTip(close_, ui_.t()("common.close"));
    accept_->setLabel({{}, ui_.t()("ws.accept")});
    skip_->setLabel({{}, ui_.t()("ws.skip")});
    noticeText_->setText(ui_.t()("ws.fixNotApplied"));
}

void GrammarCardView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = kit::resolve(A::pop, this);
    // The setting scales the theme colour's own alpha instead of replacing it: 0.9 at an opacity
    // of 0.5 gives 0.45. The border and the text keep their full strength.
    fill.setAlphaF(float(fill.alphaF() * fillOpacity()));
    kit::fillRounded(painter, QRectF(rect()), radius, fill);
    kit::strokeRounded(painter, QRectF(rect()), radius, kit::resolve(A::line, this), 1);
}

// The mask is built anew for each size, with the same radius that paintEvent draws, so the border
// and the cut edge match.
void GrammarCardView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The card is clipped to its rounded shape, which is also where it takes clicks.
    setMask(QRegion(kit::roundedPath(QRectF(rect()), radius).toFillPolygon().toPolygon()));
}

}  // namespace tolvex
