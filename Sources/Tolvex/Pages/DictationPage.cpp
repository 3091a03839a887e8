#include "Pages/DictationPage.hpp"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QTextEdit>
#include <QUrl>
#include <QUuid>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "Desktop/Hotkey.hpp"
#include "Dictation/DictationService.hpp"
#include "Kit/A/AButton.hpp"
#include "Kit/A/AContainers.hpp"
#include "Kit/A/AIcon.hpp"
#include "Kit/A/AIconButton.hpp"
#include "Kit/Base/FocusRing.hpp"
#include "Kit/Base/UIAnchor.hpp"
#include "Kit/Style/A.hpp"
#include "Kit/Style/Fonts.hpp"
#include "Kit/Style/Look.hpp"
#include "Kit/Style/Shapes.hpp"
#include "Kit/Text/KeysText.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "OtherApps/TextSystem.hpp"
#include "PageKit/AccessBanners.hpp"
#include "PageKit/DictationWatch.hpp"
#include "PageKit/PageHeader.hpp"
#include "PageKit/RightPanel.hpp"
#include "Pages/DictationPanel.hpp"
#include "Pages/DictationRecent.hpp"
#include "State/AccountState.hpp"
#include "State/InterfaceState.hpp"
#include "State/ModelsState.hpp"
#include "State/RecordsState.hpp"
#include "State/ServiceLinks.hpp"
#include "State/SettingsState.hpp"
#include "State/WorkspaceRoute.hpp"

namespace tolvex {

namespace {

using Phase = DictationService::Phase;

// The microphone button: a 64-point circle (danger while recording, else fg) with its icon, in a faint halo 8
// beyond it.
class DictateButton : public QAbstractButton {
public:
    explicit DictateButton(QWidget* parent) : QAbstractButton(parent) {
        uiAnchor(this, "ws.dictateDraft");
        kit::followTheme(this);
        kit::takeKeyboardFocus(this);
        setFixedSize(80, 80);
    }

    void setRecording(bool recording) {
        recording_ = recording;
        update();
    }
    bool recording() const { return recording_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (!isEnabled()) painter.setOpacity(0.4);
        QColor halo = kit::resolve(A::fg, this);
        halo.setAlphaF(halo.alphaF() * 0.08);
        painter.setPen(Qt::NoPen);
        painter.setBrush(halo);
        painter.drawEllipse(QRectF(rect()));
        const QRectF circle(8, 8, 64, 64);
        painter.setBrush(kit::resolve(recording_ ? A::danger : A::fg, this));
        painter.drawEllipse(circle);
        AIcon::paint(painter, QRectF(26, 26, 28, 28), recording_ ? "stop" : "mic", 1.8,
                     recording_ ? QColor(Qt::white) : kit::resolve(A::bg, this));
        kit::paintFocusRing(painter, this, circle, 32);
    }
    bool hitButton(const QPoint& position) const override {
        return QLineF(QPointF(position), QPointF(40, 40)).length() <= 32;
    }

private:
    bool recording_ = false;
};

// The hero's ground: a rounded card in a violet to green wash.
class HeroCard : public QWidget {
public:
    explicit HeroCard(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF shape(rect());
        QLinearGradient wash(shape.left(), shape.top() + 0.3 * shape.height(), shape.right(),
                             shape.top() + 0.7 * shape.height());
        wash.setColorAt(0, QColor(83, 74, 183, 82));
        wash.setColorAt(1, QColor(29, 158, 117, 56));
        QPainterPath path;
        path.addRoundedRect(shape, 18, 18);
        painter.fillPath(path, wash);
    }
};

// The draft's ground: surface with a soft2 line along its inside edge.
class DraftCard : public QWidget {
public:
    explicit DraftCard(QWidget* parent) : QWidget(parent) { kit::followTheme(this); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        kit::fillRounded(painter, QRectF(rect()), 18, kit::resolve(A::surface, this));
        kit::strokeRounded(painter, QRectF(rect()), 18, kit::resolve(A::soft2, this), 1);
    }
};

KitLabel* dictationText(const std::string& text, double points, DynColor colour, QWidget* parent,
                        kit::FontWeight weight = kit::FontWeight::regular) {
    auto* label = new KitLabel(text, parent);
    label->setFont(kit::font(points, weight));
    label->setColour(colour);
    return label;
}

// What keeps dictation from starting, in words, with the settings section where the user sets it right.
std::string missingText(const Localizer& t, DictationService::Missing missing) {
    switch (missing) {
        case DictationService::Missing::switchedOff:
            return t("ws.dictationOff", {{"section", t("ws.set.dictation")}});
        case DictationService::Missing::speechModel:
            return t("ws.dictationNeedsSpeechModel", {{"section", t("ws.set.models")}});
        case DictationService::Missing::voiceActivityModel:
            break;
    }
    return t("ws.dictationNeedsVoiceModel", {{"section", t("ws.set.models")}});
}

bool recordingNow(const ServiceLinks& links) {
    return links.dictation() && links.dictation()->phase() == Phase::recording;
}

}  // namespace

std::vector<std::string> DictationPage::hotkey(const KitContext& kit, const SettingsState& settings) {
    return Hotkey::keycaps(settings.store().text(SettingsKeys::dictationHotkey), kit.t());
}

bool DictationPage::cloud(const SettingsState& settings, const ModelsState& models) {
    if (models.speechSource(SettingsKeys::dictationAsrProvider) == SpeechSource::cloud) return true;
    return settings.store().text(SettingsKeys::dictationMode) == "proofread" &&
           models.translator().dictationProvider() != "local";
}

std::string DictationPage::appended(const std::string& draft, const std::string& text) {
    if (draft.empty()) return text;
    const char last = draft.back();
    return draft + (last == ' ' || last == '\n' ? "" : " ") + text;
}

std::optional<std::string> DictationPage::siteLink(const std::string& site) {
    const QUrl url(QString::fromStdString(site + "/#task-dictation"), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty()) return std::nullopt;
    return url.toString().toStdString();
}

void DictationPage::translate(const SettingsState& settings, const RecordsState& records, WorkspaceRoute& workspace,
                              const std::string& text) {
    HistoryEntry entry{QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString(),
                       HistoryEntry::Kind::translation,
                       records.clock().date(),
                       text,
                       "",
                       std::nullopt,
                       settings.store().text(SettingsKeys::targetLanguage),
                       std::nullopt};
    workspace.setOpenEntry(std::move(entry));
    workspace.go(WorkspacePage::translate);
}

DictationPage::DictationPage(InterfaceState& ui, SettingsState& settings, ModelsState& models, RecordsState& records,
                             WorkspaceRoute& workspace, ServiceLinks& links, AccountState& account,
                             DictationWatch* watch, TrustWatch& trust, QWidget* parent)
    : QWidget(parent),
      ui_(ui),
      settings_(settings),
      models_(models),
      records_(records),
      workspace_(workspace),
      links_(links),
      account_(account) {
    kit::followTheme(this);
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    rebuildHeader();
    banners_ = new AccessBanners(ui, settings, models, records.clock(), workspace, links, account, trust, this);
    column_->addWidget(banners_);
    // Under the header while a deletion could not reach the history file.
    notChanged_ = new QWidget(this);
    auto* notice = new QVBoxLayout(notChanged_);
    notice->setContentsMargins(24, 4, 24, 4);
    auto* noticeText = dictationText(ui_.t()("ws.historyNotChanged"), 13, A::dangerText, notChanged_);
    noticeText->setWrapping(true);
    notice->addWidget(noticeText);
    notChanged_->hide();
    column_->addWidget(notChanged_);

    auto* body = new QWidget(this);
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* main = new QWidget(body);
    main->setMaximumWidth(columnWidth + 48);
    auto* mainColumn = new QVBoxLayout(main);
    mainColumn->setContentsMargins(24, 4, 24, 24);
    mainColumn->setSpacing(16);
    mainColumn->addWidget(hero());
    mainColumn->addWidget(draftCard());
    recent_ =
        new DictationRecent(ui_, settings_, records_, workspace_,
                            {[this](const std::string& text) { copy(text); },
                             [this](const std::string& text) { translate(settings_, records_, workspace_, text); },
                             [this](bool changed) { notChanged_->setVisible(!changed); }},
                            main);
    mainColumn->addWidget(recent_, 1);
    row->addStretch(0);
    row->addWidget(main, 1);
    row->addStretch(0);
    panel_ = new DictationPanel(ui_, settings_, workspace_, this);
    row->addLayout(panel_->slot());
    column_->addWidget(body, 1);

    records_.dictated.onChange(this, &DictationPage::dictated);
    links_.dictation.onChange(this, &DictationPage::refreshHero);
    if (watch) connect(watch, &DictationWatch::changed, this, &DictationPage::refreshHero);
    records_.historyVersion.onChange(recent_, &DictationRecent::refresh);
    models_.whisperStatus.onChange(this, &DictationPage::refreshHero);
    settings_.version.onChange(this, [this] {
        refreshHero();
        rebuildHeader();
        recent_->refresh();
        panel_->refresh(true);
    });
    ui_.texts.onChange(recent_, &DictationRecent::refresh);
    connect(&workspace_, &WorkspaceRoute::changed, this, [this] { panel_->refresh(); });
    refreshHero();
    recent_->refresh();
    panel_->refresh();
}

void DictationPage::rebuildHeader() {
    auto* header = new PageHeader(ui_, workspace_, links_, account_,
                                  {.title = ui_.t()("ws.page.dictation"),
                                   .cloud = cloud(settings_, models_),
                                   .panelPage = WorkspacePage::dictation},
                                  this);
    if (header_) {
        column_->replaceWidget(header_, header);
        header_->hide();
        header_->deleteLater();
    } else {
        column_->insertWidget(0, header);
    }
    header_ = header;
    header_->show();
}

QWidget* DictationPage::hero() {
    auto* card = new HeroCard(this);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(12, 10, 20, 10);
    row->setSpacing(18);
    auto* button = new DictateButton(card);
    heroButton_ = button;
    connect(button, &QAbstractButton::clicked, this, [this] {
        if (DictationService* dictation = links_.dictation()) dictation->toggle(true);
    });
    row->addWidget(button);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(6);
    lines->addWidget(dictationText(ui_.t()("ws.speakAnywhere"), 16, A::fg, card, kit::FontWeight::semibold));
    lines->addWidget(new KeysText(
        ui_.t()("ws.heroText"), hotkey(ui_, settings_), 13, A::muted, ui_.t()("ws.howItLooks"),
        [this] {
            if (const auto link = siteLink(ui_.site())) ui_.openURL(*link);
        },
        card));
    heroMissing_ = dictationText({}, 12, A::dangerText, card);
    heroMissing_->setWrapping(true);
    lines->addWidget(heroMissing_);
    row->addLayout(lines, 1);
    return card;
}

void DictationPage::refreshHero() {
    DictationService* dictation = links_.dictation();
    auto* button = static_cast<DictateButton*>(heroButton_);
    const bool recording = recordingNow(links_);
    button->setRecording(recording);
    button->setEnabled(dictation && dictation->phase() != Phase::transcribing);
    button->setAccessibleName(QString::fromStdString(ui_.t()(recording ? "voice.stop" : "ws.dictateDraft")));
    const auto missing = dictation ? dictation->missing() : std::nullopt;
    const std::string why = missing ? missingText(ui_.t(), *missing) : std::string();
    heroMissing_->setText(why);
    heroMissing_->setVisible(missing.has_value());
    button->setAccessibleDescription(QString::fromStdString(why));
    button->setToolTip(QString::fromStdString(why));
}

QWidget* DictationPage::draftCard() {
    auto* card = new QWidget(this);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* top = new QHBoxLayout;
    top->addWidget(new ACap(ui_.t()("ws.draft"), card));
    top->addStretch(1);
    draftButtons_ = new QWidget(card);
    auto* buttons = new QHBoxLayout(draftButtons_);
    buttons->setContentsMargins(0, 0, 0, 0);
    auto* copyButton =
        new AButton(ui_.t()("common.copy"), {AButtonStyle::Kind::secondary, AButtonStyle::Size::s}, draftButtons_);
    connect(copyButton, &QAbstractButton::clicked, this, [this] { copy(draft_); });
    buttons->addWidget(copyButton);
    auto* translateButton =
        new AButton(ui_.t()("ws.translateIt"), {AButtonStyle::Kind::secondary, AButtonStyle::Size::s}, draftButtons_);
    connect(translateButton, &QAbstractButton::clicked, this,
            [this] { translate(settings_, records_, workspace_, draft_); });
    buttons->addWidget(translateButton);
    auto* clear = uiAnchor(new AIconButton("close", 14, {.size = 26, .ghost = true, .on = false}, draftButtons_),
                           "ws.clearDraft");
    clear->setAccessibleName(QString::fromStdString(ui_.t()("ws.clearField")));
    connect(clear, &QAbstractButton::clicked, this, [this] { editor_->clear(); });
    buttons->addWidget(clear);
    top->addWidget(draftButtons_);
    column->addLayout(top);

    auto* box = new DraftCard(card);
    box->setMinimumHeight(64);
    auto* inside = new QGridLayout(box);
    inside->setContentsMargins(16, 12, 16, 12);
    editor_ = new QTextEdit(box);
    editor_->setAcceptRichText(false);
    editor_->setFrameShape(QFrame::NoFrame);
    editor_->setFont(kit::font(14));
    editor_->setAccessibleName(QString::fromStdString(ui_.t()("ws.draft")));
    editor_->setStyleSheet("QTextEdit { background: transparent; }");
    editor_->viewport()->setAutoFillBackground(false);
    editor_->document()->setDocumentMargin(0);
    editor_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    kit::followTokenPalette(editor_);
    inside->addWidget(editor_, 0, 0);
    // Over the editor, letting clicks through to it.
    placeholder_ = dictationText(ui_.t()("ws.draftHint"), 14, A::subtle, box);
    placeholder_->setAttribute(Qt::WA_TransparentForMouseEvents);
    inside->addWidget(placeholder_, 0, 0, Qt::AlignTop | Qt::AlignLeading);
    connect(editor_, &QTextEdit::textChanged, this, [this] {
        draft_ = editor_->toPlainText().toStdString();
        refreshDraftButtons();
        fitEditor();
    });
    column->addWidget(box);
    refreshDraftButtons();
    fitEditor();
    return card;
}

void DictationPage::refreshDraftButtons() {
    draftButtons_->setVisible(!draft_.empty());
    placeholder_->setVisible(draft_.empty());
}

void DictationPage::fitEditor() {
    if (draft_.empty()) {
        editor_->setFixedHeight(editorMinimum);
        return;
    }
    editor_->document()->setTextWidth(editor_->viewport()->width());
    const int wanted = int(std::ceil(editor_->document()->size().height()));
    editor_->setFixedHeight(std::clamp(wanted, editorMinimum, editorMaximum));
}

void DictationPage::dictated() {
    const WorkspaceRoute& route = workspace_;
    if (route.page() == WorkspacePage::dictation && !route.settings()) {
        editor_->setPlainText(QString::fromStdString(appended(draft_, records_.dictated().text)));
        editor_->moveCursor(QTextCursor::End);
    }
    recent_->dictated();
}

bool DictationPage::showsNotChanged() const { return notChanged_->isVisibleTo(this); }

void DictationPage::copy(const std::string& text) {
    Clipboard& clipboard = TextSystem::system.clipboard();
    clipboard.clear();
    clipboard.write({{{"text/plain", text}}});
}

}  // namespace tolvex
