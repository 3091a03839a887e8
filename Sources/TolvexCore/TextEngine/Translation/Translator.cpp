/*
 * Chooses between the local and the cloud client and hands whole-text work to short-lived jobs. A
 * feature's provider setting goes through resolve(), which reads the settings and the local
 * model's state anew, and the resulting id goes to client(). The jobs call back into this object
 * for the provider, client, prompts and settings. The local client, its server and the model
 * manager are created once in the constructor and shared by all requests.
 */
#include "TextEngine/Translation/Translator.hpp"

#include <ostream>

#include "App/AppPaths.hpp"
#include "Cloud/CloudAccess.hpp"
#include "LanguageModels/ProviderChoice.hpp"
#include "ModelFiles/LocalLlmModelManager.hpp"
#include "Processes/FreePort.hpp"
#include "Settings/SettingsStore.hpp"
#include "Text/FieldPrinter.hpp"
#include "TextEngine/Translation/GrammarJob.hpp"
#include "TextEngine/Translation/TranslationJob.hpp"

namespace tolvex {

namespace {

using namespace std::chrono_literals;

constexpr std::string_view localId = "local";

std::optional<std::string> textAt(const nlohmann::json& object, const char* key) {
    const auto found = object.find(key);
    // A missing key and a value that isn't a string both give none, so get() is never asked to
    // convert another type.
    if (found == object.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
}

std::unique_ptr<LocalLlmModelManager> ownManagerUnless(LocalLlmModelManager* given, const SharedData& shared) {
    // With a manager given, ownModels_ stays null and models_ refers to the caller's object.
    if (given) return nullptr;
    return std::make_unique<LocalLlmModelManager>(LocalLlmCatalog(shared), ModelPaths::models() / "llm",
                                                  HttpConfiguration{}, true);
}

}  // namespace

// Members are initialised in the order the class declares them, and several depend on earlier
// ones: prompts_ on shared_, models_ on ownModels_, local_ on prompts_, models_ and server_.
// Reordering the declarations would hand out references to objects not yet built. The lambdas
// capture this and build ModelSettings when called, so they see the settings of that moment.
Translator::Translator(SharedData shared, SettingsStore& settings, LocalLlmModelManager* models,
                       LocalLlmServer::DeviceChoice device)
    : shared_(std::move(shared)),
      settings_(settings),
      prompts_(shared_),
      // The cloud client always speaks to the Tolvex cloud preset, whatever preset the settings name.
      cloud_([this] { return ModelSettings(settings_, shared_.cloudPresets()); }, prompts_),
      ownModels_(ownManagerUnless(models, shared_)),
      models_(models ? *models : *ownModels_),
      server_(std::make_unique<LocalLlmServer>([this] { return ModelSettings(settings_).localLlmIdleMinutes; }, 60s,
                                               freePort, std::move(device))),
      local_(
          std::make_unique<LocalLlmClient>([this] { return ModelSettings(settings_); }, prompts_, models_, *server_)) {}

// Defined here because the header only forward-declares LocalLlmModelManager, and unique_ptr needs
// the complete type to delete it. Members go in reverse order, so the local client is destroyed
// before the server and the manager it was given.
Translator::~Translator() = default;

std::string Translator::resolve(const std::optional<std::string>& provider, bool needsInstruct) const {
    const bool installed = local_->isReady();
    // A feature that needs no instructions counts any local model as usable, so a model that only
    // translates can still serve the main and interpreter providers.
    const bool usable = !needsInstruct || local_->isInstruct();
    return resolveProvider(provider, settings_.all(), installed, usable, true);
}

std::string Translator::assistProvider() const { return resolve(settings_.text(SettingsKeys::assistProvider), true); }

std::string Translator::dictationProvider() const {
    const auto own = settings_.text(SettingsKeys::dictationProvider);
    // Both an empty setting and "default" follow the assistant's provider, not mainProvider(),
    // which doesn't ask for an instruct model.
    if (own.empty() || own == "default") return assistProvider();
    return resolve(own, true);
}

std::string Translator::interpreterProvider() const {
    return resolve(settings_.text(SettingsKeys::interpreterProvider), false);
}

std::string Translator::mainProvider() const { return resolve("default", false); }

ModelClient& Translator::client(const std::optional<std::string>& provider) {
    const std::string id = provider.value_or(mainProvider());
    // The override sees the id first; when it returns nullptr, the choice goes on below.
    if (clientOverride_)
        if (ModelClient* chosen = clientOverride_(id)) return *chosen;
    // Expects an id already resolved: a raw "default" matches nothing here and gets the cloud
    // client, even where resolve() would give "local".
    if (id == localId) return *local_;
    return cloud_;
}

Translator::Label Translator::providerLabel(const std::string& provider) const {
    if (provider == localId) return {std::string(ModelSourceName::local), ""};
    for (const auto& preset : shared_.cloudPresets()) {
        // A preset without a text id compares unequal and is passed over. The first match settles
        // the search: if it has no text name, the general cloud name is used.
        if (textAt(preset, "id") != CloudAccess::presetId) continue;
        if (const auto name = textAt(preset, "name")) return {*name, ""};
        break;
    }
    return {std::string(ModelSourceName::cloud), ""};
}

std::string Translator::translate(TranslationRequest request, const ProgressHandler& onProgress,
                                  const DeltaHandler& onDelta, std::stop_token stop) {
    // The job is a temporary that lives only for this call, so its reference to this translator
    // can't outlast it.
    return TranslationJob(*this).run(std::move(request), onProgress, onDelta, stop);
}

std::string Translator::fixGrammar(std::string_view text, const std::optional<TranslationStyle>& style,
                                   const ProgressHandler& onProgress, std::stop_token stop) {
    return GrammarJob(*this).run(text, style, onProgress, stop);
}

bool Translator::checkConnection(const std::optional<std::string>& provider, std::stop_token stop) {
    try {
        // client() is called inside the try block, so an exception from choosing the client also
        // counts as no connection.
        return client(provider).testConnection(std::nullopt, std::nullopt, stop).success;
    } catch (...) {
        // A client reports its failures in the result; whatever escapes still means "not reachable".
        return false;
    }
}

void Translator::shutdown() { server_->stop(); }

std::ostream& operator<<(std::ostream& out, const Translator::Label& label) {
    return FieldPrinter(out)("source", label.source)("model", label.model).done();
}

}  // namespace tolvex
