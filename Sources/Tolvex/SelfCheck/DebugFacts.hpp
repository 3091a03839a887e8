#pragma once

#include <string>
#include <vector>

#include "App/CpuArchitecture.hpp"

namespace tolvex {

class KitContext;
class SharedData;

// What the self-check mode's two opening lines say about the running build.
struct DebugFacts {
    CpuArchitecture build = CpuArchitectures::build;
    CpuArchitecture hardware = CpuArchitecture::x86_64;
    bool translated = false;
    std::vector<std::string> catalog;  // the local language models' ids, in catalogue order
    bool rightToLeft = false;
    std::vector<std::string> localizations;  // the interface language the app runs in
    std::vector<std::string> languages;      // the user's preferred languages, in order

    // The running app's facts: its catalogue from the shared data, its interface language from the texts.
    static DebugFacts live(const SharedData& shared, const KitContext& kit);

    // "[arch] build x86_64, Mac x86_64, Rosetta no, catalog a,b"
    std::string archLine() const;
    // "[layout] direction ltr, localizations ["en"], languages ["en_US.UTF-8"]": the first three languages.
    std::string layoutLine() const;
};

}  // namespace tolvex
