/*
 * Builds the models page from the draft and the state of the local models, and builds it again
 * when what it shows is out of date. Each build reads the values afresh and notes in
 * installedShown_ which models were installed; followModels compares later status changes with
 * that note. The switches show what the settings select (cloudRows), while the strip above them
 * tells where the work goes once providers are resolved (resolvedCloud). Switches write to the
 * draft, and a deletion goes through confirmDelete_ first.
 */
#include "SettingsSection/SModels.hpp"

#include <QVBoxLayout>

#include "Cloud/CloudAccess.hpp"
#include "Interpreter/InterpreterModels.hpp"
#include "InterpreterService/InterpreterModelSource.hpp"
#include "Kit/A/AContainers.hpp"
#include "Kit/A/ASeg.hpp"
#include "Kit/Style/A.hpp"
#include "LanguageModels/ProviderChoice.hpp"
#include "Localization/ListText.hpp"
#include "ModelFiles/LocalLlmModelManager.hpp"
#include "PageKit/LocalModelChoice.hpp"
#include "PageKit/ModelActions.hpp"
#include "PageKit/SChoices.hpp"
#include "PageKit/SModelLine.hpp"
#include "PageKit/SModelStatus.hpp"
#include "SettingsSection/SCap.hpp"
#include "SettingsSection/SLinkStrip.hpp"
#include "SettingsSection/SModelControl.hpp"
#include "SettingsSection/SNote.hpp"
#include "SettingsSection/SRow.hpp"
#include "State/CloudSignIn.hpp"
#include "State/InterfaceState.hpp"
#include "State/ModelDiagnostics.hpp"
#include "State/ModelsState.hpp"
#include "State/SettingsDraft.hpp"
#include "State/WorkspaceRoute.hpp"
#include "Text/CaseMapping.hpp"

namespace tolvex {

namespace {

// What the assistant and the dictation clean-up store for the cloud. The translation row instead
// writes plain "cloud" and names its preset under a key of its own.
constexpr const char* ownCloud = "cloud:tolvex";

// Used as indices into the array from cloudRows, so both must keep the same order:
// dictationCheckRow is 3 and reads the fourth value, the provider of the clean-up.
enum SourceRow { translateRow, assistRow, dictationAsrRow, dictationCheckRow, interpreterRow };

}  // namespace

SModels::SModels(InterfaceState& ui, SettingsState& settings, ModelsState& models, WorkspaceRoute& workspace,
                 ServiceLinks& links, AccountState& account, SettingsDraft& draft, OpenSubpage open, QWidget* parent)
    : SPage(ui, draft, std::move(open), parent),
      settings_(settings),
      models_(models),
      workspace_(workspace),
      links_(links),
      account_(account),
      confirmDelete_(
          // The question names the model it would delete, as the interface language writes it when asked.
          [&ui, &models, &settings](const ModelEngine& engine) {
              const auto& t = ui.t();
              return ConfirmTexts{
                  t("s.mo.deleteNamed", {{"name", SModelLine::model(ui, models, settings, engine).name}}),
                  t("s.mo.deleteText"), t("voice.delete"), t("common.cancel")};
          },
          [&ui, &models, &settings, &links](const ModelEngine& engine) {
              // The prompt carries only the engine, so the model's id is looked up when this
              // function runs.
              ModelActions::remove(models, settings, links, engine, SModelLine::model(ui, models, settings, engine).id);
          }) {
    followModels();
    // Called in this constructor's body, where the members that build reads are set and the
    // virtual call reaches SModels; during the base constructor neither would hold.
    buildNow();
}

// Looks at the settings alone, without asking whether a local model is ready. The results stand in
// the order of SourceRow, which indexes them.
std::array<bool, 5> SModels::cloudRows(const SettingsMap& values) {
    const bool asrCloud = SettingsStore::text(values, SettingsKeys::dictationAsrProvider) == "cloud";
    return {makerCloudSelected(values), SChoices::cloud(values, SettingsKeys::assistProvider), asrCloud,
            SChoices::cloud(values, SettingsKeys::dictationProvider), InterpreterModels::isCloud(values)};
}

// Sends the providers through resolveProvider together with the state of the local model. Five
// source rows become four features here, as dictation counts as in the cloud when either of its
// two parts is: recognition on this computer with a clean-up that resolves to "cloud" makes the
// third value true.
std::array<bool, 4> SModels::resolvedCloud(const ModelsState& models, const SettingsMap& values) {
    const LocalModelChoice local(models.localModels(), values);
    // The main provider is "default"; a feature's own setting names its provider.
    const auto road = [&](const std::string& provider, bool needsInstruct) {
        // Only the assistant and the dictation clean-up need a local model that takes
        // instructions. For translation and the interpreter the local model counts as usable
        // whatever instruct() says; whether it is ready is passed separately.
        const bool usable = !needsInstruct || local.instruct();
        return resolveProvider(provider, values, local.ready(), usable, true);
    };
    const bool asrCloud = SettingsStore::text(values, SettingsKeys::dictationAsrProvider) == "cloud";
    // The interpreter has no single switch to read: its place follows from the resolved provider,
    // the source of its speech recognition and the extra quality setting together.
    const bool interpreter = InterpreterModelSource::inCloud(
        road(SChoices::provider(values, SettingsKeys::interpreterProvider), false),
        InterpreterModels::recognition(values) == SpeechSource::cloud, InterpreterModels::extraQuality(values));
    return {road("default", false) == "cloud",
            road(SChoices::provider(values, SettingsKeys::assistProvider), true) == "cloud",
            asrCloud || road(SChoices::provider(values, SettingsKeys::dictationProvider), true) == "cloud",
            interpreter};
}

std::string SModels::stripText(const KitContext& ui, const ModelsState& models, const SettingsMap& values) {
    // The sign-in state is read here and handed on as an argument, which lets privacyStrip try the
    // sentence for both states.
    return stripTextOf(ui, resolvedCloud(models, values), CloudAccess::isReady());
}

// Sorts the features into two lists and picks the sentence from which of them are empty. With
// {true, false, false, true} and an account signed in, the mixed sentence names translation and
// interpreter for the cloud, assistant and dictation for this computer; signed out, the same input
// gives the sign-in sentence with the first two.
std::string SModels::stripTextOf(const KitContext& ui, const std::array<bool, 4>& inCloud, bool signedIn) {
    const auto& t = ui.t();
    // Must follow the order of `inCloud`, since a feature's position picks its name.
    const char* names[] = {"s.mo.n.translate", "s.mo.n.assist", "s.mo.n.dictation", "s.mo.n.interpreter"};
    std::vector<std::string> cloud, here;
    for (std::size_t feature = 0; feature < inCloud.size(); ++feature)
        (inCloud[feature] ? cloud : here).push_back(t(names[feature]));
    const auto locale = ui.localeTag();
    // Tested before the other cases, so that a missing sign-in is told even when all features are
    // in the cloud. With no feature in the cloud the account does not matter and the sentence is
    // "s.mo.allHere".
    if (!cloud.empty() && !signedIn) return t("s.mo.signInFor", {{"cloud", ListText::joined(cloud, locale)}});
    if (here.empty()) return t("s.mo.allCloud");
    if (cloud.empty()) return t("s.mo.allHere");
    return t("s.mo.mixed", {{"cloud", ListText::joined(cloud, locale)},
                            {"here", text::withFirstUppercased(ListText::joined(here, locale), locale)}});
}

void SModels::build(QVBoxLayout* column) {
    const auto& t = ui_.t();
    // Noted on every build, so followModels compares with the models this page shows and does not
    // schedule another build for a change already on it.
    installedShown_ = installed();
    column->addWidget(privacyStrip());
    column->addWidget(new SCap(t("s.mo.where")));
    column->addWidget(sourceRows());
    column->addWidget(new SCap(t("s.mo.here")));
    column->addWidget(modelRows());
    WorkspaceRoute& workspace = workspace_;
    column->addWidget(new SNote(t("s.mo.note"), t("s.mo.aboutLink"), {},
                                [&workspace] { workspace.openSettings(SettingsSection::about, std::nullopt); }));
}

QWidget* SModels::privacyStrip() const {
    WorkspaceRoute& workspace = workspace_;
    ServiceLinks& links = links_;
    AccountState& account = account_;
    const auto rows = resolvedCloud(models_, draft_.values());
    // The same condition under which stripTextOf returns the sign-in sentence. The two must change
    // together, or the link would not fit the text before it.
    const bool signInFirst = std::ranges::find(rows, true) != rows.end() && !CloudAccess::isReady();
    const std::string text = stripText(ui_, models_, draft_.values());
    auto* strip =
        signInFirst ? new SLinkStrip(text, ui_.t()("welcome.signIn") + " \u203A", "",
                                     [&workspace, &links, &account] { CloudSignIn::start(workspace, links, account); })
                    : new SLinkStrip(text, ui_.t()("s.more") + " \u203A", "",
                                     [&workspace] { workspace.openSettings(SettingsSection::privacy, std::nullopt); });
    // A switch below changes the strip's text; the strip keeps the height of its longest one, so the switches stay
    // under the pointer.
    std::vector<std::string> texts;
    // Goes through all 2 × 16 = 32 combinations of sign-in and places. Each bit of `places` stands
    // for one feature in the order of resolvedCloud: 5 has bits 1 and 4 set, so translation and
    // dictation are in the cloud.
    for (const bool signedIn : {true, false})
        for (unsigned places = 0; places < 16; ++places)
            texts.push_back(
                stripTextOf(ui_, {bool(places & 1), bool(places & 2), bool(places & 4), bool(places & 8)}, signedIn));
    strip->reserveHeightOf(texts);
    return strip;
}

// The switches start from one reading of the draft. Their setters run later, on a click, and write
// the keys of their own row only.
QWidget* SModels::sourceRows() {
    const auto& t = ui_.t();
    const auto cloud = cloudRows(draft_.values());
    SettingsDraft& draft = draft_;
    // The setters below copy this function because they outlive sourceRows; it holds nothing but
    // the reference to the draft.
    const auto text = [&draft](const char* key, const char* value) { draft.setText(key, value); };
    auto* group = new AGroup;
    // Captures the locals by reference, which is fine only because it is called within this
    // function and never stored.
    const auto add = [&](const char* title, const std::string& desc, SourceRow source, std::function<void(bool)> set) {
        group->addRow(new SRow(t(title), desc, A::subtle, seg(cloud[source], t(title), std::move(set))));
    };
    add("ws.page.translate", "", translateRow, [text](bool inCloud) {
        text("apiProvider", inCloud ? "cloud" : "local");
        // Choosing the cloud also replaces whichever preset was active. Going back to local leaves
        // the preset untouched.
        if (inCloud) text("activeCloudPreset", "tolvex");
    });
    add("ws.set.assist", followsText(SettingsKeys::assistProvider), assistRow,
        [text](bool inCloud) { text("assistProvider", inCloud ? ownCloud : "local"); });
    add("s.mo.dictationAsr", "", dictationAsrRow,
        [text](bool inCloud) { text("dictationAsrProvider", inCloud ? "cloud" : "local"); });
    add("s.mo.dictationCheck", followsText(SettingsKeys::dictationProvider), dictationCheckRow,
        [text](bool inCloud) { text("dictationProvider", inCloud ? ownCloud : "local"); });
    add("ws.page.interpreter", t("s.mo.interpDesc"), interpreterRow, [&draft](bool inCloud) {
        // Read at the click and not when the page is built, so the patch is made with the quality
        // setting of that moment.
        const bool extra = InterpreterModels::extraQuality(draft.values());
        for (const auto& [key, value] : InterpreterModels::patch(inCloud, extra)) {
            // A null in the patch means no value for that key, so it is passed on as nullopt and
            // not as a value that happens to be null.
            draft.set(key, value.is_null() ? std::nullopt : std::optional(value));
        }
    });
    return group;
}

// Follows the chain of unset providers. If the clean-up is unset and the assistant is set, the
// clean-up's row names the assistant; if both are unset, both rows name the translation, where the
// chain ends.
std::string SModels::followsText(const SettingsKeys::TextSetting& setting) const {
    const auto& values = draft_.values();
    if (!SChoices::unset(values, setting)) return {};
    // An unset clean-up takes the assistant's choice, and an unset assistant the translation's.
    const bool viaAssist =
        setting.key == SettingsKeys::dictationProvider.key && !SChoices::unset(values, SettingsKeys::assistProvider);
    const auto& t = ui_.t();
    return t("s.mo.follows", {{"name", t(viaAssist ? "ws.set.assist" : "ws.page.translate")}});
}

// The getter returns the value captured when the row was made and does not read the draft, so it
// gives a changed setting only after the page is built again. In the items, false is this computer
// and true the cloud.
QWidget* SModels::seg(bool cloud, const std::string& label, std::function<void(bool cloud)> set) const {
    std::vector<ASegItem<bool>> items{{false, std::string(ModelSourceName::local)},
                                      {true, std::string(ModelSourceName::cloud)}};
    auto* control =
        new ASeg<bool>({[cloud] { return cloud; }, [set = std::move(set)](const bool& value) { set(value); }},
                       std::move(items), "seg");
    control->setAccessibleName(QString::fromStdString(label));
    control->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return control;
}

// Gives each of the three local models a row. An installed one gets the full SModelControl, any
// other just its status.
QWidget* SModels::modelRows() {
    const auto& t = ui_.t();
    const auto& catalog = models_.localModels().catalog();
    struct Line {
        const char* title;
        ModelEngine engine;
        SettingsKeys::NumberSetting idle;
        // Refers to a list in the catalogue, which is in scope for the whole function;
        // SModelControl::Model takes its own copy.
        const std::vector<std::int64_t>& idleChoices;
    };
    const Line lines[] = {
        {"s.mo.name.translation", ModelEngine::translation, SettingsKeys::localLlmIdleMinutes, catalog.idleOptions},
        {"s.mo.name.recognition", ModelEngine::recognition, SettingsKeys::whisperIdleMinutes,
         catalog.whisperIdleOptions},
        {"s.mo.name.voice", ModelEngine::voice, SettingsKeys::supertonicIdleMinutes, catalog.idleOptions},
    };
    auto* group = new AGroup;
    for (const auto& line : lines) {
        QWidget* control = nullptr;
        // The same test as in installed(), so when its answer changes, followModels schedules the
        // build that swaps the control.
        if (SModelLine::installed(models_, settings_, line.engine)) {
            // Copied for the lambda below, which runs on a click, long after `lines` is gone.
            const auto engine = line.engine;
            control =
                new SModelControl(ui_, models_, settings_, draft_, {engine, t(line.title), line.idle, line.idleChoices},
                                  [this, engine] { confirmDelete_.set(engine); });
        } else {
            control = new SModelStatus(ui_, models_, settings_, line.engine);
        }
        group->addRow(
            new SRow(t(line.title), SModelLine::meta(ui_, models_, settings_, line.engine, false), A::subtle, control));
    }
    return group;
}

void SModels::followModels() {
    // A status change alone does not lay the page out again; one of the three flags must differ
    // from those shown. With {true, false, true} on the page, the arrival of the recognition model
    // gives {true, true, true} and schedules a build.
    const auto installedChanged = [this] {
        if (installed() != installedShown_) scheduleBuild();
    };
    const auto& models = models_;
    onAnyChange(this, installedChanged, models.localStatus, models.whisperStatus, models.supertonicStatus);
    // A stored measurement changes the rows' speed and date.
    connect(&models_.diagnostics(), &ModelDiagnostics::versionChanged, this, &SModels::scheduleBuild);
}

// The order matters only in that installedShown_ is filled from this same function, which makes
// the two arrays comparable.
std::array<bool, 3> SModels::installed() const {
    return {SModelLine::installed(models_, settings_, ModelEngine::translation),
            SModelLine::installed(models_, settings_, ModelEngine::recognition),
            SModelLine::installed(models_, settings_, ModelEngine::voice)};
}

}  // namespace tolvex
