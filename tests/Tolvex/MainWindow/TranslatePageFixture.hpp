#pragma once

#include <QApplication>

#include <atomic>
#include <memory>

#include "Concurrency/ManualClock.hpp"
#include "MainWindow/TranslateDesk.hpp"
#include "MainWindow/TranslatePage.hpp"
#include "PageKit/TrustWatch.hpp"
#include "TextEngine/Translation/Translator.hpp"
#include "Tolvex/State/AppStateFixture.hpp"
#include "support/ScriptedModelClient.hpp"
#include "support/qt/KitFixture.hpp"

namespace tolvex::test {

// The translate page over a real app state whose translator answers from a scripted client, on a manual clock and
// main queue, with a stand-in accessibility trust.
class TranslatePageFixture : public AppStateFixture {
protected:
    TranslatePageFixture() {
        resetKit();
        state->models().translator().setClientOverride([this](const std::string&) -> ModelClient* { return &client; });
    }
    ~TranslatePageFixture() override {
        page.reset();
        watch.reset();
        desk.reset();
        resetKit();
    }

    // A page at a size, shown and laid out; a new desk unless one was made.
    TranslatePage& show(QSize size = {1000, 700}, const std::string& initialText = {}) {
        if (!desk)
            desk = std::make_unique<TranslateDesk>(state->ui(), state->settings(), state->models(), state->records(),
                                                   state->workspace(), initialText, std::string("de"), main, manual);
        if (!watch) watch = std::make_unique<TrustWatch>([this] { return trusted.load(); }, [] {}, main, manual);
        page = std::make_unique<TranslatePage>(state->ui(), state->settings(), state->models(),
                                               state->records().clock(), state->workspace(), state->links(),
                                               state->account(), *desk, *watch, nullptr);
        page->resize(size);
        page->show();
        QApplication::processEvents();
        return *page;
    }
    // Runs the main queue and the event loop until the job has ended.
    void finish() {
        ASSERT_TRUE(main->runUntil([&] {
            QApplication::processEvents();
            return !desk->session().isRunning();
        }));
        QApplication::processEvents();
    }

    ManualClock manual{std::chrono::system_clock::now()};
    std::unique_ptr<CountingState> state = make();
    ScriptedModelClient client{"Hallo, wie geht's?"};
    std::atomic<bool> trusted = true;
    std::unique_ptr<TranslateDesk> desk;
    std::unique_ptr<TrustWatch> watch;
    std::unique_ptr<TranslatePage> page;
};

}  // namespace tolvex::test
