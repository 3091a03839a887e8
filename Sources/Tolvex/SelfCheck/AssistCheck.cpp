/*
 * Runs the writing helper through a scripted scene in the app's own editor: a proofreading with
 * its card and fix, then a completion with its ghost text. run() prepares the window and finds the
 * editor, and proofread(), afterFix() and complete() follow one another through callbacks,
 * printing what happened and saving pictures of the overlays. The steps share one Check, kept
 * alive by the pending callbacks. An overlay that does not appear is reported and its step passed
 * over, while losing the front ends the app early.
 */
#include "SelfCheck/AssistCheck.hpp"

#include <QPlainTextEdit>
#include <QTextEdit>

#include <filesystem>
#include <memory>

#include "OtherApps/TextSystem.hpp"
#include "SelfCheck/DebugSystem.hpp"
#include "SelfCheck/TypingSettled.hpp"
#include "SelfCheck/WindowCapture.hpp"

namespace tolvex::AssistCheck {

namespace {

// Holds mistakes such as "незнаю" for "не знаю", so that a proofreading has something to correct.
const std::string proofreadText = "я незнаю что ты хочеш сказать мне вчера";
// Breaks off inside its last word, which leaves the completion something to add.
const std::string completionText = "Сегодня мы поговорим о том, как учиться в мире, где слишком много информ";
constexpr double overlayLimit = 40;
constexpr double overlayPoll = 0.2;
// Polls of an unchanged editor after which typing into it has ended: a second.
constexpr int settledPolls = 5;

// What the check's steps share.
struct Check {
    std::string folder;
    DebugSystem system;
    DemoSceneCalls assist;
    // A reference, so the clock given to run() has to outlive the whole chain of callbacks, which
    // goes on after run() has returned.
    Clock& clock;
    QWidget* window = nullptr;
    QWidget* editor = nullptr;

    // Relies on the editor being one of the two types findTextView() returns, since the second
    // cast is used without a test.
    std::string text() const {
        if (auto* plain = qobject_cast<QPlainTextEdit*>(editor)) return plain->toPlainText().toStdString();
        return qobject_cast<QTextEdit*>(editor)->toPlainText().toStdString();
    }
    QTextCursor cursor() const {
        if (auto* plain = qobject_cast<QPlainTextEdit*>(editor)) return plain->textCursor();
        return qobject_cast<QTextEdit*>(editor)->textCursor();
    }
    // Puts `text` in place of the whole content.
    void replaceAll(const std::string& text) const {
        // Inserting over a full selection replaces the content as an edit and leaves the caret
        // behind the new text, where setPlainText() would put it at the start.
        if (auto* plain = qobject_cast<QPlainTextEdit*>(editor)) {
            plain->selectAll();
            plain->insertPlainText(QString::fromStdString(text));
        } else if (auto* rich = qobject_cast<QTextEdit*>(editor)) {
            rich->selectAll();
            rich->insertPlainText(QString::fromStdString(text));
        }
    }
    long long msSince(Clock::Instant start) const {
        return std::chrono::duration_cast<std::chrono::milliseconds>(clock.now() - start).count();
    }
    // False, having ended the app, when the window or its editor lost the front.
    bool stillInFront() const {
        if (system.inFront(window, editor)) return true;
        system.print("[assist] stopped: the app is not in front");
        system.terminate();
        return false;
    }
};

using Shared = std::shared_ptr<Check>;

// Calls `then` once, with true when the condition holds or false when time is up. The deadline is
// tested first, so a condition that comes true only at or after it still counts as failed.
void waitFor(Shared check, std::function<bool()> shown, Clock::Instant deadline, std::function<void(bool)> then) {
    if (check->clock.now() >= deadline) return then(false);
    if (shown()) return then(true);
    // The next look is scheduled instead of looped for, and the functions are moved along from
    // poll to poll. At 0.2 s a poll, the limit of 40 s allows about 200 looks.
    check->system.pause(overlayPoll, [check, shown = std::move(shown), deadline, then = std::move(then)]() mutable {
        waitFor(std::move(check), std::move(shown), deadline, std::move(then));
    });
}

void overlay(Shared check, const std::function<bool()>& shown, const char* what, std::function<void(bool)> then) {
    const auto start = check->clock.now();
    // The cast is needed because a duration in floating-point seconds does not convert to a
    // whole-number clock duration by itself.
    const auto deadline =
        start + std::chrono::duration_cast<Clock::Duration>(std::chrono::duration<double>(overlayLimit));
    waitFor(check, shown, deadline, [check, start, what, then = std::move(then)](bool shown) {
        check->system.print(std::string("[assist] ") + what + " shown: " + (shown ? "true" : "false") + " after " +
                            std::to_string(check->msSince(start)) + " ms");
        then(shown);
    });
}

// Calls `then` once the typing the helper does into the editor has ended, or when a loaded machine has taken too long
// for it.
void afterChange(const Shared& check, const std::string& before, std::function<void(bool)> then) {
    const auto deadline =
        check->clock.now() + std::chrono::duration_cast<Clock::Duration>(std::chrono::duration<double>(overlayLimit));
    // Shared because the condition keeps state between polls: copies of the function must all go
    // on with the same count.
    auto settled = std::make_shared<TypingSettled>(before, settledPolls);
    waitFor(
        check, [check, settled] { return (*settled)(check->text()); }, deadline, std::move(then));
}

void complete(Shared check) {
    check->replaceAll(completionText);
    check->system.pause(1.0, [check] {
        check->assist.requestOnDemand("complete");
        overlay(check, check->assist.ghostVisible, "ghost", [check](bool shown) {
            // The common end of this step, and so of the whole run, used both when no ghost came
            // and after its text was taken.
            const auto last = [check] {
                check->system.print("[assist] editor after Tab: " + check->text());
                check->system.terminate();
            };
            if (!shown) return last();
            WindowCapture::save(check->assist.ghost(), check->folder, "ghost.png");
            // Tested just before the helper types, as the wait for the overlay can last long
            // enough for the window to lose the front.
            if (!check->stillInFront()) return;
            // Read before accepting, because afterChange() measures the change against it.
            const std::string before = check->text();
            check->assist.acceptGhost();
            afterChange(check, before, [last](bool) { last(); });
        });
    });
}

// Also reached when no card was shown; the text printed is then the one that was put in.
void afterFix(const Shared& check) {
    check->system.print("[assist] editor after the fix: " + check->text());
    // Cursor positions count UTF-16 units, as QString does. The UTF-8 string would give a size
    // that does not match: "незнаю" is 6 positions but 12 bytes.
    const QString text = QString::fromStdString(check->text());
    check->system.print("[assist] caret after the fix: " + std::to_string(check->cursor().selectionStart()) + " of " +
                        std::to_string(text.size()));
    complete(check);
}

void proofread(Shared check) {
    check->system.print(std::string("[assist] watcher running: ") + (check->assist.assistRunning() ? "true" : "false") +
                        ", trusted: " + (TextSystem::system.isTrusted() ? "true" : "false"));
    check->replaceAll(proofreadText);
    check->system.pause(1.0, [check] {
        check->assist.requestOnDemand("proofread");
        overlay(check, check->assist.cardVisible, "card", [check](bool shown) {
            if (!shown) return afterFix(check);
            WindowCapture::save(check->assist.card(), check->folder, "card.png");
            if (!check->stillInFront()) return;
            const std::string before = check->text();
            check->assist.applyFix();
            afterChange(check, before, [check](bool) { afterFix(check); });
        });
    });
}

}  // namespace

// Searches depth first and returns the first editor that can be written to. Children that are not
// widgets turn into null in the cast and end at the first test.
QWidget* findTextView(QWidget* widget) {
    if (!widget) return nullptr;
    if (auto* plain = qobject_cast<QPlainTextEdit*>(widget); plain && !plain->isReadOnly()) return plain;
    if (auto* rich = qobject_cast<QTextEdit*>(widget); rich && !rich->isReadOnly()) return rich;
    for (QObject* child : widget->children())
        if (auto* found = findTextView(qobject_cast<QWidget*>(child))) return found;
    return nullptr;
}

void run(const std::string& folder, const DebugSystem& system, DemoSceneCalls assist,
         std::function<QWidget*()> showMain, Clock& clock) {
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    // Has to come before `assist` is moved into the Check below.
    if (!assist.assistRunning()) assist.startWatcher();
    auto check = std::make_shared<Check>(Check{folder, system, std::move(assist), clock});
    check->window = showMain();
    system.pause(1.5, [check] {
        check->editor = findTextView(check->window);
        if (!check->editor) return check->system.print("[assist] no editor");
        // Coming to the front takes the window system a moment, so the test for it waits another
        // half second after the request.
        check->system.bringForward(check->window);
        check->editor->setFocus(Qt::OtherFocusReason);
        check->system.pause(0.5, [check] {
            if (check->stillInFront()) proofread(check);
        });
    });
}

}  // namespace tolvex::AssistCheck
