/*
 * Builds the gallery page that shows the DS controls in their variants, sizes and states. dsPage
 * makes one shared Values object and hands it to the sections whose controls hold a value, and
 * these reach it through bind; the other sections just build widgets. Each section comes back as
 * one widget, which dsPage stacks under a heading. Controls bound to the same field write to the
 * same place, and a newly built page starts again from the defaults.
 */
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <memory>
#include <string>
#include <vector>

#include "Kit/A/Callout.hpp"
#include "Kit/A/Spinner.hpp"
#include "Kit/DS/DSButton.hpp"
#include "Kit/DS/DSIconButton.hpp"
#include "Kit/DS/DSLabel.hpp"
#include "Kit/DS/DSLink.hpp"
#include "Kit/DS/DSProgressBar.hpp"
#include "Kit/DS/DSSegmented.hpp"
#include "Kit/DS/DSSelect.hpp"
#include "Kit/DS/DSSlider.hpp"
#include "Kit/DS/DSSwitch.hpp"
#include "Kit/Popups/ToolTip.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/SkinColors.hpp"
#include "Kit/Text/Kbd.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "kit_gallery/GalleryPages.hpp"

namespace tolvex {

namespace {

// The values the page's controls show and change, alive as long as a binding holds them.
struct Values {
    bool on = true;
    bool off = false;
    // The strings here are ids, not titles: "light", "md" and "ru" each match an id in the lists
    // that segmented and selects build, so those controls start with a choice.
    std::string appearance = "light";
    std::string size = "md";
    double fontSize = 7;
    double speed = 0.35;
    std::string language = "ru";
};

// Both functions capture the shared_ptr by value, so the values outlive dsPage's own pointer. T
// follows from the member pointer: with &Values::size the getter returns a copy of "md" and the
// setter overwrites it. The setter only stores; it tells no other control about the change.
template <class T>
Binding<T> bind(const std::shared_ptr<Values>& values, T Values::*field) {
    return {[values, field] { return (*values).*field; },
            [values, field](const T& value) { (*values).*field = value; }};
}

// The new line widget becomes the parent of the widgets and owns them. They are centred vertically
// at their own height, and the stretch at the end takes the spare width so that they stay packed
// together.
QWidget* row(std::initializer_list<QWidget*> widgets, int spacing = 12) {
    auto* line = new QWidget;
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (auto* widget : widgets) layout->addWidget(widget, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    return line;
}

// The widget itself is disabled, so it stays so even while its parent is enabled. It is returned
// so that the call can sit inside a row's list.
QWidget* disabled(QWidget* widget) {
    widget->setEnabled(false);
    return widget;
}

// setDown shows the button held down without emitting pressed or clicked. The result is a plain
// QWidget, so this call has to wrap the button directly, inside any other helper.
QWidget* pressed(QAbstractButton* button) {
    button->setDown(true);
    return button;
}

// The direction is set on this widget alone and reaches its children, while its neighbours in the
// row keep theirs.
QWidget* rightToLeft(QWidget* widget) {
    widget->setLayoutDirection(Qt::RightToLeft);
    return widget;
}

// A control without a title of its own gets its name from the page, as a window's form row names it.
QWidget* named(QWidget* control, const char* name) {
    control->setAccessibleName(name);
    return control;
}

// The muted colour is taken from the skin that is current when the note is made.
QWidget* note(const std::string& text) {
    auto* label = new DSLabel({0}, text);
    kit::setForeground(label, SkinColors::current().muted);
    return label;
}

// Each of the two sizes gets a line of ten buttons: the six variants, then two held down and two
// disabled.
QWidget* buttons() {
    auto* block = new QWidget;
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    const std::pair<DSVariant, const char*> variants[] = {
        {DSVariant::primary, "Primary"}, {DSVariant::secondary, "Secondary"}, {DSVariant::ghost, "Ghost"},
        {DSVariant::danger, "Danger"},   {DSVariant::soft, "Soft"},           {DSVariant::destructive, "Удалить"}};
    for (const auto size : {DSSize::sm, DSSize::md}) {
        auto* normal = new QWidget;
        auto* states = new QHBoxLayout(normal);
        states->setContentsMargins(0, 0, 0, 0);
        for (const auto& [variant, title] : variants) {
            // Only the primary button gets a symbol, so a line shows titles both with and without
            // one.
            const char* symbol = variant == DSVariant::primary ? "sparkles" : "";
            states->addWidget(new DSButton({variant, size, false}, title, symbol));
        }
        states->addSpacing(16);
        states->addWidget(pressed(new DSButton({DSVariant::secondary, size, false}, "Pressed")));
        states->addWidget(pressed(new DSButton({DSVariant::primary, size, false}, "Pressed")));
        states->addWidget(disabled(new DSButton({DSVariant::primary, size, false}, "Disabled")));
        states->addWidget(disabled(new DSButton({DSVariant::secondary, size, false}, "Disabled")));
        states->addStretch(1);
        layout->addWidget(normal);
    }
    // This button goes into the column directly; in a row() the trailing stretch would compete
    // with it for the spare width.
    layout->addWidget(new DSButton({DSVariant::primary, DSSize::md, true}, "Full width", "checkmark"));
    auto* cut = new DSButton({DSVariant::secondary, DSSize::sm, false}, "A title far too long for its button");
    // The fixed width is what forces the title to be cut, since the button can no longer grow to
    // fit it.
    cut->setFixedWidth(140);
    layout->addWidget(row({cut, note("cut to one line")}));
    return block;
}

// An icon-only button is named by its tooltip.
DSIconButton* iconButton(DSIconButtonStyle style, const std::string& symbol, const std::string& help) {
    auto* button = new DSIconButton(style, symbol);
    kit::setToolTip(button, help);
    // The concrete type is returned because pressed() accepts only a QAbstractButton.
    return button;
}

QWidget* iconButtons() {
    // The two "mic" buttons differ only in the second style field and the tooltip, so the effect
    // of that field can be compared side by side.
    return row({iconButton({28, false}, "pin", "Pin"), iconButton({28, true}, "pin.fill", "Unpin"),
                iconButton({30, false}, "mic", "Dictate"), iconButton({30, true}, "mic", "Stop dictating"),
                pressed(iconButton({30, false}, "trash", "Delete")), disabled(iconButton({30, false}, "plus", "Add")),
                new DSLink({SkinColors::current().accentText}, "Подробнее", "arrow.up.forward.square"),
                new DSLink({SkinColors::current().dangerText}, "Remove"),
                disabled(new DSLink({SkinColors::current().accentText}, "Disabled link")),
                new DSLabel({6}, "DSLabel with a symbol", "waveform")});
}

QWidget* toggles(const std::shared_ptr<Values>& values) {
    auto* block = new QWidget;
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    // A bare DSSwitch has no title and goes through named(), while DSToggle is given its title.
    // The 20 at the end replaces row's default spacing of 12.
    layout->addWidget(
        row({named(new DSSwitch(bind(values, &Values::on)), "Switch, on"),
             named(new DSSwitch(bind(values, &Values::off)), "Switch, off"),
             rightToLeft(named(new DSSwitch(bind(values, &Values::on)), "Switch, right to left")),
             note("right to left"), new DSToggle(DSSwitchStyle{}, bind(values, &Values::on), "Звук при записи"),
             disabled(new DSToggle(DSSwitchStyle{}, bind(values, &Values::on), "Disabled row"))},
            20));
    layout->addWidget(row({new DSToggle(DSCheckboxStyle{}, bind(values, &Values::on), "Субтитры"),
                           new DSToggle(DSCheckboxStyle{}, bind(values, &Values::off), "Off"),
                           note("pill in aurora, box in indigo and graphite")},
                          20));
    return block;
}

QWidget* segmented(const std::shared_ptr<Values>& values) {
    using Segments = std::vector<DSSegment<std::string>>;
    const Segments appearances{{"system", "System", "desktopcomputer", "Follow the desktop"},
                               {"light", "Light", "sun.max", ""},
                               {"dark", "Тёмная", "moon", ""}};
    const Segments sizes{{"sm", "Small", "", ""}, {"md", "Medium", "", ""}, {"lg", "Large", "", ""}};
    auto* block = new QWidget;
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    // The third control offers only "x" and "y" while size starts as "md", so it shows the case
    // where no segment matches. A choice made there stores "x" or "y" in the shared size, which
    // then matches none of sm, md and lg in the control before it.
    layout->addWidget(
        row({new DSSegmented<std::string>(bind(values, &Values::appearance), appearances, DSSize::md, false),
             new DSSegmented<std::string>(bind(values, &Values::size), sizes, DSSize::sm, false),
             new DSSegmented<std::string>(bind(values, &Values::size), {{"x", "No", "", ""}, {"y", "match", "", ""}},
                                          DSSize::sm, false)}));
    // Bound to the same field as the first control above, but outside a row(), so that it can use
    // the whole width.
    layout->addWidget(new DSSegmented<std::string>(bind(values, &Values::appearance), appearances, DSSize::md, true));
    return block;
}

QWidget* selects(const std::shared_ptr<Values>& values) {
    using Option = DSOption<std::string>;
    const std::vector<Option> options{
        Option::header("Languages"),   Option::item("en", "English", true, "character.bubble"),
        Option::item("ru", "Русский"), Option::item("ja", "日本語"),
        Option::separator(),           Option::item("ar", "العربية", false)};
    // Capturing by reference is enough because the lambda runs only while selects does; the
    // binding it makes holds its own shared_ptr.
    const auto select = [&](DSSize size, DSSelectLook look = {}) {
        return new DSSelect<std::string>(bind(values, &Values::language), options, size, std::move(look));
    };
    auto* block = new QWidget;
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    // The designated initialisers set just the look fields being shown and leave the others at
    // their defaults. They have to follow the order in which the fields are declared.
    layout->addWidget(row({select(DSSize::sm), select(DSSize::md), select(DSSize::md, {.prefix = "Language"}),
                           select(DSSize::sm, {.plain = true}), select(DSSize::md, {.label = "Choose…", .icon = "mic"}),
                           disabled(select(DSSize::md)), rightToLeft(select(DSSize::md, {.prefix = "اللغة"}))}));
    return block;
}

QWidget* sliders(const std::shared_ptr<Values>& values) {
    auto* block = new QWidget;
    auto* layout = new QHBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(24);
    // The starting value 7 lies halfway along 2 to 12: (7 - 2) / (12 - 2) = 0.5.
    layout->addWidget(named(new DSSlider(bind(values, &Values::fontSize), {2, 12}, 1, 4, 16), "Font size"));
    layout->addWidget(named(new DSSlider(bind(values, &Values::speed), {0, 1}, 0.05, 4, 14), "Speed"));
    // Shares speed with the slider before it and leaves the remaining arguments at their defaults.
    layout->addWidget(disabled(named(new DSSlider(bind(values, &Values::speed), {0, 1}), "Speed, disabled")));
    return block;
}

QWidget* pieces() {
    auto* block = new QWidget;
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    // Laid out without row(), so there is no trailing stretch and the four bars divide the width
    // among them.
    auto* bars = new QWidget;
    auto* barLayout = new QHBoxLayout(bars);
    barLayout->setContentsMargins(0, 0, 0, 0);
    barLayout->setSpacing(24);
    // -0.5 and 1.7 lie outside 0 to 1, so the line also shows how a bar draws values beyond both
    // ends.
    for (const double value : {-0.5, 0.25, 0.7, 1.7}) barLayout->addWidget(new DSProgressBar(value));
    layout->addWidget(row({new Kbd("⌘"), new Kbd("K"), new Kbd("Ctrl+Shift+Пробел"), new Spinner(8, SkinField::accent),
                           new Spinner(16, SkinField::accent), new Spinner(24, SkinField::muted)}));
    layout->addWidget(bars);
    const std::pair<Callout::Tone, const char*> tones[] = {
        {Callout::Tone::info, "The model is downloaded once and then works offline."},
        {Callout::Tone::warning, "Микрофон занят другим приложением."},
        {Callout::Tone::danger, "The key was refused: 401 Unauthorized."},
        {Callout::Tone::success, "Сохранено: the settings are saved."}};
    for (const auto& [tone, text] : tones) {
        auto* content = new KitLabel(text);
        // Wrapping lets a long message break into lines when the page is narrow.
        content->setWrapping(true);
        layout->addWidget(new Callout(tone, std::nullopt, content));
    }
    layout->addWidget(new Callout(Callout::Tone::success, "lock.shield", new KitLabel("With a symbol of its own")));
    return block;
}

}  // namespace

// The context is unnamed because the page does not use it, but the signature has to fit
// GalleryPage::build. The page is returned without a parent, for the caller to take over.
QWidget* dsPage(KitContext&) {
    // This pointer goes away on return; from then on the bindings inside the controls keep the
    // values alive.
    auto values = std::make_shared<Values>();
    auto* page = new QWidget;
    page->setAutoFillBackground(true);
    kit::followTokenPalette(page);
    // In a scroll area narrower than this the page scrolls sideways instead of squeezing its rows.
    page->setMinimumWidth(980);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(24, 20, 24, 24);
    layout->setSpacing(10);
    layout->addWidget(galleryHeading("Buttons"));
    layout->addWidget(buttons());
    layout->addWidget(galleryHeading("Icon buttons, links and labels"));
    layout->addWidget(iconButtons());
    layout->addWidget(galleryHeading("Switches and check boxes"));
    layout->addWidget(toggles(values));
    layout->addWidget(galleryHeading("Segmented controls"));
    layout->addWidget(segmented(values));
    layout->addWidget(galleryHeading("Selects"));
    layout->addWidget(selects(values));
    layout->addWidget(galleryHeading("Sliders"));
    layout->addWidget(sliders(values));
    layout->addWidget(galleryHeading("Key caps, spinners, progress and callouts"));
    layout->addWidget(pieces());
    // Takes the spare height, so the sections stay together at the top.
    layout->addStretch(1);
    return page;
}

}  // namespace tolvex
