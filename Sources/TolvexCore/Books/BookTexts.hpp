#pragma once

#include <string>
#include <string_view>

#include "Localization/Localizer.hpp"

// The words of the books library, its messages and reading times, in the interface language. The app's text table
// holds them under "books." keys; the library raises its messages in Russian.
namespace tolvex::BookTexts {

// The Russian words of every key, which stand when the app has installed no interface language (tools, tests).
const UITextTable& russian();

// The words for `key` with its placeholders filled: through the localizer the app installs for its interface
// language (NetworkErrors::localizer) when that knows the key, else the Russian words; a text that is no key of
// the library comes back as it stands.
std::string text(std::string_view key, const TextParams& params = {});

// A message the library raised (its Russian words) in the interface language; a message of no key as it stands.
std::string message(std::string_view russian);

}  // namespace tolvex::BookTexts
