#pragma once

#include <string>
#include <vector>

#include "Audio/AudioDevices.hpp"
#include "Kit/DS/DSOption.hpp"

namespace tolvex {

class KitContext;
class InterpreterObserved;

// How the interpreter page offers and names what it listens to, from what the interpreter shows and the view's device
// list; they change nothing.
namespace InterpreterSources {

// The computer's sound, the default microphone, then after a separator each device by its own name.
std::vector<DSOption<std::string>> options(const KitContext& ui, const std::vector<AudioDevices::Input>& devices);
// The name of the interpreter's source; "ws.otherDevice" for a device no longer in the list.
std::string sourceLabel(const KitContext& ui, const InterpreterObserved& observed,
                        const std::vector<AudioDevices::Input>& devices);
// The language being heard: the detected one while detecting, else the chosen one.
std::string heardLabel(const KitContext& ui, const InterpreterObserved& observed);

}  // namespace InterpreterSources

}  // namespace tolvex
