#!/usr/bin/env bash
# Runs scripts/include-layers over small made-up trees: includes down the layers pass, an upward one fails and is
# named, and so do two folders that include each other.
set -u

source "$(dirname "${BASH_SOURCE[0]}")/../support/ScriptChecks.sh"

# source FILE INCLUDE...: a source file of the tree that includes the given headers.
source_file() {
    local file=$work/tree/$1
    shift
    mkdir -p "$(dirname "$file")"
    : >"$file"
    for name in "$@"; do printf '#include "%s"\n' "$name" >>"$file"; done
}

source_file Sources/Foundation/Text/Words.hpp
source_file Sources/Foundation/Files/Bytes.hpp "Text/Words.hpp"
source_file Sources/Platform/Files.hpp "Text/Words.hpp" "Bytes.hpp"
source_file Sources/TolvexCore/Net/Session.hpp "Platform/Files.hpp" "Files/Bytes.hpp" "Settings/Store.hpp"
source_file Sources/TolvexCore/Settings/Store.hpp
source_file Sources/TolvexCore/Cloud/Client.cpp "Net/Session.hpp" "Recognition/Speech.hpp"
source_file Sources/TolvexCore/Recognition/Speech.hpp
source_file helpers/tool/main.cpp "Cloud/Client.hpp" "Platform/Files.hpp" "Local.hpp"
source_file helpers/tool/Local.hpp
source_file Sources/TolvexCore/Cloud/Client.hpp

out=$work/out
if ! "$repo/scripts/include-layers" --root "$work/tree" >"$out" 2>&1; then
    fail "includes down the layers and across one layer were refused"
    sed 's/^/    /' "$out"
fi
"$repo/scripts/include-layers" --root "$work/tree" --list >"$out" 2>&1
grep -qF "Sources/TolvexCore/Net (base core) -> Sources/Platform (platform): 1" "$out" ||
    { fail "the list does not count Net's include of Platform"; sed 's/^/    /' "$out"; }

# Two folders of one layer that include each other: the pair is named once, with one include each way.
source_file Sources/TolvexCore/Recognition/Speech.hpp "Cloud/Client.hpp"
"$repo/scripts/include-layers" --root "$work/tree" >"$out" 2>&1 && fail "two folders that include each other passed"
grep -qF 'Sources/TolvexCore/Cloud and Sources/TolvexCore/Recognition include each other: Sources/TolvexCore/Cloud/Client.cpp includes "Recognition/Speech.hpp", Sources/TolvexCore/Recognition/Speech.hpp includes "Cloud/Client.hpp"' "$out" ||
    { fail "the pair of core folders is not named"; sed 's/^/    /' "$out"; }
[ "$(wc -l <"$out")" -eq 1 ] || { fail "more than the one pair was named"; sed 's/^/    /' "$out"; }
source_file Sources/TolvexCore/Recognition/Speech.hpp

# Upward: a foundation folder that includes a base core folder, a platform file that includes a feature folder.
source_file Sources/Foundation/Text/Words.hpp "App/Facts.hpp"
source_file Sources/TolvexCore/App/Facts.hpp
source_file Sources/Platform/Files.hpp "Cloud/Client.hpp"
if "$repo/scripts/include-layers" --root "$work/tree" >"$out" 2>&1; then
    fail "upward includes passed"
fi
grep -qF 'Sources/Foundation/Text/Words.hpp: includes "App/Facts.hpp"' "$out" ||
    { fail "the foundation's upward include is not named"; sed 's/^/    /' "$out"; }
grep -qF 'Sources/Platform/Files.hpp: includes "Cloud/Client.hpp"' "$out" ||
    { fail "the platform file's upward include is not named"; sed 's/^/    /' "$out"; }
[ "$(wc -l <"$out")" -eq 2 ] || { fail "more than the two upward includes were named"; sed 's/^/    /' "$out"; }

# A base core folder that includes a core feature folder.
source_file Sources/Foundation/Text/Words.hpp
source_file Sources/Platform/Files.hpp
source_file Sources/TolvexCore/Settings/Store.hpp "Cloud/Client.hpp"
"$repo/scripts/include-layers" --root "$work/tree" >"$out" 2>&1 && fail "a base core folder included a feature folder"
source_file Sources/TolvexCore/Settings/Store.hpp

# The app's folders: the kit below the app state, below the features, the windows and the shell.
source_file Sources/Tolvex/Kit/A/Button.hpp "Kit/Style/Colors.hpp" "Text/Words.hpp"
source_file Sources/Tolvex/Kit/Style/Colors.hpp
source_file Sources/Tolvex/State/AppState.hpp "Kit/A/Button.hpp" "Cloud/Client.hpp"
source_file Sources/Tolvex/Dictation/Service.hpp "State/AppState.hpp"
source_file Sources/Tolvex/MainWindow/Window.hpp "Dictation/Service.hpp"
source_file Sources/Tolvex/Shell/Delegate.cpp "MainWindow/Window.hpp"
source_file Sources/Tolvex/main.cpp "Shell/Delegate.hpp"
source_file Sources/Tolvex/Shell/Delegate.hpp
"$repo/scripts/include-layers" --root "$work/tree" >"$out" 2>&1 ||
    { fail "the app's includes down its layers were refused"; sed 's/^/    /' "$out"; }
# Two windows that include each other fail like two core folders.
source_file Sources/Tolvex/SettingsWindow/Tab.hpp "MainWindow/Window.hpp"
"$repo/scripts/include-layers" --root "$work/tree" >"$out" 2>&1 ||
    { fail "a window that includes another was refused"; sed 's/^/    /' "$out"; }
source_file Sources/Tolvex/MainWindow/Window.hpp "Dictation/Service.hpp" "SettingsWindow/Tab.hpp"
"$repo/scripts/include-layers" --root "$work/tree" >"$out" 2>&1 && fail "two windows that include each other passed"
grep -qF 'Sources/Tolvex/MainWindow and Sources/Tolvex/SettingsWindow include each other' "$out" ||
    { fail "the pair of windows is not named"; sed 's/^/    /' "$out"; }
source_file Sources/Tolvex/MainWindow/Window.hpp "Dictation/Service.hpp"
rm "$work/tree/Sources/Tolvex/SettingsWindow/Tab.hpp"

source_file Sources/Tolvex/State/AppState.hpp "MainWindow/Window.hpp"
source_file Sources/Tolvex/Kit/Style/Colors.hpp "State/AppState.hpp"
"$repo/scripts/include-layers" --root "$work/tree" >"$out" 2>&1 && fail "the app state included a window"
grep -qF 'Sources/Tolvex/State/AppState.hpp: includes "MainWindow/Window.hpp": an app state folder' "$out" ||
    { fail "the app state's upward include is not named"; sed 's/^/    /' "$out"; }
grep -qF 'Sources/Tolvex/Kit/Style/Colors.hpp: includes "State/AppState.hpp": a kit folder' "$out" ||
    { fail "the kit's upward include is not named"; sed 's/^/    /' "$out"; }
source_file Sources/Tolvex/State/AppState.hpp
source_file Sources/Tolvex/Kit/Style/Colors.hpp

# A folder that no layer places fails, named.
source_file Sources/Tolvex/Gadgets/Gadget.hpp
"$repo/scripts/include-layers" --root "$work/tree" >"$out" 2>&1 && fail "a folder of no layer passed"
grep -qF 'Sources/Tolvex/Gadgets: a source folder' "$out" ||
    { fail "the unplaced folder is not named"; sed 's/^/    /' "$out"; }

# The books' folders by role are folders of their own: the readers include the model at the root, and the root
# including a reader back is a pair.
rm "$work/tree/Sources/Tolvex/Gadgets/Gadget.hpp"
source_file Sources/TolvexCore/Books/BookModel.hpp
source_file Sources/TolvexCore/Books/Formats/EPUBBook.hpp "Books/BookModel.hpp" "Books/Markup/BookHTML.hpp"
source_file Sources/TolvexCore/Books/Markup/BookHTML.hpp
source_file Sources/TolvexCore/Books/Reader/BookSearch.hpp "Books/BookModel.hpp"
"$repo/scripts/include-layers" --root "$work/tree" >"$out" 2>&1 ||
    { fail "the books' folders including their root and the markup were refused"; sed 's/^/    /' "$out"; }
source_file Sources/TolvexCore/Books/BookModel.hpp "Books/Formats/EPUBBook.hpp"
"$repo/scripts/include-layers" --root "$work/tree" >"$out" 2>&1 &&
    fail "the books' root and a reader that include each other passed"
grep -qF 'Sources/TolvexCore/Books and Sources/TolvexCore/Books/Formats include each other' "$out" ||
    { fail "the pair of the books' root and its readers is not named"; sed 's/^/    /' "$out"; }

if [ "$failures" -ne 0 ]; then
    printf '%d failure(s)\n' "$failures"
    exit 1
fi
echo "all include-layer checks passed"
