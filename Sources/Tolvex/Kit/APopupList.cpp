/*
 * Keeps one search placeholder for the whole process, "Search" until a caller sets another.
 */
#include "Kit/APopupList.hpp"

#include <utility>

namespace tolvex {

namespace {

std::string& prompt() {
    static std::string text = "Search";
    return text;
}

}  // namespace

std::string APopupList::searchPrompt() {
    return prompt();
}

void APopupList::setSearchPrompt(std::string text) {
    prompt() = std::move(text);
}

}  // namespace tolvex
