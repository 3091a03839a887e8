#pragma once

#include <QAccessible>
#include <QApplication>
#include <QWidget>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Kit/DS/DSButton.hpp"
#include "Kit/DS/DSLabel.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "State/ModelJobs.hpp"
#include "State/SettingsDraft.hpp"
#include "Tolvex/Onboarding/WelcomeFlowFixture.hpp"
#include "support/qt/KitFixture.hpp"

namespace tolvex::test {

// The welcome flow's state over a local file server, with three local language models in its catalogue: "alpha" (the
// served one, rated "extra" for grammar, "none" for style, "high" for completion and nothing for translation, 0.85
// GB on disk and 4.7 GB of memory), "beta" (rated "basic" for grammar) and "gamma". A window draft over the state;
// the saved settings are recorded. With `gpu` the machine offers the processor and the GPU.
class ModelCardsFixture : public WelcomeFlowFixture {
protected:
    explicit ModelCardsFixture(bool gpu = false) {
        resetKit();
        switches({{"TOLVEX_UI_LANGUAGE", "en"}});
        auto root = sharedRoot();
        auto& local = root["localLlm"];
        auto alpha = local["LOCAL_LLM_MODELS"].at(0);
        alpha["quality"] = {{"grammar", "extra"}, {"style", "none"}, {"completion", "high"}};
        alpha["diskBytes"] = 850'000'000;
        alpha["ramBytes"] = 4'700'000'000;
        local["LOCAL_LLM_MODELS"] = nlohmann::json::array({alpha});
        for (const std::string id : {"beta", "gamma"}) {
            auto model = alpha;
            model["id"] = id;
            model["quality"] = {{"grammar", "basic"}};
            model["files"] = {{{"name", id + ".gguf"}, {"bytes", 16}}};
            local["LOCAL_LLM_MODELS"].push_back(model);
        }
        local["DEFAULT_LOCAL_LLM"] = modelId;
        local["RETIRED_LOCAL_LLM"] = nlohmann::json::array();
        local["LOCAL_LLM_IDLE_OPTIONS"] = {5, 30, -1};
        local["WHISPER_IDLE_OPTIONS"] = {0, 15, -1};
        auto environment = welcomeEnvironment();
        environment.shared = sharedOf(root);
        environment.architecture = CpuArchitecture::arm64;
        environment.gpuBackend = gpu;
        state = make(std::move(environment));
        makeState();
        draft = std::make_unique<SettingsDraft>(state->settings());
    }
    ~ModelCardsFixture() override {
        pump([&] { return !state->models().modelJobs().running(); });
        shown.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        resetKit();
    }

    // Shows `widget` alone at `width`, laid out.
    template <class Widget>
    Widget* show(Widget* widget, int width = 640) {
        shown.reset(widget);
        widget->resize(width, 900);
        widget->show();
        settle();
        widget->resize(width, std::max(200, widget->sizeHint().height()));
        settle();
        return widget;
    }

    // Settles, old parts deleted, and lays out again.
    void redraw() {
        settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    // The visible descendant of `root` named `name`; null when none shows.
    template <class T = QWidget>
    static T* visible(const QWidget* root, const QString& name) {
        for (auto* found : root->findChildren<T*>(name))
            if (found->isVisibleTo(root)) return found;
        return nullptr;
    }

    // The texts of the visible labels under `root`, those with a symbol included.
    static std::vector<std::string> texts(const QWidget* root) {
        std::vector<std::string> shown;
        for (auto* label : root->findChildren<KitLabel*>())
            if (label->isVisibleTo(root)) shown.push_back(label->text());
        for (auto* label : root->findChildren<DSLabel*>())
            if (label->isVisibleTo(root))
                shown.push_back(QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name).toStdString());
        return shown;
    }

    static bool showsText(const QWidget* root, const std::string& text) {
        const auto all = texts(root);
        return std::find(all.begin(), all.end(), text) != all.end();
    }

    void writeLocalModel(const std::string& file, const std::string& bytes) {
        std::filesystem::create_directories(state->models().localModels().baseDir());
        std::ofstream(state->models().localModels().baseDir() / file) << bytes;
    }

    std::unique_ptr<SettingsDraft> draft;
    std::unique_ptr<QWidget> shown;
};

}  // namespace tolvex::test
