/*
 * Plays the dictation, translation and proofreading scenes as chains of callbacks, so that the
 * main thread is free between steps. Each step passes `then` along; it gets true at the end of the
 * scene, or false as soon as a step fails or the host is found not to be in front. Loops are
 * written as functions that schedule themselves with the next index. The pending callbacks share
 * ownership of the scenes object, which keeps it alive through the pauses.
 */
#include "SelfCheck/DemoSceneSteps.hpp"

#include <QPlainTextEdit>
#include <QTextBoundaryFinder>
#include <QTextCursor>

#include <algorithm>
#include <vector>

#include "SelfCheck/DemoHost.hpp"
#include "SelfCheck/DemoRecorder.hpp"
#include "SelfCheck/DemoScenes.hpp"
#include "SelfCheck/TypingSettled.hpp"

namespace tolvex::DemoSceneSteps {

namespace {

using Scenes = std::shared_ptr<DemoScenes>;
using Then = std::function<void(bool)>;

constexpr double overlayPause = 0.06;
constexpr int overlayPolls = 667;  // 40 s of pauses
constexpr int settledPolls = 5;    // 0.3 s of an unchanged host
constexpr int selectionSteps = 24;
constexpr int selectionPauseMs = 37;
constexpr std::size_t dictatedTail = 120;
constexpr std::size_t resultHead = 160;

bool inFront(const DemoScenes& scenes) { return scenes.host.inFront(scenes.host); }

// The last or first `count` characters (code points) of a text.
std::string tail(const std::string& text, std::size_t count) {
    // Counting in code points keeps a surrogate pair whole. The last 2 of "abcdef" start at 6 - 2
    // = 4, "ef"; a count beyond the length gives the whole text.
    const std::u32string points = QString::fromStdString(text).toStdU32String();
    return QString::fromStdU32String(points.substr(points.size() - std::min(points.size(), count))).toStdString();
}

std::string head(const std::string& text, std::size_t count) {
    return QString::fromStdU32String(QString::fromStdString(text).toStdU32String().substr(0, count)).toStdString();
}

// Inserts one piece, pauses, then goes on with the next; an empty list calls `then` at once. The
// pieces are shared so that the pending callbacks don't copy the list.
void typeFrom(Scenes scenes, std::shared_ptr<std::vector<QString>> pieces, std::size_t next,
              std::function<void()> then) {
    if (next == pieces->size()) return then();
    const QString& piece = (*pieces)[next];
    scenes->insert(piece.toStdString());
    // The pause follows the piece. A space or a single punctuation mark replaces the jittered
    // value with a fixed one: "a" waits 26 ms plus the jitter, "." exactly 130. The size test
    // keeps pieces of several UTF-16 units, such as an emoji, on the ordinary pause.
    int ms = 26 + scenes->jitter();
    if (piece == " ") ms = 48;
    if (piece.size() == 1 && QStringLiteral(",.!?\n").contains(piece[0])) ms = 130;
    scenes->host.sleep(ms, [scenes, pieces, next, then = std::move(then)]() mutable {
        typeFrom(std::move(scenes), std::move(pieces), next + 1, std::move(then));
    });
}

// Asks before it sleeps, so a condition that already holds answers within the call itself. `left`
// counts the pauses, not the questions: with 2 left it asks three times.
void pollFrom(Scenes scenes, std::function<bool()> shown, int left, Then then) {
    if (shown()) return then(true);
    if (left == 0) return then(false);
    scenes->sleep(overlayPause, [scenes, shown = std::move(shown), left, then = std::move(then)]() mutable {
        pollFrom(std::move(scenes), std::move(shown), left - 1, std::move(then));
    });
}

// Calls `then` once the helper's typing into the host has ended; the scene's own pause comes first, and a loaded
// machine may need more.
void afterTyping(Scenes scenes, const std::string& before, Then then) {
    // The detector keeps state from poll to poll, so it is shared: copies of the polling function
    // then go on with the same count. `before` must be read ahead of the action that types. At the
    // poll limit `then` gets false, which both callers ignore and go on.
    auto settled = std::make_shared<TypingSettled>(before, settledPolls);
    pollFrom(
        scenes, [scenes, settled] { return (*settled)(scenes->shownText()); }, overlayPolls, std::move(then));
}

// --- Dictation ---

void dictateFrom(Scenes scenes, std::vector<std::string> paths, std::size_t i, Then then) {
    // A script without sound files ends here at once, as a success.
    if (i == paths.size()) return then(true);
    if (!inFront(*scenes)) return then(false);
    // Loaded before the step and the mark, so an unreadable file leaves no "voice" event in the
    // timeline.
    auto samples = scenes->calls.samples(paths[i]);
    if (!samples) return then(false);
    scenes->step(2);
    scenes->sleep(
        0.3, [scenes, paths = std::move(paths), i, samples = std::move(*samples), then = std::move(then)]() mutable {
            // `paths` is read here because the call below moves it into its callback.
            scenes->recorder->mark("voice", {{"file", paths[i]}});
            const auto insert = [scenes](const std::string& text) { scenes->insert(text); };
            scenes->calls.dictate(
                std::move(samples), insert, [scenes, paths = std::move(paths), i, then = std::move(then)]() mutable {
                    scenes->print("[demo] dictated " + std::to_string(i + 1) + ": " +
                                  tail(scenes->shownText(), dictatedTail));
                    scenes->step(3);
                    const bool last = i + 1 == paths.size();
                    scenes->sleep(last ? 2.6 : 1.5,
                                  [scenes, paths = std::move(paths), i, last, then = std::move(then)]() mutable {
                                      // The joining text goes between two dictations and not after
                                      // the last: three files insert it twice.
                                      if (!last) scenes->insert(scenes->text("between"));
                                      dictateFrom(std::move(scenes), std::move(paths), i + 1, std::move(then));
                                  });
                });
        });
}

// --- Translation ---

// Whether the quick panel's job ended with a result, printed; otherwise the reason is printed.
void answered(Scenes scenes, Then then) {
    // Not running is not enough: a job that hasn't begun has neither result nor error, and would
    // otherwise count as ended.
    const auto ended = [scenes] {
        const auto job = scenes->calls.translation();
        return !job.running && (!job.result.empty() || job.error);
    };
    pollFrom(scenes, ended, overlayPolls, [scenes, then = std::move(then)](bool) {
        // The outcome is judged from the job's state, not from the poll's answer. A job still
        // running at the limit has no error to show and is reported as timed out.
        const auto job = scenes->calls.translation();
        if (!job.running && !job.error && !job.result.empty()) {
            scenes->print("[demo] → " + job.target + ": " + head(job.result, resultHead));
            return then(true);
        }
        scenes->print("[demo] no translation: " + job.error.value_or("timed out"));
        then(false);
    });
}

// Runs the further target languages one after another, each left on show for 4.4 s before the
// next. The first failure ends the scene; an empty list succeeds without step 4.
void translateEach(Scenes scenes, std::vector<std::string> codes, std::size_t i, Then then) {
    if (i == codes.size()) return then(true);
    if (i == 0) scenes->step(4);
    scenes->calls.retranslate(codes[i]);
    answered(scenes, [scenes, codes = std::move(codes), i, then = std::move(then)](bool ok) mutable {
        if (!ok) return then(false);
        scenes->sleep(4.4, [scenes, codes = std::move(codes), i, then = std::move(then)]() mutable {
            translateEach(std::move(scenes), std::move(codes), i + 1, std::move(then));
        });
    });
}

// Widens the selection in 24 steps, as a hand dragging would. For 48 characters, k = 1 selects 2,
// k = 12 selects 24 and k = 24 all 48. The call with k = 25 sets the full length once more and
// goes on without a pause, after 24 pauses of 37 ms, about 0.9 s.
void selectGrowing(Scenes scenes, int from, int length, int k, std::function<void()> then) {
    QTextCursor cursor = scenes->host.editor().textCursor();
    // The first call puts both anchor and caret at the start; the second moves the caret alone and
    // so makes the selection.
    cursor.setPosition(from);
    cursor.setPosition(from + (k > selectionSteps ? length : k * length / selectionSteps), QTextCursor::KeepAnchor);
    scenes->host.editor().setTextCursor(cursor);
    if (k > selectionSteps) return then();
    scenes->host.sleep(selectionPauseMs, [scenes, from, length, k, then = std::move(then)]() mutable {
        selectGrowing(std::move(scenes), from, length, k + 1, std::move(then));
    });
}

// Translates the selection as read, else the host's own selection.
void translateSelected(Scenes scenes, std::string text, Then then) {
    scenes->print("[demo] selection through Accessibility: " +
                  std::to_string(QString::fromStdString(text).toUcs4().size()) + " characters");
    // A blank or failed reading falls back to the editor's cursor. Qt gives paragraph breaks in a
    // selected text as U+2029, hence the replacement by line feeds.
    if (QString::fromStdString(text).trimmed().isEmpty())
        text = scenes->host.editor().textCursor().selectedText().replace(QChar::ParagraphSeparator, '\n').toStdString();
    // Without a target in the script the setting's language applies.
    const std::string target = scenes->text("target");
    if (!scenes->calls.translate(text, target.empty() ? std::nullopt : std::optional(target))) return then(false);
    answered(scenes, [scenes, then = std::move(then)](bool ok) mutable {
        if (!ok) return then(false);
        scenes->step(3);
        scenes->sleep(5.0, [scenes, then = std::move(then)]() mutable {
            translateEach(scenes, scenes->texts("then"), 0, std::move(then));
        });
    });
}

void translateSelection(Scenes scenes, Then then) {
    scenes->step(2);
    scenes->sleep(0.7, [scenes, then = std::move(then)]() mutable {
        // The selection is read from whichever application is in front, so the host must be it.
        if (!inFront(*scenes)) return then(false);
        // Read off the main thread: the host is this app's own window, whose accessibility answers on it.
        auto selected = std::make_shared<std::optional<std::string>>();
        // The first function runs in the background and leaves its answer in the shared optional;
        // the second takes it up afterwards. The reader is copied out, so the background work
        // doesn't touch the scenes object.
        scenes->background([read = scenes->calls.selection, selected] { *selected = read(); },
                           [scenes, selected, then = std::move(then)]() mutable {
                               translateSelected(std::move(scenes), selected->value_or(""), std::move(then));
                           });
    });
}

// --- Proofreading ---

void complete(Scenes scenes, Then then) {
    // The completion part is optional: without "more" in the script the scene ends as a success
    // after the correction.
    const std::string more = scenes->text("more");
    if (more.empty()) return then(true);
    // Applying the correction may leave the caret elsewhere, and the new text has to follow the
    // old.
    scenes->host.editor().moveCursor(QTextCursor::End);
    type(scenes, more, [scenes, then = std::move(then)]() mutable {
        scenes->sleep(0.4, [scenes, then = std::move(then)]() mutable {
            if (!inFront(*scenes)) return then(false);
            scenes->step(4);
            scenes->sleep(0.7, [scenes, then = std::move(then)]() mutable {
                // `then` is copied, not moved, from here on, since both this way out and the
                // successful one need it.
                const auto none = [scenes, then] {
                    scenes->print("[demo] no completion");
                    then(false);
                };
                if (!scenes->calls.requestOnDemand("complete")) return none();
                waitFor(scenes, scenes->calls.ghostVisible, [scenes, none, then](bool shown) {
                    if (!shown) return none();
                    scenes->sleep(2.2, [scenes, then] {
                        // Asked again after the pause, because the user may have switched windows
                        // while the ghost text was on show.
                        if (!inFront(*scenes)) return then(false);
                        const std::string before = scenes->shownText();
                        scenes->calls.acceptGhost();
                        scenes->mark("completed");
                        scenes->sleep(3.4, [scenes, before, then] {
                            afterTyping(scenes, before, [scenes, then](bool) {
                                scenes->print("[demo] after the completion: " + scenes->shownText());
                                then(true);
                            });
                        });
                    });
                });
            });
        });
    });
}

// Asks for proofreading, waits for the card, applies its fix and, once the typing has settled,
// goes on to the completion. A refused request and a card that doesn't appear within the poll
// limit end the same way, with a message and false.
void correct(Scenes scenes, Then then) {
    const auto none = [scenes, then] {
        scenes->print("[demo] no correction card");
        then(false);
    };
    if (!scenes->calls.requestOnDemand("proofread")) return none();
    waitFor(scenes, scenes->calls.cardVisible, [scenes, none, then](bool shown) {
        if (!shown) return none();
        scenes->step(3);
        scenes->sleep(3.6, [scenes, then] {
            if (!inFront(*scenes)) return then(false);
            // Read before the fix is applied, so that the wait can tell the changed text from this
            // one.
            const std::string before = scenes->shownText();
            scenes->calls.applyFix();
            scenes->mark("applied");
            scenes->sleep(2.0, [scenes, before, then] {
                afterTyping(scenes, before, [scenes, then](bool) {
                    scenes->print("[demo] after the fix: " + scenes->shownText());
                    complete(scenes, then);
                });
            });
        });
    });
}

}  // namespace

void dictation(Scenes scenes, Then then) {
    // Read on its own line, because the call below moves `scenes` away.
    auto paths = scenes->texts("speech");
    dictateFrom(std::move(scenes), std::move(paths), 0, std::move(then));
}

void translate(Scenes scenes, Then then) {
    const QString all = scenes->host.editor().toPlainText();
    const QString wanted = QString::fromStdString(scenes->text("select"));
    // An empty search text would be found at 0, so it is ruled out first. The index counts UTF-16
    // units of the plain text, as cursor positions do. Without a match the scene goes on with the
    // selection the editor already has.
    const auto found = wanted.isEmpty() ? -1 : all.indexOf(wanted);
    if (found < 0) return translateSelection(std::move(scenes), std::move(then));
    selectGrowing(scenes, int(found), int(wanted.size()), 1, [scenes, then = std::move(then)]() mutable {
        translateSelection(std::move(scenes), std::move(then));
    });
}

void proofread(Scenes scenes, Then then) {
    // The watcher is started only when it isn't running, and gets half a second before the typing
    // begins.
    if (!scenes->calls.assistRunning()) scenes->calls.startWatcher();
    scenes->sleep(0.5, [scenes, then = std::move(then)]() mutable {
        type(scenes, scenes->text("typed"), [scenes, then = std::move(then)]() mutable {
            scenes->sleep(0.5, [scenes, then = std::move(then)]() mutable {
                if (!inFront(*scenes)) return then(false);
                scenes->step(2);
                scenes->sleep(0.9, [scenes, then = std::move(then)]() mutable { correct(scenes, std::move(then)); });
            });
        });
    });
}

void type(Scenes scenes, const std::string& text, std::function<void()> then) {
    const QString all = QString::fromStdString(text);
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, all);
    auto pieces = std::make_shared<std::vector<QString>>();
    // Cuts at grapheme boundaries, so a letter with its combining accent is typed in one stroke.
    // "ab" has boundaries at 1 and 2, then -1 ends the loop with "a" and "b"; an empty text gives
    // no pieces.
    for (qsizetype from = 0, to = graphemes.toNextBoundary(); to != -1; from = to, to = graphemes.toNextBoundary())
        pieces->push_back(all.mid(from, to - from));
    typeFrom(std::move(scenes), std::move(pieces), 0, std::move(then));
}

void waitFor(Scenes scenes, std::function<bool()> shown, Then then) {
    pollFrom(std::move(scenes), std::move(shown), overlayPolls, std::move(then));
}

}  // namespace tolvex::DemoSceneSteps
