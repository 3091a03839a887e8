/*
 * Lays out the window's header, with the model badge at the leading side and the teleprompter
 * button and a capsule of tools at the trailing side. The badge and teleprompter button are built
 * once, while refreshTools() replaces the tools when the settings or texts change, since their
 * icons and help are fixed when built. Clicks go to InterpreterActions for font, pin and copy, to
 * ServiceLinks for the teleprompter, and to InterpreterCommands for a new session. These objects
 * are held by reference and must outlive the header.
 */
#include "InterpreterWindow/InterpreterHeader.hpp"

#include <QHBoxLayout>
#include <QPainter>

#include "InterpreterKit/InterpreterActions.hpp"
#include "InterpreterKit/InterpreterView.hpp"
#include "InterpreterKit/TeleprompterSwitch.hpp"
#include "InterpreterService/InterpreterCommands.hpp"
#include "InterpreterWindow/InterpreterWindowController.hpp"
#include "InterpreterWindow/InterpreterWindowRules.hpp"
#include "InterpreterWindow/ModelBadge.hpp"
#include "Kit/Base/BareRow.hpp"
#include "Kit/Base/FirstThatFits.hpp"
#include "Kit/Base/UIAnchor.hpp"
#include "Kit/DS/DSButton.hpp"
#include "Kit/DS/DSIconButton.hpp"
#include "Kit/Popups/ToolTip.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/Metrics.hpp"
#include "Kit/Style/RoundedGround.hpp"
#include "Kit/Style/SkinColors.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "State/InterfaceState.hpp"
#include "State/ServiceLinks.hpp"
#include "State/SettingsState.hpp"

namespace tolvex {

namespace {

constexpr int spacing = 6;
constexpr double backgroundOpacity = 0.8;
constexpr double capsuleGraphiteRadius = 6;
constexpr int teleprompterIconSize = 28;

// The pill (a rounded rectangle in graphite) that holds the tools, its radius read for the skin at each paint.
class ToolCapsule : public QWidget {
public:
    ToolCapsule() {
        setFixedHeight(InterpreterHeader::capsuleHeight);
        kit::followTheme(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        RoundedGround::paint(painter, QRectF(rect()), kit::resolve(SkinField::sunken, this),
                             kit::resolve(SkinField::line, this), kit::metrics::dsRadius(capsuleGraphiteRadius), 1);
    }
};

// A tool of the capsule showing a short text in place of a symbol.
DSIconButton* textTool(const std::string& text, double points, kit::FontWeight weight) {
    // The button gets an empty symbol, and the label laid over it supplies the text.
    auto* button = new DSIconButton({InterpreterHeader::toolSize, false}, {});
    auto* label = new KitLabel(text);
    label->setFont(kit::font(points, weight));
    label->setAlignment(Qt::AlignCenter);
    // The label covers the button's face, so pointer events have to pass through it to reach the
    // button.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    kit::bareRow(button, 0)->addWidget(label);
    return button;
}

}  // namespace

InterpreterHeader::InterpreterHeader(const InterfaceState& ui, const SettingsState& settings, const ModelsState& models,
                                     ServiceLinks& links, const AccountState& account,
                                     const InterpreterObserved& observed, InterpreterCommands& commands,
                                     InterpreterView& view, InterpreterActions& actions,
                                     std::function<void()> openSettings, QWidget* parent)
    : QWidget(parent),
      ui_(ui),
      settings_(settings),
      links_(links),
      commands_(commands),
      view_(view),
      actions_(actions) {
    setObjectName("interp.header");
    setFixedHeight(height);
    kit::followTheme(this);
    auto* layout = kit::bareRow(this, spacing);
    layout->setContentsMargins(leadingInset, 0, trailingInset, 0);
    // openSettings is moved into the badge, so it must not be used after this point in the
    // constructor.
    badge_ = new ModelBadge(ui, settings, models, account, observed, view, std::move(openSettings));
    layout->addWidget(badge_);
    layout->addStretch(1);
    // The cast relies on teleprompterForms() returning the FirstThatFits it creates, although its
    // return type is a plain QWidget.
    teleprompter_ = static_cast<FirstThatFits*>(teleprompterForms());
    teleprompter_->setAlignment(Qt::AlignTrailing);
    layout->addWidget(teleprompter_);
    capsule_ = new ToolCapsule;
    capsule_->setFont(kit::font(12));
    kit::bareRow(capsule_, 0)->setContentsMargins(2, 0, 2, 0);
    layout->addWidget(capsule_);
    // Comes after the capsule has been given its layout, because refreshTools() adds the new tools
    // to capsule_->layout().
    refreshTools();
    settings.version.onChange(this, &InterpreterHeader::refreshTools);
    ui.texts.onChange(this, &InterpreterHeader::refreshTools);
}

// Makes two forms of one button, labelled first and the bare icon second. Both get the same
// tooltip, accessible name, anchor and click, so it does not matter to the user which one is
// showing.
QWidget* InterpreterHeader::teleprompterForms() {
    auto* forms = new FirstThatFits;
    auto* labelled = new DSButton({DSVariant::secondary, DSSize::sm, false}, {}, "pip");
    auto* icon = new DSIconButton({teleprompterIconSize, false}, "pip");
    const auto name = [this, labelled, icon] {
        const std::string title = ui_.t()("interp.teleprompter");
        labelled->setLabel(title, "pip");
        for (QAbstractButton* form : std::initializer_list<QAbstractButton*>{labelled, icon}) {
            kit::setToolTip(form, ui_.t()("interp.teleprompterHelp"));
            form->setAccessibleName(QString::fromStdString(title));
        }
    };
    name();
    // Tied to forms rather than to the header, because the function holds plain pointers to the
    // two buttons placed in it.
    ui_.texts.onChange(forms, name);
    for (QAbstractButton* form : std::initializer_list<QAbstractButton*>{labelled, icon}) {
        connect(form, &QAbstractButton::clicked, this, [&links = links_] {
            // The link is looked up at the click and not when the button is built, so a
            // teleprompter set later still works. With none set, the click does nothing.
            if (links.teleprompter) links.teleprompter->show();
        });
        forms->addForm(uiAnchor(form, "interp.teleprompter"));
    }
    return forms;
}

void InterpreterHeader::refreshTools() {
    // The old tools may be running the click that changed what they show: they go at the next turn.
    if (tools_) {
        // The old tools remain in the capsule's layout until the event loop deletes them, and
        // hiding them keeps both sets from showing side by side.
        tools_->hide();
        tools_->deleteLater();
    }
    tools_ = new QWidget;
    auto* tools = kit::bareRow(tools_, 0);
    const auto& t = ui_.t();
    // Gives a tool its tooltip, accessible name, click and anchor, then appends it, so the order
    // of the calls below is the order on screen. The help argument is a text key, translated here;
    // a change of language therefore needs new tools.
    auto add = [&](QAbstractButton* button, const std::string& help, const char* anchor, auto action) {
        kit::setToolTip(button, t(help));
        button->setAccessibleName(QString::fromStdString(t(help)));
        connect(button, &QAbstractButton::clicked, this, action);
        tools->addWidget(uiAnchor(button, anchor));
    };
    // The click handlers outlive this function. Capturing this reference binds them to the
    // InterpreterActions object itself, not to a local variable, so they stay valid after the
    // return.
    InterpreterActions& actions = actions_;
    add(textTool("A−", 11, kit::FontWeight::semibold), "interp.fontSmaller", "interp.smaller",
        [&actions] { actions.stepFont(false); });
    add(textTool("A+", 13, kit::FontWeight::bold), "interp.fontLarger", "interp.larger",
        [&actions] { actions.stepFont(true); });

    auto* separator = new QWidget;
    separator->setFixedSize(5, 14);
    auto* line = new QWidget(separator);
    line->setGeometry(2, 0, 1, 14);
    kit::bordered(line, SkinField::line, 0, SkinField::line);
    tools->addWidget(separator, 0, Qt::AlignVCenter);

    // Captured by value in the click below, so togglePin() reverses the state this button was
    // drawn with.
    const bool onTop = InterpreterWindowRules::onTop(settings_.store());
    add(new DSIconButton({toolSize, onTop}, onTop ? "pin.fill" : "pin"), "interp.alwaysOnTop", "interp.pin",
        [this, &actions, onTop] {
            // Saves the new setting first, so the rule evaluated below already sees it. The save
            // may also replace this button while its click is running, which is why the old tools
            // are deleted later.
            actions.togglePin(onTop);
            InterpreterWindowController* controller = links_.interpreterWindow();
            if (controller && controller->window())
                InterpreterWindowController::applyOnTop(controller->window(),
                                                        InterpreterWindowRules::onTop(settings_.store()));
        });
    const bool copied = view_.copied;
    // The view may be gone by the time of the click, hence the weak pointer. The inner function
    // uses it unchecked: the first mark follows directly on the test, and copyWithMark() makes the
    // later call only if the view, passed as owner, still exists.
    const QPointer<InterpreterView> view(&view_);
    add(new DSIconButton({toolSize, false}, copied ? "checkmark" : "doc.on.doc"),
        copied ? "interp.copied" : "interp.copy", "interp.copy", [&actions, view] {
            if (view) actions.copyWithMark(view, [view](bool now) { view->setCopied(now); });
        });
    InterpreterCommands& commands = commands_;
    add(new DSIconButton({toolSize, false}, "doc.badge.plus"), "interp.newSession", "interp.new",
        [&commands] { commands.clear(); });
    capsule_->layout()->addWidget(tools_);
}

void InterpreterHeader::paintEvent(QPaintEvent*) {
    // Aurora gets no ground here, so what lies behind the header shows through. The other skins
    // get the surface colour at 0.8 opacity.
    if (Skins::current() == Skin::aurora) return;
    QPainter painter(this);
    painter.fillRect(rect(), kit::resolve(DynColor(SkinField::surface).opacity(backgroundOpacity), this));
}

}  // namespace tolvex
