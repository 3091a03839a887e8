#pragma once

#include <string>
#include <string_view>

// Text made fit to go into another application: control characters, which would act as keys or be garbage there,
// are dropped.
namespace tolvex::TypedText {

// For typing as key events: a tab becomes a space and a next-line character a line feed; line feed and carriage
// return stay; every other control character (C0, DEL, C1) and the function-key characters U+F700–U+F8FF drop out.
std::string forKeystrokes(std::string_view text);

// For the clipboard: tab, line feed, carriage return and next line stay; every other control character drops out.
std::string forPaste(std::string_view text);

}  // namespace tolvex::TypedText
