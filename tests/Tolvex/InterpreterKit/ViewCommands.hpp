/*
 * Records each command a view sends as one line of text in `calls`, in the order sent, so that a
 * test can compare the whole list. No command does real work; only muting changes the model, and
 * two commands return a value.
 */
#pragma once

#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "InterpreterService/InterpreterCommands.hpp"
#include "InterpreterService/InterpreterObserved.hpp"

namespace tolvex::test {

// What a view sends, only written down, over a model the test sets. Muting is kept in the model, since the views
// read it back.
class ViewCommands final : public InterpreterCommands {
public:
    // Only a reference is kept, so the model must outlive this object. It can be a separate model
    // or, as in ViewService, the service that holds this object.
    explicit ViewCommands(InterpreterObserved& shown) : shown_(shown) {}

    void start(std::optional<std::string> source, std::optional<std::string> sourceLang,
               std::optional<std::string> targetLang) override {
        // An absent value is written as "-": a start with only the source "system" reads "start
        // system - -".
        calls.push_back("start " + source.value_or("-") + " " + sourceLang.value_or("-") + " " +
                        targetLang.value_or("-"));
    }
    void finishAndStop() override { calls.push_back("finishAndStop"); }
    void stop() override { calls.push_back("stop"); }
    void setInputMuted(bool muted) override {
        // The call is written down before the model changes, so whatever reacts to the change
        // already finds it in the list.
        calls.push_back(muted ? "mute" : "unmute");
        shown_.inputMuted.set(muted);
    }
    void setSource(const std::string& id) override { calls.push_back("setSource " + id); }
    void setLanguages(std::optional<std::string> source, std::optional<std::string> target) override {
        calls.push_back("setLanguages " + source.value_or("-") + " " + target.value_or("-"));
    }
    void clear() override { calls.push_back("clear"); }
    void retryModelDownload() override { calls.push_back("retryModelDownload"); }
    void renewNotice() override { calls.push_back("renewNotice"); }
    void begin() override { calls.push_back("begin"); }
    void resume(bool continueLast) override { calls.push_back(continueLast ? "resume last" : "resume"); }
    void continueSession(const std::string& id) override { calls.push_back("continueSession " + id); }
    void newSession() override { calls.push_back("newSession"); }
    void startNewSession() override { calls.push_back("startNewSession"); }
    void renameSession(const std::string& id, const std::string& title) override {
        calls.push_back("renameSession " + id + " " + title);
    }
    void deleteSession(const std::string& id) override { calls.push_back("deleteSession " + id); }
    std::string wholeTranslation() override {
        calls.push_back("wholeTranslation");
        return wholeText;
    }
    // The progress callback and the stop token are ignored: no percentage is reported, and an
    // empty session comes back at once.
    InterpreterSession translateSession(const std::string& id, const std::string& target,
                                        std::function<void(double percent)>, std::stop_token) override {
        calls.push_back("translateSession " + id + " " + target);
        return {};
    }

    // Grows until the test clears it; a test that compares the list twice must clear it in between
    // or expect the earlier calls too.
    std::vector<std::string> calls;
    std::string wholeText;  // what wholeTranslation() answers

private:
    InterpreterObserved& shown_;
};

}  // namespace tolvex::test
