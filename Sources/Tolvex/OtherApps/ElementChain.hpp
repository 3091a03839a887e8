#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// The rules that judge a focused element of another application by its chain of ancestors: the element at level
// 0, its parent at level 1, and so on. A chain is read lazily, one level at a time, so a rule reads no further than
// it must; a level that cannot be read ends the chain.
namespace tolvex::ElementChain {

// One element of the chain: its AT-SPI role and role name.
struct Link {
    int role = 0;  // an AtspiRole
    std::string roleName;
};

// The element at a level, none past the top of the chain or when it cannot be read.
using Chain = std::function<std::optional<Link>(std::size_t level)>;

// How far the web walk goes: at most this many elements, the first included.
inline constexpr std::size_t webWalk = 40;

// A password field at the element or one of its three nearest ancestors.
bool isSecure(const Chain& chain);

// The focus lies in web content: not in an ordinary text control, and a web document within the walk.
bool isWebText(const Chain& chain);

// The element can be a history field: a text or search field (ENTRY) or a text area (TEXT, PARAGRAPH, DOCUMENT_TEXT),
// and not secure.
bool isHistoryField(const Chain& chain);

// A menu item's key binding is Ctrl+V alone, as Qt ("Ctrl+V") or GTK ("<Control>v", or its mnemonic, path and
// accelerator joined by ";") write it.
bool isPasteBinding(std::string_view binding);

}  // namespace tolvex::ElementChain
