// How fast the inline assistant answers fieldwatch: from one context line, handed to the service's dispatch, to its
// ghost on screen, with the model answering at once. Two ways: a common typo, which the built-in table corrects with
// no model call, and a completion asked of a stand-in model client that answers at once. The app state lives on
// temporary files, automatic grammar checks are off (they wait for a pause anyway) and the windows are offscreen. Goal:
// a median under 16 ms, one frame at 60 Hz.
//
//   bench_inline_assist [rounds]
#include <QApplication>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "BenchAppState.hpp"
#include "BenchSupport.hpp"
#include "Cloud/CloudAccess.hpp"
#include "Concurrency/MainQueue.hpp"
#include "InlineAssist/InlineAssistService.hpp"
#include "State/AppState.hpp"
#include "State/QtMainQueue.hpp"
#include "Text/Utf16.hpp"
#include "TextEngine/Translation/Translator.hpp"
#include "support/ScriptedModelClient.hpp"
#include "support/TestPaths.hpp"

namespace {

using namespace tolvex;
using namespace std::chrono_literals;

constexpr double goalMs = 16;

// A context line of another application's field holding `text`, the caret at its end.
std::string contextLine(const std::string& text) {
    return nlohmann::json{{"type", "context"}, {"text", text},          {"cursor", text::utf16Length(text)},
                          {"selLength", 0},    {"caretX", 300},         {"caretY", 200},
                          {"caretH", 18},      {"caretSource", "char"}, {"pid", getpid() + 1}}
        .dump();
}

// Milliseconds from the context line of `text` to the ghost on screen, after a keystroke line has cleared the last
// one (and made the context one that follows typing).
double toGhost(InlineAssistService& service, const std::string& text) {
    service.handle(nlohmann::json::parse(R"({"type":"keystroke"})"));
    const std::string line = contextLine(text);
    return bench::milliseconds([&] {
        service.handle(nlohmann::json::parse(line));
        const auto limit = std::chrono::steady_clock::now() + 5s;
        while (!service.surface.ghostVisible()) {
            if (std::chrono::steady_clock::now() > limit) throw std::runtime_error("no ghost for \"" + text + "\"");
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        }
    });
}

void report(const char* way, const std::vector<double>& times) {
    const double middle = bench::median(times);
    std::printf("%s: median %.2f ms over %zu rounds: %s the %.0f ms goal.\n", way, middle, times.size(),
                middle < goalMs ? "within" : "over", goalMs);
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    MainQueue::install(std::make_shared<QtMainQueue>());
    try {
        test::TempDir dir;
        AppState state(bench::appEnvironment(dir.path()));
        state.settings().store().save({{"enableNextWordPrediction", true}, {"enableGrammarFix", false}});
        // A cloud credential makes the cloud the assistant's provider; its client is the stand-in.
        CloudAccess::set("http://127.0.0.1:1", "bench");
        test::ScriptedModelClient model("park");
        state.models().translator().setClientOverride([&](const std::string&) -> ModelClient* { return &model; });
        InlineAssistService service(state.ui(), state.settings(), state.models());
        service.sendCommand = [](const std::string&) {};

        std::vector<double> typo, completion;
        for (int round = 0; round < rounds; ++round) {
            typo.push_back(toGhost(service, "Round " + std::to_string(round) + " and I recieve"));
            // A new text each round, so that no answer comes from the engine's cache.
            completion.push_back(toGhost(service, "Round " + std::to_string(round) + " we walk to the "));
        }
        report("Common typo", typo);
        report("Model completion", completion);
        std::printf("The model was asked %zu times.\n", model.calls().size());
        CloudAccess::set("", std::nullopt);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
