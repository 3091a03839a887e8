#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

// The words of the books library, its messages and reading times, in the interface language. The app's text table
// holds them under "books." keys; the library raises its messages in Russian.
namespace tolvex::BookTexts {

// Named values for the "{name}" placeholders of a text (the same type as the app's TextParams).
using Params = std::map<std::string, std::string, std::less<>>;
// The interface language's words for a key with its placeholders filled; none when it has none for the key.
using Words = std::function<std::optional<std::string>(std::string_view key, const Params& params)>;

// Installs the words of the interface language, which the app does whenever it loads that language; none (the
// start) leaves the Russian words. Takes a lock, as reading them does.
void setInterfaceWords(Words words);

// The Russian words of every key, which stand when no interface language is installed (tools, tests).
const std::map<std::string, std::string, std::less<>>& russian();

// The words for `key` with its placeholders filled: the interface language's when they have the key, else the
// Russian ones; a text that is no key of the library comes back as it stands.
std::string text(std::string_view key, const Params& params = {});

// A message the library raised (its Russian words) in the interface language; a message of no key as it stands.
std::string message(std::string_view raised);

}  // namespace tolvex::BookTexts
