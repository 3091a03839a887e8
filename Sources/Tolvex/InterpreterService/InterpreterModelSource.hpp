#pragma once

#include <string_view>

namespace tolvex {

class InterpreterObserved;
class ModelsState;
class SettingsState;

// Where the interpreter works, as every place that names it says (the badge of its window, the header of its page,
// the tray panel, the session page): in the cloud as soon as one part of its work leaves this machine. For the
// translations that is the provider they really take, as the translator resolves it, not the one chosen: a local
// choice without an installed local model goes to the cloud while there is an account.
namespace InterpreterModelSource {

// In the cloud when `provider` (empty while not known) is neither empty nor "local", recognition runs in the cloud, or
// the extra quality is on.
bool inCloud(std::string_view provider, bool cloudRecognition, bool extraQuality);

// The same over `provider`, the settings and where the models recognise.
bool inCloud(const SettingsState& settings, const ModelsState& models, std::string_view provider);

// The same over the provider the translations take now: the interpreter's (which a development run may force), else,
// without an interpreter, the translator's.
bool inCloud(const SettingsState& settings, const ModelsState& models, const InterpreterObserved* observed);

}  // namespace InterpreterModelSource

}  // namespace tolvex
