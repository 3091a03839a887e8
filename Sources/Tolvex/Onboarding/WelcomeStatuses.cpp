/*
 * Turns the models' states into what the welcome rows show, computing each answer on demand and
 * caching nothing. rowStatus brings the three engines' different sources into one shape, need
 * reduces that to ready, coming or failed, and the notes and speed statuses build on need. Which
 * engines count follows from the choice, held by reference, so a changed choice shows at the next
 * call.
 */
#include "Onboarding/WelcomeStatuses.hpp"

#include "Kit/Base/KitContext.hpp"
#include "ModelFiles/DeviceNames.hpp"
#include "ModelFiles/ModelDevicePolicy.hpp"
#include "PageKit/SModelLine.hpp"
#include "State/ModelsState.hpp"

namespace tolvex {

namespace {

WelcomeSpeedStatus::Kind speedKind(SpeedRating rating) {
    switch (rating) {
        case SpeedRating::fast:
            return WelcomeSpeedStatus::Kind::ok;
        case SpeedRating::fine:
            return WelcomeSpeedStatus::Kind::warn;
        case SpeedRating::slow:
            return WelcomeSpeedStatus::Kind::bad;
    }
    return WelcomeSpeedStatus::Kind::bad;
}

}  // namespace

// The voice counts in each mode; local and hybrid add the recogniser and the catalogue's first
// language model. With 100 for the voice, 500 for the recogniser and 2000 for the model, online
// gives 100 and the other two 2600.
std::int64_t WelcomeStatuses::size(WelcomeMode mode) const {
    std::int64_t bytes = models_.supertonicStatus().total;
    if (mode == WelcomeMode::online) return bytes;
    const auto& models = models_.localModels().catalog().models;
    return bytes + models_.whisperStatus().total + (models.empty() ? 0 : models.front().approxBytes);
}

// Translation is represented by the first model of the catalogue. The values are filled in by
// position, so their order must match the fields of WelcomeRowStatus. An empty catalogue yields
// the default status, which need reads as coming.
WelcomeRowStatus WelcomeStatuses::rowStatus(ModelEngine engine) const {
    switch (engine) {
        case ModelEngine::recognition: {
            const auto& status = models_.whisperStatus();
            return {status.installed, status.downloading, status.received,    status.total,
                    status.error,     status.phase,       status.retryReason, status.failure};
        }
        case ModelEngine::voice: {
            const auto& status = models_.supertonicStatus();
            return {status.installed, status.downloading, status.received,    status.total,
                    status.error,     status.phase,       status.retryReason, status.failure};
        }
        case ModelEngine::translation: {
            const auto& models = models_.localModels().catalog().models;
            if (models.empty()) return {};
            const auto status = models_.localStatus().find(models.front().id);
            // With no status recorded for the model yet, the catalogue's approximate size stands
            // in for the total, so the row can still name a size.
            if (status == models_.localStatus().end()) return {false, false, 0, models.front().approxBytes, {}};
            const auto& found = status->second;
            return {found.installed, found.downloading, found.received,    found.total,
                    found.error,     found.phase,       found.retryReason, found.failure};
        }
    }
    return {};
}

// The order of the checks decides: a running measurement hides an earlier result, a failed one
// comes before any figure, and only a speed with a figure reaches the rating at the end.
WelcomeSpeedStatus WelcomeStatuses::speedStatus(ModelEngine engine) const {
    using Form = WelcomeSpeedStatus::Form;
    using Kind = WelcomeSpeedStatus::Kind;
    const auto model = SModelLine::model(ui_, models_, settings_, engine);
    const auto& diagnostics = models_.diagnostics();
    if (diagnostics.measuring(engine, model.id)) {
        double fraction = 0;
        const auto& progress = diagnostics.progress();
        // Progress belongs to the one model being measured at the moment; another that counts as
        // measuring stays at 0.
        if (diagnostics.currentDevice(engine, model.id) && progress) fraction = progress->share();
        return {Form::measuring, fraction, Kind::neutral, ""};
    }
    const auto& t = ui_.t();
    const auto speed = SModelLine::speed(models_, settings_, engine);
    if (speed && speed->failed) return {Form::failed, 0, Kind::bad, t("welcome.measureFailed")};
    if (!speed) {
        // "Waiting" only for what comes: a download on its way, or a measurement queued after the downloads.
        const auto status = need(engine);
        const bool measured = diagnostics.afterDownloads() == ModelDiagnostics::AfterDownloads::done;
        // A ready model without a figure is still waiting until the measurement after the
        // downloads is done, and unmeasured from then on. A failed download is unmeasured at once.
        if (status == WelcomeNeed::failed || (status == WelcomeNeed::ready && measured))
            return {Form::unmeasured, 0, Kind::neutral, t("welcome.notMeasured")};
        return {Form::waiting, 0, Kind::neutral, t("welcome.waits")};
    }
    // The model line without its size: what remains is the speed.
    const std::string separator = " · ";
    const auto meta = SModelLine::meta(ui_, models_, settings_, engine, true);
    // Everything up to the first separator is cut and the device put in its place: "A · B · C"
    // becomes the device's name followed by " · B · C". Without a separator the device's name
    // stands alone.
    const auto size = meta.find(separator);
    std::string text = t(speed->device == EngineDevice::gpu ? "s.mo.gpu" : "device.processor");
    if (size != std::string::npos) text += separator + meta.substr(size + separator.size());
    return {Form::rated, 0, speedKind(SpeedRatings::of(engine, speed->figure)), text};
}

// Being installed outweighs an error, and so does a running download: an error left from an
// earlier attempt does not count as failed while a new one runs. With neither a download nor an
// error the model is taken as queued.
WelcomeNeed WelcomeStatuses::need(ModelEngine engine) const {
    const auto status = rowStatus(engine);
    if (status.installed) return WelcomeNeed::ready;
    if (!status.downloading && status.error) return WelcomeNeed::failed;
    return WelcomeNeed::coming;
}

std::optional<std::string> WelcomeStatuses::needNote(ModelEngine engine) const {
    switch (need(engine)) {
        case WelcomeNeed::ready:
            return std::nullopt;
        case WelcomeNeed::coming:
            return ui_.t()("welcome.waitsFor." + welcomeEngineName(engine));
        case WelcomeNeed::failed:
            return ui_.t()("welcome.needs." + welcomeEngineName(engine));
    }
    return std::nullopt;
}

std::string WelcomeStatuses::downloadsNote(bool lastStep) const {
    bool coming = false;
    for (const auto engine : downloadEngines()) {
        const auto status = need(engine);
        // One failure decides the note at once, even if other engines are still coming: with
        // recognition coming and translation failed, the failure is told.
        if (status == WelcomeNeed::failed) return ui_.t()(lastStep ? "welcome.failedLater" : "welcome.failedRetry");
        coming = coming || status == WelcomeNeed::coming;
    }
    return ui_.t()(coming ? "welcome.background" : "welcome.downloadsDone");
}

std::optional<std::string> WelcomeStatuses::slowHint() const {
    const auto slow = models_.diagnostics().slowModels();
    if (slow.empty()) return std::nullopt;
    // The references point into the local list, which therefore has to stay alive until the text
    // is built.
    const auto& [model, speed] = slow.front();
    const auto& t = ui_.t();
    const auto speedText =
        t("device.speed." + welcomeEngineName(model.engine),
          {{"sec", SModelLine::seconds(ui_, speed.figure)}, {"device", DeviceNames::name(speed.device, t)}});
    return t("welcome.slowHint", {{"model", model.name}, {"speed", speedText}});
}

// The voice is needed in each mode and comes last. With the recogniser wanted and a local mode the
// order is recognition, translation, voice.
std::vector<ModelEngine> WelcomeStatuses::downloadEngines() const {
    std::vector<ModelEngine> engines;
    if (choice_.wantWhisper) engines.push_back(ModelEngine::recognition);
    if (choice_.runsLocally()) engines.push_back(ModelEngine::translation);
    engines.push_back(ModelEngine::voice);
    return engines;
}

// The same engines as downloadEngines under the same conditions, but with translation ahead of
// recognition.
std::vector<ModelEngine> WelcomeStatuses::speedEngines() const {
    std::vector<ModelEngine> engines;
    if (choice_.runsLocally()) engines.push_back(ModelEngine::translation);
    if (choice_.wantWhisper) engines.push_back(ModelEngine::recognition);
    engines.push_back(ModelEngine::voice);
    return engines;
}

std::vector<std::string> WelcomeStatuses::waitingNotes() const {
    std::vector<std::string> notes;
    for (const auto engine : downloadEngines()) {
        // Both coming and failed engines have a note; a ready one has none and leaves no gap in
        // the list.
        if (auto note = needNote(engine)) notes.push_back(std::move(*note));
    }
    return notes;
}

}  // namespace tolvex
