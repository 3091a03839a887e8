#!/usr/bin/env bash
# Runs scripts/code-shape over small made-up trees: a core folder of more than 30 features fails, a header over 150
# lines fails unless listed and no longer than listed, a class defined in another .cpp file than its own fails unless
# listed with that file; a friend class fails unless listed; a view header naming the interpreter service fails unless
# listed; a view's header naming AppState fails unless listed; a listed header, class, friend or view that is no
# longer an offender fails until its entry goes; a namespace with types that the tests' printer guard does not cover
# fails.
set -u

source "$(dirname "${BASH_SOURCE[0]}")/../support/ScriptChecks.sh"

tree=$work/tree
out=$work/out
shape=$repo/scripts/code-shape
check() { "$shape" --root "$tree" "$1" >"$out" 2>&1; }
passes() { check "$1" || { fail "$2"; sed 's/^/    /' "$out"; }; }
fails_naming() {
    if check "$1"; then fail "$3 passed"; fi
    grep -qF -- "$2" "$out" || { fail "$3: not named as \"$2\""; sed 's/^/    /' "$out"; }
}
# lines FILE N: a file of N lines.
lines() {
    mkdir -p "$(dirname "$tree/$1")"
    seq "$2" | sed 's|^|// |' >"$tree/$1"
}
write() {
    mkdir -p "$(dirname "$tree/$1")"
    printf '%s\n' "$2" >"$tree/$1"
}

# Today's listed offenders as they are, read from the script's own lists: every listed header at its listed length,
# every listed class declared in a header named after it, beside its first file, with a member in each listed file.
python3 - "$repo/scripts/code-shape" "$tree" <<'EOF'
import importlib.machinery, importlib.util, pathlib, sys
loader = importlib.machinery.SourceFileLoader("code_shape", sys.argv[1])
spec = importlib.util.spec_from_loader("code_shape", loader)
shape = importlib.util.module_from_spec(spec)
loader.exec_module(shape)
tree = pathlib.Path(sys.argv[2])
for name, count in shape.LONG_HEADERS.items():
    path = tree / name
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text("".join(f"// {n}\n" for n in range(count)))
for owner, files in shape.SPREAD_CLASSES.items():
    header = tree / files[0]
    header = header.parent / f"{owner}.hpp"
    header.parent.mkdir(parents=True, exist_ok=True)
    # A listed long header keeps its length: the declaration takes its first lines.
    declaration = [f"class {owner} {{", "    void member();", "};"]
    kept = header.read_text().splitlines()[len(declaration):] if header.exists() else []
    header.write_text("".join(line + "\n" for line in declaration + kept))
    for number, name in enumerate(files):
        with open(tree / name, "a") as source:
            source.write(f"void {owner}::member{number}() {{}}\n")
# A listed friend takes a header's first line, so that a listed long header keeps its length.
for name, friend in shape.FRIENDS:
    header = tree / name
    header.parent.mkdir(parents=True, exist_ok=True)
    kept = header.read_text().splitlines()[1:] if header.exists() else []
    header.write_text("".join(line + "\n" for line in [f"    friend class {friend};"] + kept))
# A listed view header takes the service's forward declaration in its first line, so that a listed long header keeps
# its length.
for name in shape.SERVICE_HEADERS:
    header = tree / name
    header.parent.mkdir(parents=True, exist_ok=True)
    kept = header.read_text().splitlines()[1:] if header.exists() else []
    header.write_text("".join(line + "\n" for line in ["class InterpreterService;"] + kept))
# A listed view names AppState on a line of its own; a listed long header keeps its length, its last line taking it.
for name in shape.APP_STATE_VIEWS:
    header = tree / name
    header.parent.mkdir(parents=True, exist_ok=True)
    kept = header.read_text().splitlines() if header.exists() else []
    if name in shape.LONG_HEADERS:
        kept = kept[:-1]
    header.write_text("".join(line + "\n" for line in kept + ["class AppState;"]))
EOF
for name in folders headers classes friends interpreter printers views; do passes "$name" "today's tree with its listed offenders fails the $name check"; done

# Folders: 30 features pass, 31 fail; a header and its .cpp are one feature; a subfolder counts on its own, and a
# folder outside the core is not counted.
for n in $(seq 30); do
    write "Sources/TolvexCore/Books/Part$n.hpp" ""
    write "Sources/TolvexCore/Books/Part$n.cpp" ""
    write "Sources/TolvexCore/Books/Reader/Page$n.hpp" ""
    write "Sources/Tolvex/Pages/Page$n.hpp" ""
    write "Sources/Tolvex/Pages/Other$n.hpp" ""
done
passes folders "30 features in a core folder, 30 in its subfolder and 60 in an app folder were refused"
write Sources/TolvexCore/Books/Extra.cpp ""
fails_naming folders "Sources/TolvexCore/Books: 31 features, more than 30" "a core folder of 31 features"
[ "$(wc -l <"$out")" -eq 1 ] || { fail "more than the one folder was named"; sed 's/^/    /' "$out"; }
rm "$tree/Sources/TolvexCore/Books/Extra.cpp"

# Headers: 150 lines pass, 151 fail; a listed one may not grow, and goes from the list when no longer long.
cp "$tree/Sources/Tolvex/Kit/Style/Metrics.hpp" "$work/Metrics.hpp"
lines Sources/TolvexCore/Net/Short.hpp 150
passes headers "a header of 150 lines was refused"
lines Sources/TolvexCore/Net/Long.hpp 151
fails_naming headers "Sources/TolvexCore/Net/Long.hpp: 151 lines, more than 150" "a header of 151 lines"
rm "$tree/Sources/TolvexCore/Net/Long.hpp"
lines Sources/Tolvex/Kit/Style/Metrics.hpp 288
fails_naming headers "Sources/Tolvex/Kit/Style/Metrics.hpp: 288 lines, grown past the 287" "a listed header that grew"
lines Sources/Tolvex/Kit/Style/Metrics.hpp 200
passes headers "a listed header that shrank but is still long was refused"
lines Sources/Tolvex/Kit/Style/Metrics.hpp 150
fails_naming headers "Sources/Tolvex/Kit/Style/Metrics.hpp: 150 lines, no longer over 150: remove it" \
    "a listed header that is no longer long"
rm "$tree/Sources/Tolvex/Kit/Style/Metrics.hpp"
fails_naming headers "Sources/Tolvex/Kit/Style/Metrics.hpp: listed in LONG_HEADERS but gone" "a listed header that is gone"
cp "$work/Metrics.hpp" "$tree/Sources/Tolvex/Kit/Style/Metrics.hpp"

# Classes: members in the class's own .cpp pass, also nested classes' and those after a return type on a line of its
# own; a call inside a body, an initialiser or a namespace's functions in another file are no definitions.
write Sources/TolvexCore/Net/Session.hpp $'class Session {\n    struct Part {\n        void run();\n    };\n};'
write Sources/TolvexCore/Net/Session.cpp $'Session::Session() {}\nSession::Part::Part() {}\nstd::function<void()>\nSession::hook() {}\nvoid Session::Part::run() {}'
write Sources/TolvexCore/Net/Words.hpp $'namespace tolvex::Words {\nint count();\n}'
write Sources/TolvexCore/Net/Words.cpp 'int Words::count() { return 0; }'
write Sources/TolvexCore/Net/Counting.hpp $'namespace tolvex::Words {\nint more();\n}'
write Sources/TolvexCore/Net/Counting.cpp $'int Words::more() {\n    return Session::count(1);\n}\nconst auto made = Session::make();\nreturn Session::other(2);\n// Session::later() is not called here.'
# A struct of a namespace's name in another file does not make the namespace's functions its members.
write Sources/TolvexCore/Cloud/Local.cpp $'namespace {\nstruct Words {\n    int n;\n};\n}  // namespace'
passes classes "a class in its own .cpp file, calls and a namespace across files were refused"
# A member in another .cpp file, after a return type that holds "()".
write Sources/TolvexCore/Net/Counting.cpp $'std::function<void()> Session::spread() {}'
fails_naming classes "Session: defined in Sources/TolvexCore/Net/Counting.cpp, Sources/TolvexCore/Net/Session.cpp: one class" \
    "a class defined in two .cpp files"
write Sources/TolvexCore/Net/Counting.cpp $'Session::Part::Part(int) {}'
fails_naming classes "Session: defined in Sources/TolvexCore/Net/Counting.cpp" "a nested class defined in another file"
write Sources/TolvexCore/Net/Counting.cpp ""

# A listed class in its listed files passes, in a file more fails, and so does one that is no longer spread: a copy
# of the script also lists a made-up class, so that these hold whatever today's list holds.
python3 - "$repo/scripts/code-shape" "$work/code-shape-listed" <<'EOF'
import sys
lines = open(sys.argv[1]).read().splitlines(keepends=True)
start = next(i for i, line in enumerate(lines) if line.startswith("SPREAD_CLASSES = {"))
end = start if lines[start].rstrip().endswith("}") else next(i for i in range(start, len(lines)) if lines[i] == "}\n")
listed = 'SPREAD_CLASSES["Spread"] = ["Sources/TolvexCore/Net/Spread.cpp", "Sources/TolvexCore/Net/SpreadParts.cpp"]\n'
open(sys.argv[2], "w").write("".join(lines[:end + 1] + [listed] + lines[end + 1:]))
EOF
chmod +x "$work/code-shape-listed"
shape=$work/code-shape-listed
write Sources/TolvexCore/Net/Spread.hpp $'class Spread {\n    void one();\n    void two();\n};'
write Sources/TolvexCore/Net/Spread.cpp 'void Spread::one() {}'
write Sources/TolvexCore/Net/SpreadParts.cpp 'void Spread::two() {}'
passes classes "a listed class in its listed files was refused"
write Sources/TolvexCore/Net/SpreadMore.cpp 'bool Spread::more() const { return true; }'
fails_naming classes "Spread: defined in Sources/TolvexCore/Net/SpreadMore.cpp beside its listed files" \
    "a listed class in a file more"
rm "$tree/Sources/TolvexCore/Net/SpreadMore.cpp"
write Sources/TolvexCore/Net/SpreadParts.cpp ""
fails_naming classes "Spread: listed in SPREAD_CLASSES but no longer spread" "a listed class no longer spread"
rm "$tree/Sources/TolvexCore/Net/Spread.hpp" "$tree/Sources/TolvexCore/Net/Spread.cpp" \
    "$tree/Sources/TolvexCore/Net/SpreadParts.cpp"
shape=$repo/scripts/code-shape

# Friends: a new one fails, and so does a listed one that is gone.
write Sources/TolvexCore/Net/Session.hpp $'class Session {\n    friend class SessionPeek;\n};'
fails_naming friends "Sources/TolvexCore/Net/Session.hpp: befriends SessionPeek" "a friend class not listed"
write Sources/TolvexCore/Net/Session.hpp $'class Session {\n};'
passes friends "the listed friends alone were refused"
write Sources/Tolvex/Kit/A/AAlert.hpp '// no friends left'
fails_naming friends "AAlert.hpp: listed in FRIENDS with DialogPanel but no longer befriends it" "a listed friend gone"

# Interpreter views: a view header naming the service fails, in a declaration or a parameter; including another of
# the service folder's parts, naming a longer name, and the shell's, the state's and the service's own headers pass.
write Sources/Tolvex/InterpreterPage/Chip.hpp $'#include "InterpreterService/InterpreterObserved.hpp"\nclass InterpreterServiceLike;\nChip(const InterpreterObserved& observed);'
write Sources/Tolvex/Shell/Launch.hpp 'class InterpreterService;'
write Sources/Tolvex/State/Links.hpp 'InterpreterService* interpreter() const;'
write Sources/Tolvex/InterpreterService/InterpreterSpeechFeed.hpp 'class InterpreterService;'
write Sources/Tolvex/InterpreterPage/Chip.cpp 'InterpreterService& service = *state.interpreter();'
passes interpreter "views over the observed values, the shell's, the state's and the service's own headers were refused"
write Sources/Tolvex/InterpreterPage/Chip.hpp 'Chip(InterpreterService& service);'
fails_naming interpreter "Sources/Tolvex/InterpreterPage/Chip.hpp: names InterpreterService" "a view taking the service"
write Sources/Tolvex/InterpreterPage/Chip.hpp 'class InterpreterService;'
fails_naming interpreter "Sources/Tolvex/InterpreterPage/Chip.hpp: names InterpreterService" "a view declaring the service"
rm "$tree/Sources/Tolvex/InterpreterPage/Chip.hpp"
write Sources/Tolvex/Tray/MenuPanelView.hpp 'class InterpreterObserved;'
fails_naming interpreter "Sources/Tolvex/Tray/MenuPanelView.hpp: listed in SERVICE_HEADERS but no longer names" \
    "a listed view that no longer takes the service"
# Printers: a namespace of ours that declares a type must be covered by the tests' guard, wherever the type is (a
# nested struct, a header of the test support); a type in the namespace itself, in an unnamed namespace, one named
# in a comment or a text, a forward declaration and a template's parameter need nothing; a covered namespace without
# types fails.
guard=tests/support/RawBytesGuard.hpp
write "$guard" $'namespace tolvex::platform { using tolvex::PrintTo; }'
write Sources/Platform/Pipe.hpp $'namespace tolvex::platform {\nclass Pipe {\n    struct Chunk {};\n};\n}'
write Sources/TolvexCore/Net/Mark.hpp $'namespace tolvex::Marks {\ntemplate <class Value>\nconcept Marked = requires {\n    sizeof(Value);\n};\n}'
write Sources/TolvexCore/Net/Plain.hpp $'namespace tolvex {\nstruct Plain {};\nnamespace {\nstruct Hidden {};\n}\n// namespace tolvex::Words { struct Said {}; }\nconst char* said = "namespace tolvex::Words { struct Said {}; }";\nnamespace Words {\nstruct Later;\n}\n}'
passes printers "covered and needless namespaces were refused"
write tests/support/Doubles.hpp $'namespace tolvex {\nnamespace test {\nenum class Step { one };\n}\n}'
fails_naming printers "tolvex::test: declares types that $guard does not cover" "a namespace of the test support"
write tests/support/Doubles.hpp ""
write Sources/TolvexCore/Net/Plain.hpp $'namespace tolvex::Words {\nstruct Result {\n    int n;\n};\n}'
fails_naming printers "tolvex::Words: declares types that $guard does not cover" "a namespace not covered"
write "$guard" $'namespace tolvex::platform { using tolvex::PrintTo; }\nnamespace tolvex::Words { using tolvex::PrintTo; }'
passes printers "a covered namespace was refused"
write Sources/Platform/Pipe.hpp ""
fails_naming printers "tolvex::platform: covered by $guard but declares no type" "a covered namespace without types"
# Views: a header of a view folder naming AppState fails, in an include as in a declaration; the shell's and the
# state's headers, a .cpp file and a longer name pass; a listed view that no longer names it, or is gone, fails.
write Sources/Tolvex/Shell/Wiring.hpp 'class AppState;'
write Sources/Tolvex/State/Role.hpp '#include "State/AppState.hpp"'
write Sources/Tolvex/Pages/Plain.cpp '#include "State/AppState.hpp"'
write Sources/Tolvex/Pages/Plain.hpp 'class AppStateFixture;'
passes views "the shell's and the state's headers, a .cpp file or a longer name were refused"
write Sources/Tolvex/Pages/Fresh.hpp '#include "State/AppState.hpp"'
fails_naming views "Sources/Tolvex/Pages/Fresh.hpp: names AppState" "a view header including the app state"
write Sources/Tolvex/Pages/Fresh.hpp $'class AppState;\nclass FreshView {\n    AppState& state_;\n};'
fails_naming views "Sources/Tolvex/Pages/Fresh.hpp: names AppState" "a view header declaring the app state"
rm "$tree/Sources/Tolvex/Pages/Fresh.hpp"
listed=$(python3 - "$repo/scripts/code-shape" <<'EOF'
import importlib.machinery, importlib.util, sys
loader = importlib.machinery.SourceFileLoader("code_shape", sys.argv[1])
spec = importlib.util.spec_from_loader("code_shape", loader)
shape = importlib.util.module_from_spec(spec)
loader.exec_module(shape)
print(sorted(shape.APP_STATE_VIEWS)[0])
EOF
)
cp "$tree/$listed" "$work/listed.hpp"
write "$listed" 'class InterfaceState;'
fails_naming views "$listed: listed in APP_STATE_VIEWS but no longer names AppState" "a listed view freed of AppState"
rm "$tree/$listed"
fails_naming views "$listed: listed in APP_STATE_VIEWS but no longer names AppState" "a listed view that is gone"
cp "$work/listed.hpp" "$tree/$listed"
passes views "today's listed views were refused"

if [ "$failures" -ne 0 ]; then
    printf '%d failure(s)\n' "$failures"
    exit 1
fi
echo "all code-shape checks passed"
