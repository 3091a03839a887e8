/*
 * Keeps the state of one opened session and redraws its parts from that state whenever something
 * it follows changes. Reads and translations run as tasks in work_, and each hands its result to
 * the main thread through MainQueue, where a QPointer tells whether the page still exists.
 * applyLoad() and finishTranslation() are the two places that write session_, and both end in
 * refresh(), which the side panel needs because it is handed a pointer into session_. Controls in
 * the panel, header and card call back into the page, which changes its fields and draws the parts
 * concerned again.
 */
#include "Pages/SessionPage.hpp"

#include <QHBoxLayout>
#include <QHideEvent>
#include <QPointer>
#include <QVBoxLayout>

#include <cmath>

#include "Concurrency/Errors.hpp"
#include "Concurrency/MainQueue.hpp"
#include "Files/AtomicFile.hpp"
#include "Interpreter/TranscriptLines.hpp"
#include "InterpreterService/InterpreterService.hpp"
#include "Kit/A/AContainers.hpp"
#include "Kit/A/ASeg.hpp"
#include "Kit/Style/Motion.hpp"
#include "Localization/ModelError.hpp"
#include "PageKit/RightPanel.hpp"
#include "Pages/SessionPlayerCard.hpp"
#include "Pages/SessionRules.hpp"
#include "Pages/SessionTranscript.hpp"
#include "State/AccountState.hpp"
#include "State/InterfaceState.hpp"
#include "State/RecordsState.hpp"
#include "State/ServiceLinks.hpp"
#include "State/SettingsState.hpp"
#include "State/WorkspaceRoute.hpp"
#include "Storage/InterpreterSessionStore.hpp"
#include "Text/Trim.hpp"

namespace tolvex {

namespace {

// The pieces of a stored translation, one per non-empty line.
std::vector<SessionTranscript::Row> translationRows(const std::string& text) {
    // Each row gets its text and nothing as its original, since a stored translation carries no
    // sources. A text of a, two line breaks and b gives the rows a and b: between the breaks end
    // equals start, and the piece is passed over.
    std::vector<SessionTranscript::Row> rows;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        if (end > start) rows.push_back({text.substr(start, end - start), {}});
        start = end + 1;
    }
    return rows;
}

// A lost phrase: the note that it could not be recognised, or its original words over the note that they were not
// translated.
SessionTranscript::Row lostRow(const Localizer& t, const SessionSentence& sentence, PhraseLoss loss) {
    if (loss == PhraseLoss::unrecognised) return {t("interp.phraseUnrecognised"), {}, true};
    return {sentence.source, t("interp.phraseUntranslated"), true};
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

// What one background read brings back, moved as a whole to the main thread so that session and
// recordings are replaced together.
struct SessionPage::Loaded {
    std::optional<InterpreterSession> stored;
    std::vector<SessionRecording> heard;
    std::vector<SessionRecording> voice;
};

SessionPage::SessionPage(const InterfaceState& ui, const SettingsState& settings, const ModelsState& models,
                         RecordsState& records, WorkspaceRoute& workspace, ServiceLinks& links, AccountState& account,
                         std::string id, Seams seams, QWidget* parent)
    : QWidget(parent),
      ui_(ui),
      settings_(settings),
      records_(records),
      workspace_(workspace),
      links_(links),
      id_(std::move(id)),
      seams_(std::move(seams)),
      player_(RecordingPlayer::make(seams_.player)) {
    // The player is shared and can outlive the page, so the destructor takes this callback off
    // again. card_ is null while there is nothing to play.
    player_->changed = [this] {
        if (card_) card_->follow();
    };
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    header_ = new SessionHeader(ui, settings, models, records, workspace, links, account,
                                {[this] { back(); }, [this](const std::string& title) { rename(title); }}, this);
    page->addWidget(header_);

    auto* work = new QHBoxLayout;
    work->setSpacing(0);
    auto* main = new QWidget(this);
    column_ = new QVBoxLayout(main);
    column_->setContentsMargins(24, 4, 24, 0);
    column_->setSpacing(14);
    transcript_ = new SessionTranscript(ui, main);
    column_->addWidget(transcript_, 1);
    work->addWidget(main, 1);
    // The callbacks fill the panel's actions by position. Two of them take a language and two a
    // bool, so a swapped pair would still compile.
    panel_ = new SessionPanel(
        ui, settings, models, records, links,
        {[this](int index) { chooseRecording(index); }, [this](const std::string& lang) { showLang(lang); },
         [this](const std::string& lang) { translate(lang); }, [this](bool show) { setShowOriginal(show); },
         [this](bool withOriginal) { exportShown(withOriginal); }, [this] { remove(); },
         [this] { continueInInterpreter(); }, [this] { orderTabs(); }});
    panelHolder_ =
        new RightPanel(workspace, ui.t()("ws.interpSettings"), SettingsSection::interpreter, nullptr, {panel_}, this);
    work->addWidget(panelHolder_);
    page->addLayout(work, 1);

    // Subscriptions come after the widgets are made, because a refresh uses header_, panel_ and
    // transcript_ without a null check.
    records.sessionsVersion.onChange(this, &SessionPage::load);
    settings.version.onChange(this, &SessionPage::refresh);
    account.signedIn.onChange(this, &SessionPage::refresh);  // where the interpreter works
    ui.texts.onChange(this, &SessionPage::refresh);
    connect(&workspace, &WorkspaceRoute::changed, this, &SessionPage::refreshHeader);
    links.interpreter.onChange(this, &SessionPage::followService);
    followService();
    refresh();
    load();
}

void SessionPage::followService() {
    // The old service's status is let go first, so that a replaced service no longer redraws this
    // panel. With no service now, followed_ stays empty and the panel is still redrawn, since its
    // continue button depends on the service.
    if (followed_) disconnect(followed_);
    followed_ = {};
    if (InterpreterService* service = links_.interpreter())
        followed_ = service->status.onChange(this, &SessionPage::refreshPanel);
    refreshPanel();
}

SessionPage::~SessionPage() {
    // Cleared before stop(), so that a change reported while stopping can't reach a page half torn
    // down.
    player_->changed = nullptr;
    player_->stop();
    work_.clear();  // waits for work under way, whose results then find no page
}

void SessionPage::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // A minimised window still shows the page; leaving it does not.
    if (!event->spontaneous()) player_->stop();
}

// --- View state ---

std::string SessionPage::shownLang() const {
    if (viewLang_) return *viewLang_;
    return session_ ? session_->targetLang : std::string();
}

void SessionPage::setShowOriginal(bool show) {
    if (show == showOriginal_) return;
    showOriginal_ = show;
    refreshTranscript();
    refreshPanel();
}

QWidget* SessionPage::playerCard() const { return card_; }

QWidget* SessionPage::transcriptArea() const { return transcript_; }

// --- Loading ---

void SessionPage::load() {
    // The number marks this read's place in the sequence; applyLoad() compares it with loads_ when
    // the result lands.
    const std::uint64_t number = ++loads_;
    std::optional<std::filesystem::path> heardFile, voiceFile;
    if (InterpreterService* service = links_.interpreter())
        if (SessionRecorder* recorder = service->liveSession().recorder()) {
            heardFile = recorder->heardFile();
            voiceFile = recorder->voiceFile();
        }
    // Finished tasks are dropped before a new one is added, so work_ doesn't grow with each
    // reload. Those still running stay, since destroying one would wait for it.
    std::erase_if(work_, [](const Task<void>& task) { return task.done(); });
    // The task reads no member of the page: it works on a copy of the id and a reference to the
    // store, which it uses no longer than the page lives, because the destructor waits for it.
    work_.push_back(Task<void>::spawn([page = QPointer(this), &store = records_.sessions(), id = id_, heardFile,
                                       voiceFile, infos = seams_.infos, number] {
        Loaded loaded{store.get(id), RecordingPlayer::load(store, id, heardFile, false, infos),
                      RecordingPlayer::load(store, id, voiceFile, true, infos)};
        MainQueue::shared()->post([page, number, loaded = std::move(loaded)]() mutable {
            if (page) page->applyLoad(number, std::move(loaded));
        });
    }));
}

void SessionPage::applyLoad(std::uint64_t number, Loaded loaded) {
    // Counted before the check, so dropped loads are included: with two loads started, number 1
    // raises this count but is dropped against a loads_ of 2.
    ++landed_;
    // Only the newest load applies: an older one landing last would bring back what a later write replaced.
    if (number != loads_) return;
    std::optional<InterpreterSession> live;
    if (InterpreterService* service = links_.interpreter()) live = service->liveSession().get(id_);
    // A session the service holds live is preferred to the stored copy. With neither, session_
    // ends up empty while loaded_ is true, which the transcript shows as unreadable.
    session_ = live ? std::move(live) : std::move(loaded.stored);
    loaded_ = true;
    recordings_ = std::move(loaded.heard);
    voiceRecordings_ = std::move(loaded.voice);
    // The choice survives a reload unless its recording is gone: index 2 with two recordings left
    // falls back to 0.
    if (recordingIndex_ >= int(recordings_.size())) recordingIndex_ = 0;
    WorkspaceRoute& route = workspace_;
    // The request to play is used up by the first applied load, so later reloads don't start
    // playback again. A first recording that is already playing is left alone rather than toggled.
    if (route.playOnOpen()) {
        route.setPlayOnOpen(false);
        if (!recordings_.empty() && !(player_->current() == recordings_.front().url && player_->isPlaying()))
            player_->toggle(recordings_.front());
    }
    showOriginal_ = settings_.store().flag(SettingsKeys::interpreterShowSource);
    refresh();
}

// --- Drawing ---

void SessionPage::refresh() {
    refreshHeader();
    // The card comes before the error strip, whose place in the column depends on whether there is
    // a card.
    refreshCard();
    refreshError();
    refreshTranscript();
    refreshPanel();
}

void SessionPage::refreshPanel() {
    // The panel gets a pointer into session_, so this has to run after each write of session_,
    // before the panel is used again.
    panel_->show(
        {session_ ? &*session_ : nullptr, recordings_, recordingIndex_, shownLang(), showOriginal_, translating_});
}

void SessionPage::orderTabs() {
    // Parts made again come last in the order of creation; the keyboard goes as the eye does.
    std::vector<QWidget*> order;
    // An old panel body may still be a child here, waiting for deleteLater(); it was hidden first,
    // so isVisibleTo() leaves it out. That test asks about the page and not the screen, so the
    // order is also right before the page is shown.
    for (QWidget* area : std::initializer_list<QWidget*>{header_, card_, panel_})
        if (area)
            for (QWidget* widget : area->findChildren<QWidget*>())
                if ((widget->focusPolicy() & Qt::TabFocus) && widget->isVisibleTo(this)) order.push_back(widget);
    for (std::size_t i = 1; i < order.size(); ++i) setTabOrder(order[i - 1], order[i]);
}

void SessionPage::refreshHeader() {
    header_->show(session_ ? &*session_ : nullptr);
    slidePanel(workspace_.panelShown(WorkspacePage::sessions));
}

void SessionPage::slidePanel(bool shown) {
    // A slide under way is halted where it stands. The return below applies just when no slide is
    // left, so an interrupted one goes on from its present width: stopped at 120 on the way in, it
    // runs from 120 to 0 on the way out.
    if (panelSlide_) panelSlide_->stop();
    if (shown == panelHolder_->isVisibleTo(this) && !panelSlide_) return;
    if (!isVisible()) {  // a page that opens shows the panel as it stands
        panelHolder_->setVisible(shown);
        return;
    }
    // In from the trailing edge and out to it: the panel's width runs between none and its own.
    const double from = panelHolder_->isVisibleTo(this) ? panelHolder_->width() : 0;
    const double to = shown ? RightPanel::panelWidth : 0;
    panelHolder_->setFixedWidth(int(from));
    panelHolder_->setVisible(true);
    panelSlide_ = kit::animate(this, from, to, kit::EaseOut{0.2}, [this, shown, to](double width) {
        panelHolder_->setFixedWidth(int(std::lround(width)));
        if (width != to) return;
        // On the way out the holder is hidden first and then gets its full width back, ready for
        // the case above that shows it without a slide.
        panelHolder_->setVisible(shown);
        panelHolder_->setFixedWidth(RightPanel::panelWidth);
    });
}

void SessionPage::refreshCard() {
    if (recordings_.empty()) {
        if (card_) {
            card_->hide();
            card_->deleteLater();
            card_ = nullptr;
        }
        return;
    }
    // An index past the end is held to the last recording: 5 with three recordings gives 2.
    const SessionRecording& heard = recordings_[std::size_t(std::min(recordingIndex_, int(recordings_.size()) - 1))];
    const auto voice = SessionRules::voiceTrack(heard, voiceRecordings_);
    // Without a matching voice recording the heard audio is shown, but track_ keeps the choice for
    // a recording that has one.
    const int track = voice ? track_ : 0;
    // The card is kept if it already shows the right recording and has a switch exactly when there
    // is a voice track; then it only has to follow the player.
    if (card_ && card_->shown() == (track == 1 ? *voice : heard) && bool(card_->trackSwitch()) == bool(voice)) {
        card_->follow();
        return;
    }
    // Asked before the old card is hidden, as hiding takes the focus away.
    const bool switchFocused = card_ && card_->trackSwitch() && card_->trackSwitch()->hasFocus();
    // The call can come from the card's own switch, through chooseTrack(), so the old card is
    // hidden now and deleted later, once its handler has returned.
    if (card_) {
        card_->hide();
        card_->deleteLater();
    }
    card_ = new SessionPlayerCard(
        ui_, *player_, heard, voice, track_, [this](int picked) { chooseTrack(picked); }, column_->parentWidget());
    column_->insertWidget(0, card_);
    card_->show();
    orderTabs();
    if (switchFocused && card_->trackSwitch()) card_->trackSwitch()->setFocus();
}

void SessionPage::refreshError() {
    const std::string shown = error_.value_or(std::string());
    if (strip_ && strip_->property("text").toString().toStdString() == shown && error_) return;
    if (strip_) {
        strip_->hide();
        strip_->deleteLater();
        strip_ = nullptr;
    }
    if (!error_) return;
    strip_ = new AStrip(AStrip::Kind::bad, "warn", *error_, column_->parentWidget());
    strip_->setProperty("text", QString::fromStdString(*error_));
    column_->insertWidget(card_ ? 1 : 0, strip_);
    strip_->show();
}

void SessionPage::refreshTranscript() {
    using Kind = SessionTranscript::Content::Kind;
    SessionTranscript::Content content;
    content.showOriginal = showOriginal_;
    const std::string shown = shownLang();
    // The cases are tried in order: no session, a translation under way into the shown language,
    // the target language, a stored translation. A language being translated again therefore shows
    // progress in place of its old text, while a run into another language leaves this view alone.
    if (!session_) {
        content.kind = loaded_ ? Kind::unreadable : Kind::loading;
    } else if (translating_ && translating_->lang == shown) {
        content.kind = Kind::translating;
        content.percent = translating_->percent;
    } else if (shown == session_->targetLang) {
        content.kind = Kind::rows;
        for (const auto& line : SessionRules::lines(session_->sentences)) {
            // Only the first sentence is asked and drawn, which relies on lines() giving a lost
            // phrase a line to itself.
            if (const auto lost = line.front().lost) {
                content.rows.push_back(lostRow(ui_.t(), line.front(), *lost));
                continue;
            }
            std::vector<std::string> translations, sources;
            for (const SessionSentence& sentence : line) {
                translations.push_back(sentence.translation);
                sources.push_back(sentence.source);
            }
            content.rows.push_back({Interpreter::lineText(translations, false), Interpreter::lineText(sources, false)});
        }
    } else {
        content.kind = Kind::rows;
        if (session_->translations)
            if (const auto found = session_->translations->find(shown); found != session_->translations->end())
                content.rows = translationRows(found->second.text);
    }
    transcript_->show(std::move(content));
}

// --- Header actions ---

void SessionPage::back() {
    WorkspaceRoute& route = workspace_;
    route.setOpenSessionId(std::nullopt);
    // The way back is a copy and is cleared before it is followed, so it serves once.
    if (const auto page = route.sessionBack()) {
        route.setSessionBack(std::nullopt);
        route.go(*page);
    }
}

void SessionPage::rename(const std::string& title) {
    if (text::isBlank(title)) return;
    // The service can hold the session live, so it does the renaming when there is one. Otherwise
    // the store is written here and the counter raised by hand, which leads back to load().
    if (InterpreterService* service = links_.interpreter()) {
        service->renameSession(id_, title);
        return;
    }
    records_.sessions().rename(id_, title);
    records_.sessionsVersion.set(records_.sessionsVersion() + 1);
}

void SessionPage::remove() {
    player_->stop();
    if (InterpreterService* service = links_.interpreter()) {
        service->deleteSession(id_);
    } else {
        records_.sessions().remove(id_);
        records_.sessionsVersion.set(records_.sessionsVersion() + 1);
    }
    workspace_.setOpenSessionId(std::nullopt);
}

// --- The player card's switch ---

void SessionPage::chooseTrack(int track) {
    if (track == track_ || recordings_.empty()) return;
    const SessionRecording& heard = recordings_[std::size_t(std::min(recordingIndex_, int(recordings_.size()) - 1))];
    const auto voice = SessionRules::voiceTrack(heard, voiceRecordings_);
    const double place = card_ ? card_->place() : 0;
    const bool playing = player_->isPlaying();
    track_ = track;
    // Switching at place 12 while playing seeks the other track to 12 and plays on; when paused
    // there, playing is passed as false. At the very start with nothing playing, the player isn't
    // touched.
    if (voice && (playing || place > 0)) player_->seek(track == 1 ? *voice : heard, place, playing);
    refreshCard();
}

void SessionPage::chooseRecording(int index) {
    player_->stop();
    recordingIndex_ = index;
    refreshCard();
    refreshPanel();
}

// --- What the panel asks for ---

void SessionPage::showLang(const std::string& lang) {
    viewLang_ = lang;
    refreshTranscript();
    refreshPanel();
}

void SessionPage::translate(const std::string& lang) {
    InterpreterService* service = links_.interpreter();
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
            // The failure is worded here on the main thread, so the text follows the interface
            // language in force when it arrives.
            page->finishTranslation(lang, result,
                                    failure ? std::optional(failureText(failure, page->ui_.t())) : std::nullopt);
        });
    }));
}

void SessionPage::finishTranslation(const std::string&, std::optional<InterpreterSession> result,
                                    std::optional<std::string> failure) {
    if (result) session_ = std::move(result);
    if (failure) {
        error_ = ui_.t()("sessions.translateError", {{"error", *failure}});
        errorFromExport_ = false;
    }
    // Must come before refresh(), which would otherwise draw the transcript as still translating.
    translating_.reset();
    refresh();
}

void SessionPage::exportShown(bool withOriginal) {
    if (!session_) return;
    // Taken before the dialog opens: its event loop lets loads and other changes in, and the file
    // should hold the language shown when the export was asked for. For the same reason session_
    // is tested again afterwards.
    const std::string lang = shownLang();
    const auto file = seams_.saveFile(this, SessionRules::exportName(session_->title));
    if (!file || !session_) return;
    try {
        writeFileAtomically(*file, SessionRules::text(*session_, lang, withOriginal));
    } catch (const std::exception& error) {
        // Said plainly: otherwise the user believes the file is there.
        error_ = ui_.t()("s.se.exportFailed", {{"error", error.what()}});
        errorFromExport_ = true;
        refreshError();
        return;
    }
    // Only an error left by an export is cleared; a failed translation keeps its message.
    if (errorFromExport_) {
        error_.reset();
        errorFromExport_ = false;
        refreshError();
    }
}

void SessionPage::continueInInterpreter() {
    if (InterpreterService* service = links_.interpreter()) service->continueSession(id_);
    WorkspaceRoute& route = workspace_;
    route.setOpenSessionId(std::nullopt);
    route.go(WorkspacePage::interpreter);
}

}  // namespace tolvex
