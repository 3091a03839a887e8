/*
 * Answers the two command-line questions that need no running app. The arguments are sorted into
 * one request, its text is built in the environment's language and printed, and the exit status
 * goes back to the caller; an empty result means the start goes on.
 */
#include "Shell/CommandLine.hpp"

#include <cstdio>
#include <filesystem>

#include "App/AppPaths.hpp"
#include "App/DebugLog.hpp"
#include "Settings/SharedData.hpp"

namespace tolvex::CommandLine {

namespace {

// The shipped texts in the environment's language; the text keys themselves when the app's data cannot be read.
Localizer environmentTexts() {
    const UILanguage language = UILanguages::system(UILanguages::systemPreferred());
    try {
        return Localizer(SharedData(SharedData::resourceFile()).texts(), language);
    } catch (const std::exception&) {
        return Localizer(UITexts{}, language);
    }
}

}  // namespace

Ask asked(const std::vector<std::string>& arguments) {
    Ask found = Ask::start;
    for (const auto& argument : arguments) {
        // Help returns at once while version only notes itself, so `-V -h` still ends as help.
        if (argument == "--help" || argument == "-h") return Ask::help;
        if (argument == "--version" || argument == "-V") found = Ask::version;
    }
    return found;
}

std::string usage(const Localizer& t, const std::string& program) {
    const auto log = AppPaths::logs() / debugLogFileName;
    return t("cli.usage", {{"program", program}, {"log", log.string()}});
}

std::string version(const Localizer& t) { return t("cli.version", {{"version", TOLVEX_VERSION}}); }

std::optional<int> answer(int argc, char** argv) {
    // With an argc of 0 the minimum is 0 too, so the range is empty and does not begin past its
    // end.
    const std::vector<std::string> arguments(argv + std::min(argc, 1), argv + argc);
    const Ask ask = asked(arguments);
    if (ask == Ask::start) return std::nullopt;
    const Localizer t = environmentTexts();
    const std::string program = argc > 0 ? std::filesystem::path(argv[0]).filename().string() : "tolvex";
    const std::string text = ask == Ask::help ? usage(t, program) : version(t);
    std::fprintf(stdout, "%s\n", text.c_str());
    // Output is buffered, so a failed write, as on a full disk, may only show at the flush; it
    // gives status 1.
    return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace tolvex::CommandLine
