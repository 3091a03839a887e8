/*
 * Builds one page showing the A controls in fixed sample states, so that their kinds, sizes and
 * states can be looked at side by side. aControlsPage stacks headings and sections from top to
 * bottom; each section function returns a new widget without a parent, which the page's layout
 * then adopts. Controls that edit a value get it through held, which keeps the value in memory for
 * that control alone and repaints the section when it changes. The KitContext goes just to the
 * sections with language lists or HowItLooks. Everything is built once, in a single call, and what
 * is chosen on the page is not stored.
 */
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <memory>

#include "Kit/A/AAlert.hpp"
#include "Kit/A/AButton.hpp"
#include "Kit/A/AChip.hpp"
#include "Kit/A/AContainers.hpp"
#include "Kit/A/ADropdown.hpp"
#include "Kit/A/AIconButton.hpp"
#include "Kit/A/AKeys.hpp"
#include "Kit/A/ASeg.hpp"
#include "Kit/A/AToggle.hpp"
#include "Kit/A/HowItLooks.hpp"
#include "Kit/Base/FirstThatFits.hpp"
#include "Kit/Base/FlowLayout.hpp"
#include "Kit/Base/KitContext.hpp"
#include "Kit/Popups/ToolTip.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/RoundedGround.hpp"
#include "Kit/Text/ContentDirection.hpp"
#include "Kit/Text/CorrectionsText.hpp"
#include "Kit/Text/KeysText.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "Kit/Text/LanguageNames.hpp"
#include "kit_gallery/GalleryPages.hpp"

namespace tolvex {

namespace {

using Kind = AButtonStyle::Kind;
using Size = AButtonStyle::Size;

// Lays the widgets out from the leading edge, centred on one line. The layout is already installed
// on the new widget, so each one added becomes its child and is deleted with it. Pass widgets that
// no other layout holds, and no null pointers.
QWidget* row(std::initializer_list<QWidget*> widgets, int spacing = 12) {
    auto* line = new QWidget;
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (auto* widget : widgets) layout->addWidget(widget, 0, Qt::AlignVCenter);
    // Takes up the spare width; without it the widgets would be spread or stretched across the
    // page.
    layout->addStretch(1);
    return line;
}

KitLabel* note(const std::string& text) {
    auto* label = new KitLabel(text);
    label->setFont(kit::font(11));
    label->setColour(A::muted);
    return label;
}

// Each kind in each size, then the disabled, pressed, icon and full-width forms.
QWidget* buttons() {
    auto* grid = new QWidget;
    auto* layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setHorizontalSpacing(12);
    layout->setVerticalSpacing(8);
    const std::pair<Kind, const char*> kinds[] = {
        {Kind::primary, "Translate"}, {Kind::secondary, "Cancel"}, {Kind::danger, "Delete"}, {Kind::sel, "Selected"}};
    // Each kind fills one column from the top: rows 0 to 2 hold the sizes s, m and l, row 3 the
    // disabled form and row 4 the pressed one. After the four kinds, column is 4, and the code
    // below the loop uses that value for the icon forms and the full-width button.
    int column = 0;
    for (const auto& [kind, title] : kinds) {
        int line = 0;
        for (const auto size : {Size::s, Size::m, Size::l}) {
            layout->addWidget(new AButton(title, {kind, size, false}), line++, column, Qt::AlignLeft);
        }
        auto* disabled = new AButton(title, {kind, Size::m, false});
        disabled->setEnabled(false);
        layout->addWidget(disabled, line++, column, Qt::AlignLeft);
        auto* pressed = new AButton(title, {kind, Size::m, false});
        // Shows the pressed look without a click, as setDown changes the state alone.
        pressed->setDown(true);
        layout->addWidget(pressed, line, column++, Qt::AlignLeft);
    }
    // Column 4 is the first one free after the kinds. Its three buttons use rows 0 to 2: icon with
    // text, icon alone, and a label that is cut to its room.
    layout->addWidget(new AButton(CapsuleLabel{"copy", "Копировать"}, {Kind::secondary, Size::m, false}), 0, column,
                      Qt::AlignLeft);
    auto* iconOnly = new AButton(CapsuleLabel{"mic", ""}, {Kind::primary, Size::m, false});
    kit::setToolTip(iconOnly, "Dictate");
    layout->addWidget(iconOnly, 1, column, Qt::AlignLeft);
    auto* narrow = new AButton("A label far too long for the room it is given", {Kind::secondary, Size::s, false});
    // The limit is well below what the label needs, which forces the button to deal with text that
    // doesn't fit.
    narrow->setMaximumWidth(140);
    layout->addWidget(narrow, 2, column, Qt::AlignLeft);
    // Row 5 is the first below the pressed forms. The span of column + 1 is 5, covering columns 0
    // to 4, so the button is as wide as all the others together. Another state in the loop would
    // need this row moved down.
    layout->addWidget(new AButton("Full width 全幅", {Kind::primary, Size::m, true}), 5, 0, 1, column + 1);
    // Column 5 holds nothing and takes the spare width, which keeps the five used columns at the
    // width their buttons need.
    layout->setColumnStretch(column + 1, 1);
    return grid;
}

// An icon-only button is named by its tooltip.
AIconButton* iconButton(const std::string& icon, AIconButtonStyle style, const std::string& help) {
    auto* button = new AIconButton(icon, 14, style);
    kit::setToolTip(button, help);
    return button;
}

QWidget* iconButtons() {
    // The pressed and disabled buttons need a call after construction, so they are made before the
    // row that lists them.
    auto* pressedGhost = iconButton("copy", {30, true, false}, "Copy");
    pressedGhost->setDown(true);
    auto* disabled = iconButton("copy", {30, false, false}, "Copy");
    disabled->setEnabled(false);
    // The buttons stand in the order the note names. The style's values are the side length, then
    // ghost, then on: {28, false, true} is the "on" button and {26, true, false} the ghost one.
    return row({iconButton("copy", {30, false, false}, "Copy"), iconButton("mic", {28, false, true}, "Dictate"),
                iconButton("copy", {26, true, false}, "Copy"), pressedGhost, disabled,
                note("plain · on · ghost · ghost pressed · disabled")});
}

// The two flags go through all four combinations: neither, the first alone, the second alone, and
// both. The size varies along with them, so not every size is shown with every combination.
QWidget* chips() {
    return row(
        {new AChip({{}, "English"}, Size::s, false, false), new AChip({"translate", "Deutsch"}, Size::m, true, false),
         new AChip({{}, "日本語"}, Size::l, false, true), new AChip({{}, "Ghost and selected"}, Size::m, true, true)});
}

QWidget* keys() {
    // The keys made with the flag set are meant for an accent-coloured ground, so they get a small
    // box of that colour instead of standing directly on the page.
    auto* onAccent = new QWidget;
    auto* inside = new QHBoxLayout(onAccent);
    inside->setContentsMargins(10, 6, 10, 6);
    inside->addWidget(new AKeys({"⌃", "⌥", "Space"}, true, 12));
    kit::bordered(onAccent, A::accent, 8, A::accent);
    return row({new AKeys({"Ctrl", "Alt", "Space"}, false, 12), new AKeys({"Esc"}, false, 12),
                new AKeys({"⇧", "⌘", "Right Arrow"}, false, 14), onAccent});
}

// A binding to a value that lives in memory only. Getter and setter share one heap value, which
// lasts as long as either of them does. The owner is kept as a plain pointer, so the setter must
// not run once the owner is gone; the callers here pass the box that will contain the control. For
// a string literal, name T explicitly, as in held<std::string>(box, "de"), or T becomes a
// character pointer.
template <class T>
Binding<T> held(QObject* owner, T initial) {
    auto value = std::make_shared<T>(initial);
    return {[value] { return *value; },
            [value, owner](const T& next) {
                *value = next;
                // Changing the shared value sends no signal, so the widgets are told to repaint
                // here. The children are looked up at each change, not when the binding is made,
                // since the control joins the owner only later. The owner itself is not among
                // them.
                for (auto* widget : owner->findChildren<QWidget*>()) widget->update();
            }};
}

QWidget* choices() {
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    auto* disabledToggle = new AToggle("Disabled, on", held(box, true));
    disabledToggle->setEnabled(false);
    layout->addWidget(row(
        {new AToggle("Launch at login", held(box, true)), new AToggle("Звуки", held(box, false)), disabledToggle}, 24));
    enum class Mode { listen, speak, both };
    // The last argument lists the segments that are disabled. In the first control that is Both
    // while Speak is selected; in the second, value 2 is selected and disabled at once.
    layout->addWidget(row(
        {new ASeg<Mode>(
             held(box, Mode::speak),
             {{Mode::listen, "Listen", "mic"}, {Mode::speak, "Speak", std::nullopt}, {Mode::both, "Both", "translate"}},
             "seg", {Mode::both}),
         new ASeg<int>(held(box, 2), {{1, "Один", {}}, {2, "二", {}}, {3, "Three", {}}}, "seg", {2}),
         note("the second: its selected segment disabled")}));
    return box;
}

QWidget* dropdowns(KitContext& context) {
    auto* box = new QWidget;
    const std::vector<DSOption<int>> sizes{DSOption<int>::header("Size"), DSOption<int>::item(12, "Small"),
                                           DSOption<int>::item(14, "Средний"), DSOption<int>::item(18, "大きい")};
    auto* disabled = new ADropdown<int>(held(box, 14), sizes, {}, "Size");
    disabled->setEnabled(false);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    // Every dropdown has its own held value, so a choice in one leaves the others as they are. The
    // last starts at 0, which matches none of 12, 14 and 18, and so shows the state with nothing
    // chosen.
    layout->addWidget(row({new ADropdown<std::string>(held<std::string>(box, "de"),
                                                      languageOptions(context, "Automatic", {}), {}, "Language"),
                           new ADropdown<int>(held(box, 14), sizes, {}, "Size"), disabled,
                           new ADropdown<int>(held(box, 0), sizes, {}, "Size"), note("disabled; nothing chosen")}));
    layout->addWidget(
        row({new AChipMenu<std::string>(held<std::string>(box, "auto"), languageOptions(context, "Automatic", {}), {},
                                        Size::s, false, "translate", ""),
             new AChipMenu<int>(held(box, 18), sizes, "Text size", Size::m, true, {}, "")}));
    return box;
}

QWidget* containers(KitContext& context) {
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(new ACap("Section caption"));
    auto* group = new AGroup;
    for (const auto* text : {"First row", "Вторая строка", "第三行"}) {
        auto* label = new KitLabel(text);
        label->setContentsMargins(14, 10, 14, 10);
        label->setFixedHeight(40);
        group->addRow(label);
    }
    group->setFixedWidth(360);
    layout->addWidget(group);
    layout->addWidget(row({new APill(APill::Kind::ok, "Ready"), new APill(APill::Kind::warn, "Slow"),
                           new APill(APill::Kind::bad, "Failed"), new APill(APill::Kind::neu, "Idle"),
                           new APill(APill::Kind::live, "Live"), new ALiveDot(8)},
                          8));
    // A wrapping pill held narrower than its line.
    auto* wrapped = new APill(APill::Kind::neu, "Не удалось проверить обновления. Проверьте подключение к интернету.");
    // The width limit alone is not enough: wrapping has to be switched on for the text to go onto
    // more lines.
    wrapped->setWrapping(true);
    wrapped->setMaximumWidth(260);
    // A widget narrower than its layout cell is centred unless an alignment is given.
    layout->addWidget(wrapped, 0, Qt::AlignLeading);
    layout->addWidget(new AStrip(AStrip::Kind::warn, "warn", "The model is still downloading; answers may be slow."));
    layout->addWidget(new AStrip(AStrip::Kind::bad, "warn", "Не удалось подключиться к серверу."));
    layout->addWidget(new AStrip(AStrip::Kind::info, "info", "Tip: hold the hotkey and speak."));
    layout->addWidget(new AStrip(AStrip::Kind::neu, "mic", "Nothing recorded yet."));
    layout->addWidget(
        new AHint("A hint box: the text wraps across the full width, three points between lines, "
                  "as long as it needs to be, in mark text on the hint tint."));
    const auto red = DynColor::srgb(0xE5484D);
    // Three cases for the bar: two parts that add up to 0.5 and leave the rest empty, one part of
    // 1.4 that exceeds the whole, and no parts.
    layout->addWidget(new ABar({{0.3, A::accent}, {0.2, red}}, 8));
    layout->addWidget(new ABar({{1.4, A::accent}}, 8));
    layout->addWidget(new ABar({}, 8));
    layout->addWidget(new HowItLooks(context, "Hold {keys} and speak, then let go.", {"Ctrl", "Space"}, "dictation"));
    return box;
}

QWidget* texts(KitContext& context) {
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    using CorrectionList::Change;
    using CorrectionList::Same;
    // The pieces are given ready-made, in reading order, with the changes numbered 1 to 4. A
    // change holds the old text, then the new: the start reads "Я превет всем and see" before and
    // "Я привет всем, see" after. Spaces belong to the pieces, which is why " and" carries its own
    // and the comma leaves no gap.
    layout->addWidget(
        new CorrectionsText({Same{"Я "}, Change{1, "превет", "привет"}, Same{" всем"}, Change{2, " and", ","},
                             Same{" see "}, Change{3, "", "the "}, Same{"docs "}, Change{4, "today", ""}, Same{"."}},
                            {}, {}, true));
    // Unlike the widget above, this one is handed the two whole sentences and no list of changes.
    layout->addWidget(new CorrectedText("I has a cat and it like fish", "I have a cat and it likes fish", true));
    layout->addWidget(new KeysText("Press {keys}, then speak. Esc cancels; Esc.", {"⌃", "⌥", "Space"}, 13, A::muted,
                                   "Learn more", [] {}));
    auto* rtl = new KitLabel("مرحبا بالعالم — the reading direction of the text");
    rtl->setColour(A::fg);
    // The label mixes Arabic and English, so the direction is set from the Arabic word alone.
    contentDirection(rtl, "مرحبا");
    layout->addWidget(rtl);
    auto* flow = new QWidget;
    auto* flowLayout = new FlowLayout(6, 8, flow);
    for (const auto& item : languageItems(context, {})) {
        flowLayout->addWidget(new AChip({{}, item.flag + " " + item.name}, Size::s, item.code == "de", false));
    }
    // Limits the line length so that the chips wrap onto several lines even on a wide page.
    flow->setMaximumWidth(700);
    layout->addWidget(flow);
    return box;
}

// The same two forms at two widths: the labelled button where it fits, else the icon alone.
QWidget* firstThatFits() {
    const auto forms = [](int width) {
        auto* fits = new FirstThatFits;
        // The order of the forms matters: the labelled button comes first because the icon is
        // meant only for when it doesn't fit.
        fits->addForm(new AButton(CapsuleLabel{"copy", "Copy the translation"}, {Kind::secondary, Size::m, false}));
        fits->addForm(iconButton("copy", {28, false, false}, "Copy the translation"));
        fits->setFixedWidth(width);
        return fits;
    };
    return row({forms(220), forms(80), note("first that fits: 220 · 80 wide")});
}

// Alerts drawn in place, as their panels show them.
QWidget* alerts() {
    // The alerts are local shared pointers that end with this function, while the views built from
    // them live on. The empty lambda connected below holds a copy of the pointer; Qt drops the
    // connection, and the copy with it, when the view is destroyed.
    const auto view = [](std::shared_ptr<AAlert> alert) {
        auto* shown = new ADialogView(*alert);
        shown->setFixedWidth(420);
        // The view keeps its alert for as long as it lives.
        QObject::connect(shown, &QObject::destroyed, [alert] {});
        return shown;
    };
    auto critical = std::make_shared<AAlert>();
    critical->alertStyle = AAlert::Style::critical;
    critical->messageText = "Delete this session?";
    critical->informativeText = "The recording and its transcript are removed for good.";
    critical->buttons = {{"Delete", true}, {"Cancel"}};
    auto rename = std::make_shared<AAlert>();
    rename->messageText = "Rename the session";
    rename->field = "Встреча";
    rename->fieldPrompt = "Name";
    rename->buttons = {{"Save"}, {"Cancel"}};
    auto warning = std::make_shared<AAlert>();
    warning->alertStyle = AAlert::Style::warning;
    warning->messageText = "Accessibility is off";
    warning->field = "";
    warning->fieldPrompt = "A blank field holds back the first button";
    warning->buttons = {{"OK"}, {"Ask again"}, {"Later"}};
    return row({view(critical), view(rename), view(warning)}, 16);
}

}  // namespace

// The page is returned without a parent, so the caller takes it over. Deleting it deletes all the
// sections.
QWidget* aControlsPage(KitContext& context) {
    auto* page = new QWidget;
    // A child widget does not paint its palette's background by itself; without this the page
    // would show whatever lies behind it.
    page->setAutoFillBackground(true);
    kit::followTokenPalette(page);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(24, 20, 24, 24);
    layout->setSpacing(10);
    layout->addWidget(galleryHeading("A buttons"));
    layout->addWidget(buttons());
    layout->addWidget(galleryHeading("Icon buttons, chips and keys"));
    layout->addWidget(iconButtons());
    layout->addWidget(chips());
    layout->addWidget(keys());
    layout->addWidget(galleryHeading("Toggles and segments"));
    layout->addWidget(choices());
    layout->addWidget(galleryHeading("Dropdowns"));
    layout->addWidget(dropdowns(context));
    layout->addWidget(galleryHeading("Containers and badges"));
    layout->addWidget(containers(context));
    layout->addWidget(galleryHeading("Corrections, key texts, direction and languages"));
    layout->addWidget(texts(context));
    layout->addWidget(galleryHeading("First that fits"));
    layout->addWidget(firstThatFits());
    layout->addWidget(galleryHeading("Alerts"));
    layout->addWidget(alerts());
    // Collects spare height at the bottom, so the sections stay together at the top of a tall
    // window.
    layout->addStretch(1);
    return page;
}

}  // namespace tolvex
