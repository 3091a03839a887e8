#pragma once

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QWidget>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "Cloud/CloudAccess.hpp"
#include "Kit/DS/DSSelect.hpp"
#include "Kit/Text/KitLabel.hpp"
#include "Kit/Text/LanguageNames.hpp"
#include "Recognition/WhisperModelManager.hpp"
#include "SettingsWindow/SettingsField.hpp"
#include "SpeechOutput/SupertonicModelManager.hpp"
#include "State/AppState.hpp"
#include "State/SettingsDraft.hpp"
#include "Tolvex/InterpreterPage/PopupEntries.hpp"
#include "Tolvex/SettingsSection/RowKitFixture.hpp"

namespace tolvex::test {

// The voice model's files as a test says they are.
class VoiceFilesAsSet final : public SupertonicModelManager {
public:
    explicit VoiceFilesAsSet(const std::filesystem::path& dir)
        : SupertonicModelManager(dir, HttpConfiguration{}, {}, {}) {}
    bool isInstalled() const override { return installed; }
    bool markerInstalled() const override { return marker; }

    bool installed = false;
    bool marker = false;
};

// A state in English over a fresh folder for the tabs of the settings window, with a draft of it that waits for
// Save, a window to show a tab in, the voice model's files as the test sets them and no cloud credential unless the
// test gives one.
class TabFixture : public RowKitFixture {
public:
    TabFixture() {
        switches({{"TOLVEX_UI_LANGUAGE", "en"}});
        remake();
    }
    ~TabFixture() override {
        window.reset();
        draft.reset();
        CloudAccess::set("", std::nullopt);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // `gpu`: the build offers a GPU besides the processor.
    void remake(bool gpu = false) {
        draft.reset();
        state.reset();
        auto environment = this->environment();
        if (gpu) {
            environment.architecture = CpuArchitecture::arm64;
            environment.gpuBackend = true;
        }
        environment.supertonicModels = [this](const std::filesystem::path& folder) {
            auto made = std::make_unique<VoiceFilesAsSet>(folder);
            voice = made.get();
            return made;
        };
        if (adjust) adjust(environment);
        state = make(std::move(environment));
        draft = std::make_unique<SettingsDraft>(state->settings());
    }

    static void credential(bool held) {
        CloudAccess::set(AppState::serviceURL(), held ? std::optional<std::string>("pass") : std::nullopt);
    }

    // The recogniser's files on disk (the voice-activity model is what the cloud needs), and its status.
    void whisper(bool model, bool vad, bool downloading = false) {
        const auto& models = state->models().whisperModels();
        std::filesystem::create_directories(models.dir());
        std::filesystem::remove(models.modelPath());
        std::filesystem::remove(models.vadPath());
        if (model) std::ofstream(models.modelPath()) << "model";
        if (vad)
            std::ofstream(models.vadPath())
                << std::string(std::size_t(std::max<std::int64_t>(models.vad().size, 1)), 'v');
        WhisperModelStatus status;
        status.installed = model && vad;
        status.downloading = downloading;
        state->models().whisperStatus.set(status);
    }

    std::string text(std::string_view key, const TextParams& params = {}) const { return state->ui().t()(key, params); }
    // The title under which the language pickers offer a language.
    std::string languageTitle(const std::string& code) const {
        for (const auto& option : languageOptions(state->ui(), std::nullopt, {}))
            if (option.value == code) return option.title;
        ADD_FAILURE() << "no language " << code;
        return {};
    }

    std::unique_ptr<SettingsDraft> draft;
    VoiceFilesAsSet* voice = nullptr;
    std::function<void(AppEnvironment&)> adjust;  // changes the environment of the next state
};

// The child of `root` named `anchor`; fails the test when there is none.
template <class Widget = QWidget>
Widget* anchored(QWidget& root, const char* anchor) {
    auto* found = root.findChild<Widget*>(anchor);
    EXPECT_NE(found, nullptr) << anchor;
    return found;
}

// Whether the child named `anchor` shows once `root` is shown.
inline bool visibleIn(QWidget& root, const char* anchor) {
    auto* found = anchored(root, anchor);
    return found && found->isVisibleTo(&root);
}

// The select of the field labelled `label`; fails the test when there is none.
inline DSSelectBase* selectOf(QWidget& root, const std::string& label) {
    for (auto* field : root.findChildren<SettingsField*>()) {
        auto* title = field->findChild<KitLabel*>("field:label", Qt::FindDirectChildrenOnly);
        if (title && title->text() == label) return field->findChild<DSSelectBase*>();
    }
    ADD_FAILURE() << "no select labelled " << label;
    return nullptr;
}

// Whether a block is usable: enabled at full opacity (not: disabled and faded).
inline bool usable(QWidget& root, const char* anchor) {
    auto* found = anchored(root, anchor);
    if (!found) return false;
    auto* fade = qobject_cast<QGraphicsOpacityEffect*>(found->graphicsEffect());
    const bool faded = fade && fade->opacity() < 1;
    EXPECT_EQ(found->isEnabled(), !faded) << anchor << ": enabled and faded together";
    return found->isEnabled();
}

}  // namespace tolvex::test
