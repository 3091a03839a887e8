// The session page's side panel and what its controls do: the facts, the shown language and whole-session
// translations, copy, export, delete and continue.

#include <QAbstractButton>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include "Concurrency/Errors.hpp"
#include "Concurrency/MainQueue.hpp"
#include "Files/AtomicFile.hpp"
#include "InterpreterService/InterpreterModelSource.hpp"
#include "InterpreterService/InterpreterService.hpp"
#include "Kit/A/AButton.hpp"
#include "Kit/A/AChip.hpp"
#include "Kit/A/ADropdown.hpp"
#include "Kit/A/AIcon.hpp"
#include "Kit/A/AToggle.hpp"
#include "Kit/Base/FlowLayout.hpp"
#include "Kit/Base/FocusRing.hpp"
#include "Kit/Base/UIAnchor.hpp"
#include "Kit/Popups/AMenu.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/Shapes.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "Kit/Text/LanguageNames.hpp"
#include "LanguageModels/ProviderChoice.hpp"
#include "Localization/ModelError.hpp"
#include "OtherApps/TextSystem.hpp"
#include "PageKit/RightPanel.hpp"
#include "PageKit/SessionDates.hpp"
#include "Pages/SessionPage.hpp"
#include "State/AppState.hpp"
#include "Text/CodePoints.hpp"
#include "Text/Graphemes.hpp"

namespace tolvex {

namespace {

constexpr auto copiedFor = std::chrono::milliseconds(1500);
constexpr std::size_t longestExportName = 120;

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

    QSize sizeHint() const override { return {14 + 16 + 10 + fontMetrics().horizontalAdvance(text()) + 14, 34}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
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

// The text of a failure, in the interface language.
std::string failureText(const std::exception_ptr& failure, const Localizer& t) {
    try {
        std::rethrow_exception(failure);
    } catch (const ModelError& error) {
        return error.key() ? ModelErrors::text(*error.key(), error.params(), t) : error.text();
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return {};
    }
}

}  // namespace

// --- Pure rules ---

std::string SessionPage::exportName(std::string_view title) {
    // The title was typed or recognised: it must not reach another folder or hide the file.
    std::string safe;
    text::forEachCodePoint(title, [&](const text::CodePoint& point) {
        const char32_t c = point.value;
        if (c == U'/' || c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F))
            safe += '-';
        else
            safe.append(title.substr(point.offset, point.length));
    });
    safe.erase(0, safe.find_first_not_of('.') == std::string::npos ? safe.size() : safe.find_first_not_of('.'));
    safe = text::graphemePrefix(safe, longestExportName);
    while (!safe.empty() && (safe.back() == '.' || safe.back() == ' ')) safe.pop_back();
    return (safe.empty() ? std::string("Tolvex") : safe) + ".txt";
}

std::optional<std::filesystem::path> SessionPage::askForTextFile(QWidget* over, const std::string& name) {
    QFileDialog dialog(over);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter("*.txt");
    dialog.setDefaultSuffix("txt");
    dialog.selectFile(QString::fromStdString(name));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return std::filesystem::path(dialog.selectedFiles().front().toStdString());
}

// --- The panel ---

void SessionPage::refreshPanel() {
    // Rebuilt whole, so the keyboard's place is carried over by the anchor name of the control that had it.
    QWidget* focused = panel_->focusWidget();
    const QString focusedName = focused && panel_->isAncestorOf(focused) ? focused->objectName() : QString();
    QLayout* layout = panel_->layout();
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    if (!session_) return;
    auto* body = new QWidget(panel_);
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
    body->show();
    orderTabs();
    if (!focusedName.isEmpty())
        if (auto* again = body->findChild<QWidget*>(focusedName); again && again->isEnabled()) again->setFocus();
}

QWidget* SessionPage::buildFacts(QWidget* parent) {
    const Localizer& t = state_.ui().t();
    auto* facts = new QWidget(parent);
    auto* column = new QVBoxLayout(facts);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(makePanelCaption(t("ws.session"), facts));
    column->addWidget(
        new PanelRow(t("s.source"),
                     sourceFact(InterpreterModelSource::inCloud(state_, state_.links().interpreter()), facts), facts));
    column->addWidget(
        new PanelRow(t("s.se.phrases"), panelMutedText(std::to_string(session_->sentences.size()), facts), facts));
    if (!recordings_.empty()) {
        std::vector<DSOption<int>> options;
        for (std::size_t i = 0; i < recordings_.size(); ++i) {
            std::string title = std::to_string(i + 1);
            if (recordings_[i].start) title += " \u00B7 " + SessionDates::time(*recordings_[i].start, t);
            options.push_back(DSOption<int>::item(int(i), title));
        }
        auto* choice = new ADropdown<int>(
            {[this] { return recordingIndex_; }, [this](const int& index) { chooseRecording(index); }},
            std::move(options), std::nullopt, t("s.se.recording"), facts);
        column->addWidget(new PanelRow(t("s.se.recording"), uiAnchor(choice, "session.recording"), facts));
    }
    return facts;
}

QWidget* SessionPage::buildLanguages(QWidget* parent) {
    const Localizer& t = state_.ui().t();
    auto* languages = new QWidget(parent);
    auto* column = new QVBoxLayout(languages);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(makePanelCaption(t("s.se.translations"), languages));

    auto* flow = new QWidget(languages);
    auto* chipsLayout = new FlowLayout(6, 6, flow);
    chipsLayout->setContentsMargins(12, 0, 12, 0);
    for (const Chip& chip : chips(*session_, shownLang(), translating_)) {
        const std::string percent = std::to_string(translating_ ? translating_->percent : 0);
        const std::string label = LanguageNames::inInterface(chip.lang, state_.ui()) +
                                  (chip.done ? std::string(" \u2713") : " \u00B7 " + percent + " %");
        auto* button = uiAnchor(new AChip(CapsuleLabel{{}, label}, AButtonStyle::Size::s, chip.selected, false, flow),
                                "session.lang." + chip.lang);
        button->readAsChoice();
        connect(button, &QAbstractButton::clicked, this, [this, lang = chip.lang] { showLang(lang); });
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
                                 std::set<std::string> except{session_->targetLang};
                                 if (session_->translations)
                                     for (const auto& entry : *session_->translations) except.insert(entry.first);
                                 std::vector<AMenuEntry> entries;
                                 for (const LanguageItem& item : languageItems(state_.ui(), except)) {
                                     AMenuEntry entry;
                                     entry.id = int(entries.size());
                                     entry.title = item.name;
                                     entry.flag = item.flag;
                                     entry.action = [page, code = item.code] {
                                         if (!page) return;
                                         page->showLang(code);
                                         page->translate(code);
                                     };
                                     entries.push_back(std::move(entry));
                                 }
                                 return entries;
                             },
                             addLabel, 220, languages),
                         "session.addLanguage");
    add->setAccessibleName(QString::fromStdString(addText->text()));
    column->addWidget(add, 0, Qt::AlignLeading);

    auto* toggle =
        uiAnchor(new AToggleSwitch({[this] { return showOriginal_; }, [this](const bool& on) { setShowOriginal(on); }},
                                   languages),
                 "session.showOriginal");
    toggle->setAccessibleName(QString::fromStdString(t("ws.showOriginal")));
    column->addWidget(new PanelRow(t("ws.showOriginal"), toggle, languages));
    return languages;
}

QWidget* SessionPage::buildActions(QWidget* parent) {
    const Localizer& t = state_.ui().t();
    auto* actions = new QWidget(parent);
    auto* column = new QVBoxLayout(actions);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(makePanelCaption(t("s.se.actions"), actions));
    auto* rows = new QVBoxLayout;
    rows->setSpacing(8);
    column->addLayout(rows);

    auto* copy = uiAnchor(new SessionActionRow("copy", t(copied_ ? "common.copied" : "s.se.copyAll"), false, actions),
                          "session.copy");
    connect(copy, &QAbstractButton::clicked, this, &SessionPage::copyShown);
    rows->addWidget(copy);

    auto* again = uiAnchor(new SessionActionRow("refresh", t("s.se.again"), false, actions), "session.again");
    again->setEnabled(shownLang() != session_->targetLang && !translating_);
    connect(again, &QAbstractButton::clicked, this, [this] { translate(shownLang()); });
    rows->addWidget(again);

    auto* exportLook = new SessionActionRow("download", t("s.se.export") + " \u25BE", false, actions);
    exportLook->setFocusPolicy(Qt::NoFocus);
    auto* exportMenu = uiAnchor(new AMenu(
                                    [this, page = QPointer(this)] {
                                        const Localizer& t = state_.ui().t();
                                        std::vector<AMenuEntry> entries(2);
                                        for (int i = 0; i < 2; ++i) {
                                            entries[i].id = i;
                                            entries[i].title = t(i == 0 ? "s.se.exportTranslation" : "s.se.exportBoth");
                                            entries[i].action = [page, both = i == 1] {
                                                if (page) page->exportShown(both);
                                            };
                                        }
                                        return entries;
                                    },
                                    exportLook, std::nullopt, actions),
                                "session.export");
    rows->addWidget(exportMenu);

    auto* remove = uiAnchor(new SessionActionRow("trash", t("s.se.delete"), true, actions), "session.delete");
    connect(remove, &QAbstractButton::clicked, this, &SessionPage::askDelete);
    rows->addWidget(remove);
    return actions;
}

QAbstractButton* SessionPage::buildContinue(QWidget* parent) {
    auto* button = uiAnchor(new AButton(state_.ui().t()("s.se.continue"),
                                        {AButtonStyle::Kind::primary, AButtonStyle::Size::m, true}, parent),
                            "session.continue");
    button->setEnabled(!listening());
    connect(button, &QAbstractButton::clicked, this, &SessionPage::continueInInterpreter);
    return button;
}

bool SessionPage::listening() const {
    const InterpreterService* service = state_.links().interpreter();
    return service && service->status() == InterpreterService::Status::listening;
}

// --- What the panel does ---

void SessionPage::showLang(const std::string& lang) {
    viewLang_ = lang;
    refreshTranscript();
    refreshPanel();
}

void SessionPage::translate(const std::string& lang) {
    InterpreterService* service = state_.links().interpreter();
    if (!service || !session_) return;
    error_.reset();
    errorFromExport_ = false;
    translating_ = Translating{lang, 0};
    refresh();
    std::erase_if(work_, [](const Task<void>& task) { return task.done(); });
    work_.push_back(Task<void>::spawn([service, page = QPointer(this), id = id_, lang](std::stop_token stop) {
        const auto progress = [page, lang](double percent) {
            // Reports come from any thread, each on its own to the main thread; a late one finds another run.
            MainQueue::shared()->post([page, lang, percent] {
                if (!page || !page->translating_ || page->translating_->lang != lang) return;
                page->translating_->percent = int(percent);
                page->refreshTranscript();
                page->refreshPanel();
            });
        };
        std::optional<InterpreterSession> result;
        std::exception_ptr failure;
        try {
            result = service->translateSession(id, lang, progress, stop);
        } catch (const CancellationError&) {
            return;
        } catch (...) {
            failure = std::current_exception();
        }
        MainQueue::shared()->post([page, lang, result = std::move(result), failure] {
            if (!page) return;
            page->finishTranslation(
                lang, result, failure ? std::optional(failureText(failure, page->state_.ui().t())) : std::nullopt);
        });
    }));
}

void SessionPage::finishTranslation(const std::string&, std::optional<InterpreterSession> result,
                                    std::optional<std::string> failure) {
    if (result) session_ = std::move(result);
    if (failure) {
        error_ = state_.ui().t()("sessions.translateError", {{"error", *failure}});
        errorFromExport_ = false;
    }
    translating_.reset();
    refresh();
}

void SessionPage::copyShown() {
    if (!session_) return;
    Clipboard& clipboard = TextSystem::system.clipboard();
    clipboard.clear();
    clipboard.write({{{"text/plain", text(*session_, shownLang(), false)}}});
    setCopied(true);
    std::erase_if(work_, [](const Task<void>& task) { return task.done(); });
    Clock& clock = state_.records().clock();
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

void SessionPage::setCopied(bool copied) {
    if (copied == copied_) return;
    copied_ = copied;
    refreshPanel();
}

void SessionPage::exportShown(bool withOriginal) {
    if (!session_) return;
    const std::string lang = shownLang();
    const auto file = seams_.saveFile(this, exportName(session_->title));
    if (!file || !session_) return;
    try {
        writeFileAtomically(*file, text(*session_, lang, withOriginal));
    } catch (const std::exception& error) {
        // Said plainly: otherwise the user believes the file is there.
        error_ = state_.ui().t()("s.se.exportFailed", {{"error", error.what()}});
        errorFromExport_ = true;
        refreshError();
        return;
    }
    if (errorFromExport_) {
        error_.reset();
        errorFromExport_ = false;
        refreshError();
    }
}

void SessionPage::continueInInterpreter() {
    if (InterpreterService* service = state_.links().interpreter()) service->continueSession(id_);
    WorkspaceRoute& route = state_.workspace();
    route.setOpenSessionId(std::nullopt);
    route.go(WorkspacePage::interpreter);
}

}  // namespace tolvex
