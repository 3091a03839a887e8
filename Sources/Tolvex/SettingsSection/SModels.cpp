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
#include "State/AppState.hpp"
#include "State/CloudSignIn.hpp"
#include "State/ModelDiagnostics.hpp"
#include "State/SettingsDraft.hpp"
#include "Text/CaseMapping.hpp"

namespace tolvex {

namespace {

constexpr const char* ownCloud = "cloud:tolvex";

enum SourceRow { translateRow, assistRow, dictationAsrRow, dictationCheckRow, interpreterRow };

}  // namespace

SModels::SModels(AppState& state, SettingsDraft& draft, OpenSubpage open, QWidget* parent)
    : SPage(state.ui(), draft, std::move(open), parent),
      state_(state),
      confirmDelete_(
          // The question names the model it would delete, as the interface language writes it when asked.
          [&state](const ModelEngine& engine) {
              const auto& t = state.ui().t();
              return ConfirmTexts{
                  t("s.mo.deleteNamed",
                    {{"name", SModelLine::model(state.ui(), state.models(), state.settings(), engine).name}}),
                  t("s.mo.deleteText"), t("voice.delete"), t("common.cancel")};
          },
          [&state](const ModelEngine& engine) {
              ModelActions::remove(state.models(), state.settings(), state.links(), engine,
                                   SModelLine::model(state.ui(), state.models(), state.settings(), engine).id);
          }) {
    followModels();
    buildNow();
}

std::array<bool, 5> SModels::cloudRows(const SettingsMap& values) {
    const bool asrCloud = SettingsStore::text(values, SettingsKeys::dictationAsrProvider) == "cloud";
    return {makerCloudSelected(values), SChoices::cloud(values, SettingsKeys::assistProvider), asrCloud,
            SChoices::cloud(values, SettingsKeys::dictationProvider), InterpreterModels::isCloud(values)};
}

std::array<bool, 4> SModels::resolvedCloud(const AppState& state, const SettingsMap& values) {
    const LocalModelChoice local(state.models().localModels(), values);
    // The main provider is "default"; a feature's own setting names its provider.
    const auto road = [&](const std::string& provider, bool needsInstruct) {
        const bool usable = !needsInstruct || local.instruct();
        return resolveProvider(provider, values, local.ready(), usable, true);
    };
    const bool asrCloud = SettingsStore::text(values, SettingsKeys::dictationAsrProvider) == "cloud";
    const bool interpreter = InterpreterModelSource::inCloud(
        road(SChoices::provider(values, SettingsKeys::interpreterProvider), false),
        InterpreterModels::recognition(values) == SpeechSource::cloud, InterpreterModels::extraQuality(values));
    return {road("default", false) == "cloud",
            road(SChoices::provider(values, SettingsKeys::assistProvider), true) == "cloud",
            asrCloud || road(SChoices::provider(values, SettingsKeys::dictationProvider), true) == "cloud",
            interpreter};
}

std::string SModels::stripText(const AppState& state, const SettingsMap& values) {
    return stripTextOf(state, resolvedCloud(state, values), CloudAccess::isReady());
}

std::string SModels::stripTextOf(const AppState& state, const std::array<bool, 4>& inCloud, bool signedIn) {
    const auto& t = state.ui().t();
    const char* names[] = {"s.mo.n.translate", "s.mo.n.assist", "s.mo.n.dictation", "s.mo.n.interpreter"};
    std::vector<std::string> cloud, here;
    for (std::size_t feature = 0; feature < inCloud.size(); ++feature)
        (inCloud[feature] ? cloud : here).push_back(t(names[feature]));
    const auto locale = state.ui().localeTag();
    if (!cloud.empty() && !signedIn) return t("s.mo.signInFor", {{"cloud", ListText::joined(cloud, locale)}});
    if (here.empty()) return t("s.mo.allCloud");
    if (cloud.empty()) return t("s.mo.allHere");
    return t("s.mo.mixed", {{"cloud", ListText::joined(cloud, locale)},
                            {"here", text::withFirstUppercased(ListText::joined(here, locale), locale)}});
}

void SModels::build(QVBoxLayout* column) {
    const auto& t = state_.ui().t();
    installedShown_ = installed();
    column->addWidget(privacyStrip());
    column->addWidget(new SCap(t("s.mo.where")));
    column->addWidget(sourceRows());
    column->addWidget(new SCap(t("s.mo.here")));
    column->addWidget(modelRows());
    AppState& state = state_;
    column->addWidget(new SNote(t("s.mo.note"), t("s.mo.aboutLink"), {},
                                [&state] { state.workspace().openSettings(SettingsSection::about, std::nullopt); }));
}

QWidget* SModels::privacyStrip() const {
    AppState& state = state_;
    const auto rows = resolvedCloud(state_, draft_.values());
    const bool signInFirst = std::ranges::find(rows, true) != rows.end() && !CloudAccess::isReady();
    auto* strip =
        signInFirst
            ? new SLinkStrip(stripText(state_, draft_.values()), state_.ui().t()("welcome.signIn") + " \u203A", "",
                             [&state] { CloudSignIn::start(state.workspace(), state.links(), state.account()); })
            : new SLinkStrip(stripText(state_, draft_.values()), state_.ui().t()("s.more") + " \u203A", "",
                             [&state] { state.workspace().openSettings(SettingsSection::privacy, std::nullopt); });
    // A switch below changes the strip's text; the strip keeps the height of its longest one, so the switches stay
    // under the pointer.
    std::vector<std::string> texts;
    for (const bool signedIn : {true, false})
        for (unsigned places = 0; places < 16; ++places)
            texts.push_back(stripTextOf(
                state_, {bool(places & 1), bool(places & 2), bool(places & 4), bool(places & 8)}, signedIn));
    strip->reserveHeightOf(texts);
    return strip;
}

QWidget* SModels::sourceRows() {
    const auto& t = state_.ui().t();
    const auto cloud = cloudRows(draft_.values());
    SettingsDraft& draft = draft_;
    const auto text = [&draft](const char* key, const char* value) { draft.setText(key, value); };
    auto* group = new AGroup;
    const auto add = [&](const char* title, const std::string& desc, SourceRow source, std::function<void(bool)> set) {
        group->addRow(new SRow(t(title), desc, A::subtle, seg(cloud[source], t(title), std::move(set))));
    };
    add("ws.page.translate", "", translateRow, [text](bool inCloud) {
        text("apiProvider", inCloud ? "cloud" : "local");
        if (inCloud) text("activeCloudPreset", "tolvex");
    });
    add("ws.set.assist", followsText(SettingsKeys::assistProvider), assistRow,
        [text](bool inCloud) { text("assistProvider", inCloud ? ownCloud : "local"); });
    add("s.mo.dictationAsr", "", dictationAsrRow,
        [text](bool inCloud) { text("dictationAsrProvider", inCloud ? "cloud" : "local"); });
    add("s.mo.dictationCheck", followsText(SettingsKeys::dictationProvider), dictationCheckRow,
        [text](bool inCloud) { text("dictationProvider", inCloud ? ownCloud : "local"); });
    add("ws.page.interpreter", t("s.mo.interpDesc"), interpreterRow, [&draft](bool inCloud) {
        const bool extra = InterpreterModels::extraQuality(draft.values());
        for (const auto& [key, value] : InterpreterModels::patch(inCloud, extra)) {
            draft.set(key, value.is_null() ? std::nullopt : std::optional(value));
        }
    });
    return group;
}

std::string SModels::followsText(const SettingsKeys::TextSetting& setting) const {
    const auto& values = draft_.values();
    if (!SChoices::unset(values, setting)) return {};
    // An unset clean-up takes the assistant's choice, and an unset assistant the translation's.
    const bool viaAssist =
        setting.key == SettingsKeys::dictationProvider.key && !SChoices::unset(values, SettingsKeys::assistProvider);
    const auto& t = state_.ui().t();
    return t("s.mo.follows", {{"name", t(viaAssist ? "ws.set.assist" : "ws.page.translate")}});
}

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

QWidget* SModels::modelRows() {
    const auto& t = state_.ui().t();
    const auto& catalog = state_.models().localModels().catalog();
    struct Line {
        const char* title;
        ModelEngine engine;
        SettingsKeys::NumberSetting idle;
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
        if (SModelLine::installed(state_.models(), state_.settings(), line.engine)) {
            const auto engine = line.engine;
            control = new SModelControl(state_, draft_, {engine, t(line.title), line.idle, line.idleChoices},
                                        [this, engine] { confirmDelete_.set(engine); });
        } else {
            control = new SModelStatus(state_.ui(), state_.models(), state_.settings(), line.engine);
        }
        group->addRow(new SRow(t(line.title),
                               SModelLine::meta(state_.ui(), state_.models(), state_.settings(), line.engine, false),
                               A::subtle, control));
    }
    return group;
}

void SModels::followModels() {
    const auto installedChanged = [this] {
        if (installed() != installedShown_) scheduleBuild();
    };
    const auto& models = state_.models();
    onAnyChange(this, installedChanged, models.localStatus, models.whisperStatus, models.supertonicStatus);
    // A stored measurement changes the rows' speed and date.
    connect(&state_.models().diagnostics(), &ModelDiagnostics::versionChanged, this, &SModels::scheduleBuild);
}

std::array<bool, 3> SModels::installed() const {
    return {SModelLine::installed(state_.models(), state_.settings(), ModelEngine::translation),
            SModelLine::installed(state_.models(), state_.settings(), ModelEngine::recognition),
            SModelLine::installed(state_.models(), state_.settings(), ModelEngine::voice)};
}

}  // namespace tolvex
