#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Localization/Localizer.hpp"

namespace tolvex::CommandLine {

// What a start's arguments (the program's name left out) ask for before anything else: the usage, the version, or
// the app. The usage wins when both are asked for; every other argument is the app's.
enum class Ask { start, help, version };
Ask asked(const std::vector<std::string>& arguments);

// The usage: the tolvex: link argument, the options, and the environment switch a shipped build honours.
std::string usage(const Localizer& t, const std::string& program);
std::string version(const Localizer& t);

// Prints what the arguments ask for on standard output, in the language of the environment, and answers the exit
// status; none when the app is to start. Reads neither the settings nor any other file of the user.
std::optional<int> answer(int argc, char** argv);

}  // namespace tolvex::CommandLine
