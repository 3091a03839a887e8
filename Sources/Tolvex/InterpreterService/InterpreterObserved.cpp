#include "InterpreterService/InterpreterObserved.hpp"

#include <utility>

#include "Interpreter/InterpreterTurns.hpp"

namespace tolvex {

InterpreterObserved::InterpreterObserved(Clock& clock)
    : status(Status::idle), transcript(Interpreter::emptyTranscript()), clock_(clock) {}

void InterpreterObserved::setStatus(Status next) {
    if (next == Status::idle) listeningSince_.reset();
    if (next == Status::listening && !listeningSince_) listeningSince_ = clock_.date();
    status.set(next);
}

void InterpreterObserved::setNotice(std::optional<std::string> next) {
    if (lastSave_ == LastSave::failed)
        noticeAfterSave_ = std::move(next);
    else
        notice.set(std::move(next));
}

void InterpreterObserved::showNotice(std::optional<std::string> next) {
    setNotice(std::move(next));
    message.set(notice());
}

void InterpreterObserved::saveFailed(std::string why) {
    if (lastSave_ != LastSave::failed) noticeAfterSave_ = notice();
    lastSave_ = LastSave::failed;
    notice.set(std::move(why));
    message.set(notice());
}

// The notice that waited comes back, and takes the banner when the failure was shown there.
void InterpreterObserved::saveEnded(LastSave outcome) {
    if (std::exchange(lastSave_, outcome) != LastSave::failed) return;
    const bool shown = message() == notice();
    notice.set(std::exchange(noticeAfterSave_, std::nullopt));
    if (shown) message.set(notice());
}

std::optional<InterpreterObserved::OnScreen> InterpreterObserved::onScreen() const {
    if (!record()) return std::nullopt;
    const InterpreterSession& shown = *record();
    return OnScreen{shown.id, shown.title.empty() ? Sessions::autoTitle(shown.sentences) : shown.title};
}

void InterpreterObserved::advanceSession() { session.set(session() + 1); }

}  // namespace tolvex
