/*
 * Draws the side panel of a session from shown_ and builds all its controls anew each time show()
 * brings new values. Controls don't change shown_: they call actions_, the owner changes its own
 * state and calls show() again, and the new values come back that way. Two flags belong to the
 * panel itself, copied_ and confirmDelete_, and both outlast a rebuild. Since a click can thus
 * rebuild the panel while the clicked control is still handling it, old controls are hidden at
 * once and deleted later.
 */
#include "Pages/SessionPanel.hpp"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include "Concurrency/Errors.hpp"
#include "Concurrency/MainQueue.hpp"
#include "InterpreterService/InterpreterModelSource.hpp"
#include "InterpreterService/InterpreterService.hpp"
#include "Kit/A/AButton.hpp"
#include "Kit/A/AChip.hpp"
#include "Kit/A/ADropdown.hpp"
#include "Kit/A/AIcon.hpp"
#include "Kit/A/AToggle.hpp"
#include "Kit/Base/FlowLayout.hpp"
#include "Kit/Base/FocusRing.hpp"
#include "Kit/Base/KitContext.hpp"
#include "Kit/Base/UIAnchor.hpp"
#include "Kit/Popups/AMenu.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/Shapes.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "Kit/Text/LanguageNames.hpp"
#include "LanguageModels/ProviderChoice.hpp"
#include "OtherApps/TextSystem.hpp"
#include "PageKit/ConfirmPrompt.hpp"
#include "PageKit/RightPanel.hpp"
#include "PageKit/SessionDates.hpp"
#include "Pages/SessionRules.hpp"
#include "State/RecordsState.hpp"
#include "State/ServiceLinks.hpp"

namespace tolvex {

namespace {

constexpr auto copiedFor = std::chrono::milliseconds(1500);

// One action of the panel: an icon and a title on a soft capsule that takes the click as a whole.
class SessionActionRow : public QAbstractButton {
public:
    SessionActionRow(std::string icon, const std::string& title, bool danger, QWidget* parent)
        : QAbstractButton(parent), icon_(std::move(icon)), danger_(danger) {
        setText(QString::fromStdString(title));
        setFont(kit::font(13, kit::FontWeight::medium));
        setFixedHeight(34);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setCursor(Qt::PointingHandCursor);
        kit::followTheme(this);
        kit::takeKeyboardFocus(this);
    }

    // Left margin 14, icon 16, gap 10, the title, right margin 14: a title 100 wide asks for 154.
    // paintEvent() uses the same numbers, starting the words at 40 and giving them the width less
    // 54, so a change here has to be made there too.
    QSize sizeHint() const override { return {14 + 16 + 10 + fontMetrics().horizontalAdvance(text()) + 14, 34}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A disabled row is drawn pale as a whole; the opacity goes back to 1 before the focus
        // ring.
        if (!isEnabled()) painter.setOpacity(0.4);
        const QRectF shape(rect());
        kit::fillRounded(painter, shape, shape.height() / 2, kit::resolve(A::soft2, this));
        const QColor colour = kit::resolve(danger_ ? A::dangerText : A::fg, this);
        AIcon::paint(painter, QRectF(14, (height() - 16) / 2.0, 16, 16), icon_, 1.8, colour);
        painter.setPen(colour);
        const QRectF words(40, 0, width() - 54, height());
        painter.drawText(words, Qt::AlignLeft | Qt::AlignVCenter,
                         fontMetrics().elidedText(text(), Qt::ElideRight, int(words.width())));
        painter.setOpacity(1);
        kit::paintFocusRing(painter, this, shape, shape.height() / 2);
    }
    bool hitButton(const QPoint& position) const override {
        // Matches the painted capsule, so a click in a corner outside the rounding doesn't count.
        return kit::roundedPath(QRectF(rect()), height() / 2.0).contains(position);
    }

private:
    std::string icon_;
    bool danger_;
};

QWidget* panelMutedText(const std::string& text, QWidget* parent) {
    auto* label = new KitLabel(text, parent);
    label->setFont(kit::font(13));
    label->setColour(A::muted);
    return label;
}

// The source dot and name.
QWidget* sourceFact(bool cloud, QWidget* parent) {
    class Dot : public QWidget {
    public:
        Dot(bool cloud, QWidget* parent) : QWidget(parent), cloud_(cloud) {
            setFixedSize(7, 7);
            kit::followTheme(this);
        }

    protected:
        void paintEvent(QPaintEvent*) override {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(kit::resolve(cloud_ ? A::cloud : A::local, this));
            painter.drawEllipse(QRectF(rect()));
        }

    private:
        bool cloud_;
    };
    auto* holder = new QWidget(parent);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(new Dot(cloud, holder));
    row->addWidget(panelMutedText(std::string(cloud ? ModelSourceName::cloud : ModelSourceName::local), holder));
    return holder;
}

}  // namespace

// --- Pure rules ---

std::vector<SessionPanel::Chip> SessionPanel::chips(const InterpreterSession& session, const std::string& shown,
                                                    const std::optional<Translating>& translating) {
    // The target language comes first and counts as done, since its text comes from the session's
    // sentences. With target de, stored en and fr, and es under way, the chips are de, en, fr and
    // es, the last one not done.
    std::vector<Chip> chips{{session.targetLang, session.targetLang == shown, true}};
    // A std::map already holds its codes in plain code-point order.
    if (session.translations)
        for (const auto& [lang, translation] : *session.translations)
            if (lang != session.targetLang) chips.push_back({lang, lang == shown, true});
    // Only a language with nothing stored yet gets a chip of its own here. Translating fr again
    // while fr is stored adds none, so its chip stays marked as done.
    if (translating && translating->lang != session.targetLang &&
        !(session.translations && session.translations->contains(translating->lang)))
        chips.push_back({translating->lang, translating->lang == shown, false});
    return chips;
}

// --- The panel ---

SessionPanel::SessionPanel(const KitContext& kit, const SettingsState& settings, const ModelsState& models,
                           const RecordsState& records, const ServiceLinks& links, Actions actions)
    : kit_(kit), settings_(settings), models_(models), records_(records), links_(links), actions_(std::move(actions)) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    // The layout starts empty and must exist before the first show(), because refresh() takes it
    // from layout() without a test.
    new QVBoxLayout(this);
}

SessionPanel::~SessionPanel() {
    work_.clear();  // waits for the copy mark's wait, whose end then finds no panel
}

void SessionPanel::show(Shown shown) {
    // The session inside is a pointer that belongs to the caller, to be used no longer than until
    // the next show(). The controls' callbacks read shown_ when they run, not when they were
    // built.
    shown_ = std::move(shown);
    refresh();
}

void SessionPanel::refresh() {
    // Rebuilt whole, so the keyboard's place is carried over by the anchor name of the control that had it.
    QWidget* focused = focusWidget();
    // The name is taken before the old controls go. It stays empty when focusWidget() gives no
    // control of this panel or one without a name, and then no focus is set below.
    const QString focusedName = focused && isAncestorOf(focused) ? focused->objectName() : QString();
    QLayout* layout = this->layout();
    // takeAt() hands over the layout item, which is deleted at once. Its widget isn't the item's
    // to delete and waits for deleteLater(), because one of its buttons may be the very one whose
    // click led here.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    if (!shown_.session) return;
    auto* body = new QWidget(this);
    body->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(buildFacts(body));
    column->addWidget(buildLanguages(body));
    column->addWidget(buildActions(body));
    column->addStretch(1);
    column->addSpacing(12);
    column->addWidget(buildContinue(body));
    layout->addWidget(body);
    // Shown before rebuilt(), as the page's tab order passes over hidden widgets, and before the
    // focus is given back.
    body->show();
    actions_.rebuilt();
    // A control that isn't there any more gets nothing, nor does a disabled one: the again row
    // goes disabled when its own click starts a translation.
    if (!focusedName.isEmpty())
        if (auto* again = body->findChild<QWidget*>(focusedName); again && again->isEnabled()) again->setFocus();
}

QWidget* SessionPanel::buildFacts(QWidget* parent) {
    const Localizer& t = kit_.t();
    auto* facts = new QWidget(parent);
    auto* column = new QVBoxLayout(facts);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(makePanelCaption(t("ws.session"), facts));
    // The source is worked out from the settings, models and service of this moment and not from
    // the stored session. The phrase count below takes in lost phrases too.
    column->addWidget(new PanelRow(
        t("s.source"), sourceFact(InterpreterModelSource::inCloud(settings_, models_, links_.interpreter()), facts),
        facts));
    column->addWidget(new PanelRow(t("s.se.phrases"),
                                   panelMutedText(std::to_string(shown_.session->sentences.size()), facts), facts));
    const std::vector<SessionRecording>& recordings = shown_.recordings;
    if (!recordings.empty()) {
        std::vector<DSOption<int>> options;
        // Option ids are indexes into the recordings, while the titles count from 1: index 1 reads
        // as 2, followed by its start time when that is known.
        for (std::size_t i = 0; i < recordings.size(); ++i) {
            std::string title = std::to_string(i + 1);
            if (recordings[i].start) title += " \u00B7 " + SessionDates::time(*recordings[i].start, t);
            options.push_back(DSOption<int>::item(int(i), title));
        }
        auto* choice = new ADropdown<int>(
            {[this] { return shown_.recordingIndex; }, [this](const int& index) { actions_.chooseRecording(index); }},
            std::move(options), std::nullopt, t("s.se.recording"), facts);
        column->addWidget(new PanelRow(t("s.se.recording"), uiAnchor(choice, "session.recording"), facts));
    }
    return facts;
}

QWidget* SessionPanel::buildLanguages(QWidget* parent) {
    const Localizer& t = kit_.t();
    auto* languages = new QWidget(parent);
    auto* column = new QVBoxLayout(languages);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(makePanelCaption(t("s.se.translations"), languages));

    auto* flow = new QWidget(languages);
    auto* chipsLayout = new FlowLayout(6, 6, flow);
    chipsLayout->setContentsMargins(12, 0, 12, 0);
    const std::optional<Translating>& translating = shown_.translating;
    for (const Chip& chip : chips(*shown_.session, shown_.lang, translating)) {
        // Used just by a chip that isn't done. chips() makes such a chip only from a running
        // translation, so translating is set then; the 0 serves the other chips, whose labels end
        // in a tick.
        const std::string percent = std::to_string(translating ? translating->percent : 0);
        const std::string label = LanguageNames::inInterface(chip.lang, kit_) +
                                  (chip.done ? std::string(" \u2713") : " \u00B7 " + percent + " %");
        // Named by language and not by position, so the focus finds the same chip after a rebuild
        // even if other chips have come in before it.
        auto* button = uiAnchor(new AChip(CapsuleLabel{{}, label}, AButtonStyle::Size::s, chip.selected, false, flow),
                                "session.lang." + chip.lang);
        button->readAsChoice();
        // The code is copied into the callback, because the chip list is gone once the loop ends.
        connect(button, &QAbstractButton::clicked, this, [this, lang = chip.lang] { actions_.showLang(lang); });
        chipsLayout->addWidget(button);
    }
    column->addWidget(flow);

    auto* addLabel = new QWidget(languages);
    auto* addBox = new QHBoxLayout(addLabel);
    addBox->setContentsMargins(20, 6, 20, 6);
    auto* addText = new KitLabel("+ " + t("s.se.language"), addLabel);
    addText->setFont(kit::font(12, kit::FontWeight::semibold));
    addText->setColour(A::accent);
    addBox->addWidget(addText);
    auto* add = uiAnchor(new AMenu(
                             [this, page = QPointer(this)] {
                                 // Reading the session without a test holds because refresh()
                                 // builds this menu only when there is one. The target language
                                 // and the stored ones are left out, as they have finished chips
                                 // already.
                                 const InterpreterSession& session = *shown_.session;
                                 std::set<std::string> except{session.targetLang};
                                 if (session.translations)
                                     for (const auto& entry : *session.translations) except.insert(entry.first);
                                 std::vector<AMenuEntry> entries;
                                 for (const LanguageItem& item : languageItems(kit_, except)) {
                                     AMenuEntry entry;
                                     entry.id = int(entries.size());
                                     entry.title = item.name;
                                     entry.flag = item.flag;
                                     entry.action = [page, code = item.code] {
                                         if (!page) return;
                                         // Shown first, then translated, so the page's view is
                                         // already on this language when progress begins.
                                         page->actions_.showLang(code);
                                         page->actions_.translate(code);
                                     };
                                     entries.push_back(std::move(entry));
                                 }
                                 return entries;
                             },
                             addLabel, 220, languages),
                         "session.addLanguage");
    add->setAccessibleName(QString::fromStdString(addText->text()));
    column->addWidget(add, 0, Qt::AlignLeading);

    auto* toggle = uiAnchor(new AToggleSwitch({[this] { return shown_.showOriginal; },
                                               [this](const bool& on) { actions_.setShowOriginal(on); }},
                                              languages),
                            "session.showOriginal");
    toggle->setAccessibleName(QString::fromStdString(t("ws.showOriginal")));
    column->addWidget(new PanelRow(t("ws.showOriginal"), toggle, languages));
    return languages;
}

QWidget* SessionPanel::buildActions(QWidget* parent) {
    const Localizer& t = kit_.t();
    auto* actions = new QWidget(parent);
    auto* column = new QVBoxLayout(actions);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(makePanelCaption(t("s.se.actions"), actions));
    auto* rows = new QVBoxLayout;
    rows->setSpacing(8);
    column->addLayout(rows);

    // copied_ picks the title here, so the mark survives a rebuild that falls within its time.
    auto* copy = uiAnchor(new SessionActionRow("copy", t(copied_ ? "common.copied" : "s.se.copyAll"), false, actions),
                          "session.copy");
    connect(copy, &QAbstractButton::clicked, this, &SessionPanel::copyShown);
    rows->addWidget(copy);

    auto* again = uiAnchor(new SessionActionRow("refresh", t("s.se.again"), false, actions), "session.again");
    // The target language's text is made of the phrases themselves, so there is nothing to
    // translate again. A run into any language also disables the row, whatever language is shown.
    again->setEnabled(shown_.lang != shown_.session->targetLang && !shown_.translating);
    connect(again, &QAbstractButton::clicked, this, [this] { actions_.translate(shown_.lang); });
    rows->addWidget(again);

    auto* exportLook = new SessionActionRow("download", t("s.se.export") + " \u25BE", false, actions);
    // The menu around it takes the keyboard; without this the export could be two stops in the tab
    // order.
    exportLook->setFocusPolicy(Qt::NoFocus);
    auto* exportMenu = uiAnchor(new AMenu(
                                    [this, page = QPointer(this)] {
                                        const Localizer& t = kit_.t();
                                        std::vector<AMenuEntry> entries(2);
                                        // Entry 0 exports the translation alone, entry 1 with the
                                        // originals. The flag both is copied into each action, as
                                        // i is gone when the action runs.
                                        for (int i = 0; i < 2; ++i) {
                                            entries[i].id = i;
                                            entries[i].title = t(i == 0 ? "s.se.exportTranslation" : "s.se.exportBoth");
                                            entries[i].action = [page, both = i == 1] {
                                                if (page) page->actions_.exportShown(both);
                                            };
                                        }
                                        return entries;
                                    },
                                    exportLook, std::nullopt, actions),
                                "session.export");
    rows->addWidget(exportMenu);

    auto* remove = uiAnchor(new SessionActionRow("trash", t("s.se.delete"), true, actions), "session.delete");
    connect(remove, &QAbstractButton::clicked, this, &SessionPanel::askDelete);
    rows->addWidget(remove);
    return actions;
}

QAbstractButton* SessionPanel::buildContinue(QWidget* parent) {
    auto* button = uiAnchor(
        new AButton(kit_.t()("s.se.continue"), {AButtonStyle::Kind::primary, AButtonStyle::Size::m, true}, parent),
        "session.continue");
    // The page redraws the panel when the service's status changes, so the button follows
    // listening as it starts and ends.
    button->setEnabled(!listening());
    connect(button, &QAbstractButton::clicked, this, [this] { actions_.continueInInterpreter(); });
    return button;
}

bool SessionPanel::listening() const {
    // No service counts as not listening, so the continue button stays usable without one.
    const InterpreterService* service = links_.interpreter();
    return service && service->status() == InterpreterService::Status::listening;
}

// --- What the panel does ---

void SessionPanel::copyShown() {
    if (!shown_.session) return;
    Clipboard& clipboard = TextSystem::system.clipboard();
    clipboard.clear();
    clipboard.write({{{"text/plain", SessionRules::text(*shown_.session, shown_.lang, false)}}});
    setCopied(true);
    std::erase_if(work_, [](const Task<void>& task) { return task.done(); });
    Clock& clock = records_.clock();
    // The end is fixed at the click, before the task starts, so a slow start doesn't lengthen the
    // mark. The clock is held by reference, which the destructor covers by waiting for the task.
    work_.push_back(
        Task<void>::spawn([&clock, end = clock.now() + copiedFor, page = QPointer(this)](std::stop_token stop) {
            // Cut short or not, the wait ends with the mark cleared.
            try {
                clock.waitUntil(end, stop);
            } catch (const CancellationError&) {
            }
            MainQueue::shared()->post([page] {
                if (page) page->setCopied(false);
            });
        }));
}

void SessionPanel::setCopied(bool copied) {
    if (copied == copied_) return;
    copied_ = copied;
    refresh();
}

void SessionPanel::askDelete() {
    // Set while a prompt is open, so a second click can't ask twice.
    if (confirmDelete_) return;
    confirmDelete_ = true;
    const Localizer& t = kit_.t();
    ConfirmPrompt::ask({t("s.se.deleteTitle"), t("s.se.deleteText"), t("sessions.delete"), t("common.cancel")},
                       [page = QPointer(this)](bool yes) {
                           if (!page) return;
                           // Reset before remove(), which closes the session and may take the
                           // panel with it; after a no it allows asking again.
                           page->confirmDelete_ = false;
                           if (yes) page->actions_.remove();
                       });
}

}  // namespace tolvex
