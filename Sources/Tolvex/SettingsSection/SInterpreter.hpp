#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Settings/SettingsKeys.hpp"
#include "SettingsSection/SPage.hpp"

class QHBoxLayout;

namespace tolvex {

class AccountState;
class AGroup;
class InterpreterActions;
class ModelsState;
class ServiceLinks;
class SettingsState;
class SharedData;
class WorkspaceRoute;

// The interpreter's section: what it listens to and its languages, the view it shows, whether sessions and their
// speech are saved, hiding from screen sharing, its own instruction, where it runs and in which quality, and its
// voice with the voice's steps, tempo, gaps and the lowering of other sound. Every choice goes through the draft,
// which saves it at once; a dropdown shows the option nearest to what is stored and rewrites nothing until one is
// picked. The lists, the nearest-option reading and the voice sample are the interpreter controls' own.
class SInterpreter : public SPage {
    Q_OBJECT

public:
    SInterpreter(InterfaceState& ui, const SharedData& shared, SettingsState& settings, ModelsState& models,
                 WorkspaceRoute& workspace, ServiceLinks& links, AccountState& account, SettingsDraft& draft,
                 OpenSubpage open, QWidget* parent = nullptr);
    // A voice sample that still plays stops.
    ~SInterpreter() override;

    // The voice the interpreter speaks with: the stored one when a voice has its id, else the default voice.
    static std::string voice(const SettingsDraft& draft);
    // The language the interpreter translates into: "interpreterTargetLang", else "targetLanguage", else "ru".
    static std::string target(const SettingsDraft& draft);
    // The pauses that end a phrase, 300 to 1500 milliseconds by hundreds.
    static const std::vector<double>& pauseChoices();

protected:
    void build(QVBoxLayout* column) override;

private:
    // Speaks the sample sentence of the target language in the voice shown, from the cloud with the extra quality
    // and from this computer otherwise; nothing without the interpreter service.
    void previewVoice();
    QWidget* viewChoice() const;
    QWidget* listening() const;
    QWidget* languages() const;
    void addSessionRows(AGroup* group, bool cloud, bool extra);
    void addVoiceRows(AGroup* group, bool extra);
    QWidget* voiceChoice(bool extra);
    QWidget* duckChoice() const;
    QWidget* toggle(const std::string& labelKey, const SettingsKeys::Switch& setting) const;

    // Where the interpreter's translations go now, as its page header resolves it.
    bool inCloud() const;
    // Follows a forced provider of the service in place.
    void watchSource();
    // Lays the page out again when the source row no longer names where the translations go.
    void followSource();

    const SharedData& shared_;
    SettingsState& settings_;
    ModelsState& models_;
    WorkspaceRoute& workspace_;
    ServiceLinks& links_;
    AccountState& account_;
    std::unique_ptr<InterpreterActions> actions_;  // made at the first sample, for the service then in place
    bool sourceCloud_ = false;                     // what the source row shows
};

}  // namespace tolvex
