#pragma once

#include <string>

#include "ModelFiles/DeviceSpeed.hpp"

namespace tolvex {

class ModelsState;
class ServiceLinks;
class SettingsState;

// What the pages and windows do to an engine's local model files, one rule per engine for all of them. The work runs
// on the models' jobs, so it outlives the view that asked; the views learn of its progress and outcome
// only from the managers' status records. `model` names the language model; the other engines have one model each.
namespace ModelActions {

// Downloads the model. A recognition model that ends installed has "dictationEnabled" applied again, now that a
// local recogniser exists.
void download(ModelsState& models, SettingsState& settings, ModelEngine engine, const std::string& model);

// Cancels the engine's running download, on the calling thread.
void cancel(ModelsState& models, ModelEngine engine);

// Removes the partial files a stopped download of the model left; the files already whole stay.
void removePaused(ModelsState& models, ModelEngine engine, const std::string& model);

// Deletes the model once the user agreed: its server always ends before its files go, and the speech model first
// ends a running dictation and, once its files are gone, has "dictationEnabled" applied again.
void remove(ModelsState& models, SettingsState& settings, const ServiceLinks& links, ModelEngine engine,
            const std::string& model);

}  // namespace ModelActions

}  // namespace tolvex
