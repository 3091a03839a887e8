#include "SelfCheck/DebugFacts.hpp"

#include <QGuiApplication>

#include <algorithm>

#include "Kit/Base/KitContext.hpp"
#include "Localization/UILanguage.hpp"
#include "ModelFiles/LocalLlmCatalog.hpp"
#include "Settings/SharedData.hpp"

namespace tolvex {

namespace {

constexpr std::size_t languagesShown = 3;

// ["a", "b"]; an empty list is [].
std::string listed(const std::vector<std::string>& items) {
    std::string text = "[";
    for (const auto& item : items) text.append(text.size() > 1 ? ", \"" : "\"").append(item).append("\"");
    return text + "]";
}

}  // namespace

DebugFacts DebugFacts::live(const SharedData& shared, const KitContext& kit) {
    DebugFacts facts;
    facts.hardware = CpuArchitectures::hardware();
    facts.translated = CpuArchitectures::translated();
    for (const auto& model : LocalLlmCatalog(shared).models) facts.catalog.push_back(model.id);
    const UILanguage running = kit.t().locale();
    facts.rightToLeft = QGuiApplication::layoutDirection() == Qt::RightToLeft;
    facts.localizations = {std::string(rawValue(running))};
    facts.languages = UILanguages::systemPreferred();
    return facts;
}

std::string DebugFacts::archLine() const {
    std::string line = "[arch] build ";
    line.append(rawValue(build)).append(", Mac ").append(rawValue(hardware));
    line.append(", Rosetta ").append(translated ? "yes" : "no").append(", catalog ");
    for (std::size_t i = 0; i < catalog.size(); ++i) line.append(i ? "," : "").append(catalog[i]);
    return line;
}

std::string DebugFacts::layoutLine() const {
    std::string line = "[layout] direction ";
    line.append(rightToLeft ? "rtl" : "ltr").append(", localizations ").append(listed(localizations));
    const std::vector<std::string> shown(languages.begin(),
                                         languages.begin() + std::min(languages.size(), languagesShown));
    return line.append(", languages ").append(listed(shown));
}

}  // namespace tolvex
