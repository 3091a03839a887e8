#pragma once

#include <QWidget>

#include <string>
#include <string_view>

#include "App/Skin.hpp"
#include "InterpreterService/InterpreterObserved.hpp"

namespace tolvex {

class InterpreterCommands;
class DSButton;
class KitContext;
class KitText;

// The offer to continue the last session, standing in for the transcript while the service makes it: the
// session's title, how many sentences it holds and when it last changed, and two buttons that both start listening,
// in that session or in a new one.
class ResumeCard : public QWidget {
    Q_OBJECT

public:
    static constexpr double maxWidth = 380;

    ResumeCard(const KitContext& ui, InterpreterCommands& commands, const InterpreterObserved::ResumeOffer& offer,
               QWidget* parent = nullptr);

    // An ISO 8601 date (with or without fractional seconds) as day, short month, hours and minutes in the local time
    // zone, in the locale of `localeTag`; any other text unchanged.
    static std::string formatDate(std::string_view iso, std::string_view localeTag);
    // The card's corner radius in a skin.
    static double radius(Skin skin);

    const InterpreterObserved::ResumeOffer& offer() const { return offer_; }
    KitText& title() const { return *title_; }
    KitText& info() const { return *info_; }
    DSButton& continueButton() const { return *continue_; }
    DSButton& newSessionButton() const { return *newSession_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    InterpreterCommands& commands_;
    const InterpreterObserved::ResumeOffer offer_;
    KitText* title_;
    KitText* info_;
    DSButton* continue_;
    DSButton* newSession_;
};

}  // namespace tolvex
