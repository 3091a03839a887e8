/*
 * Builds the card that offers to continue a session and paints its rounded ground. The constructor
 * fills a centred column from the offer: heading, session title, a line with count and date, and
 * the two buttons. The clicks only pass a command on; the card neither hides itself nor changes
 * its text afterwards. It keeps its own copy of the offer but only a reference to the commands,
 * which must therefore outlive it.
 */
#include "InterpreterKit/ResumeCard.hpp"

#include <QPainter>
#include <QVBoxLayout>

#include "InterpreterService/InterpreterCommands.hpp"
#include "Kit/Base/FlowLayout.hpp"
#include "Kit/Base/KitContext.hpp"
#include "Kit/Base/UIAnchor.hpp"
#include "Kit/DS/DSButton.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/RoundedGround.hpp"
#include "Kit/Style/Shapes.hpp"
#include "Kit/Style/SkinColors.hpp"
#include "Kit/Text/KitText.hpp"
#include "Localization/DateText.hpp"
#include "Text/InternetDate.hpp"

namespace tolvex {

namespace {

constexpr double padding = 18;
constexpr double cardSpacing = 10;
constexpr double buttonSpacing = 8;

// A line of the card: the caller's plain text, centred, wrapped onto as many lines as it needs.
KitText* centred(const std::string& text, const QFont& font, DynColor colour, QWidget* parent) {
    auto* label = new KitText(parent);
    label->setTextFont(font);
    label->setPlainText(text, colour);
    label->setAlignment(Qt::AlignHCenter);
    return label;
}

}  // namespace

ResumeCard::ResumeCard(const KitContext& ui, InterpreterCommands& commands,
                       const InterpreterObserved::ResumeOffer& offer, QWidget* parent)
    : QWidget(parent), commands_(commands), offer_(offer) {
    uiAnchor(this, "interp.resumeCard");
    setMaximumWidth(int(maxWidth));
    const Localizer& t = ui.t();
    const SkinColors& skin = SkinColors::current();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(cardSpacing);
    column->addWidget(centred(t("interp.resumeTitle"), kit::font(13, kit::FontWeight::semibold), skin.fg, this));
    title_ = centred(offer.title.empty() ? t("sessions.untitled") : offer.title, kit::font(13), skin.fg, this);
    column->addWidget(title_);
    const TextParams params{{"count", std::to_string(offer.count)},
                            {"date", formatDate(offer.updatedAt, ui.localeTag())}};
    info_ = centred(t("interp.resumeInfo", params), kit::font(12), skin.muted, this);
    column->addWidget(info_);

    // The buttons share one widget so that the column centres them as a pair.
    auto* buttons = new QWidget(this);
    auto* flow = new FlowLayout(buttonSpacing, 0, buttons);
    continue_ = new DSButton({DSVariant::primary, DSSize::sm, false}, t("interp.resumeContinue"), "play.fill");
    newSession_ = new DSButton({DSVariant::secondary, DSSize::sm, false}, t("interp.newSession"), "doc.badge.plus");
    flow->addWidget(continue_);
    flow->addWidget(newSession_);
    column->addWidget(buttons, 0, Qt::AlignHCenter);
    // With the card as the context object, Qt drops the connection when the card is destroyed, so
    // the captured pointer is not used after that.
    connect(continue_, &DSButton::clicked, this, [this] { commands_.resume(true); });
    connect(newSession_, &DSButton::clicked, this, [this] { commands_.startNewSession(); });
    kit::followTheme(this);
}

std::string ResumeCard::formatDate(std::string_view iso, std::string_view localeTag) {
    auto date = InternetDate::parse(iso, true);
    // The parser is asked for one form at a time, so a date that the first call rejects gets a
    // second try with the other flag.
    if (!date) date = InternetDate::parse(iso, false);
    if (!date) return std::string(iso);
    std::string shown = DateText::dayMonthTime(*date, localeTag);
    // An empty result from the formatter also falls back to the input, so the info line still
    // shows the raw date instead of a gap.
    return shown.empty() ? std::string(iso) : shown;
}

double ResumeCard::radius(Skin skin) { return kit::cardCornerRadius(skin); }

void ResumeCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const SkinColors& skin = SkinColors::current();
    // Colours and radius are looked up at each paint, so a new skin changes the ground and the
    // corners without rebuilding the card.
    RoundedGround::paint(painter, QRectF(rect()), kit::resolve(skin.surface, this), kit::resolve(skin.line, this),
                         radius(Skins::current()), 1);
}

}  // namespace tolvex
