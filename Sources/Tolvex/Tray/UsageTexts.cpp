#include "Tray/UsageTexts.hpp"

#include "Localization/UILanguage.hpp"
#include "State/AppState.hpp"

namespace tolvex {

namespace {

constexpr double gpuShown = 0.05;

std::string percent(const AppState& state, double value) {
    return ProcessUsageMonitor::formatPercent(value, tag(state.ui().t().locale()));
}

}  // namespace

const std::map<UsagePart, std::string_view>& UsageTexts::partKeys() {
    static const std::map<UsagePart, std::string_view> keys{{UsagePart::app, "tray.usageApp"},
                                                            {UsagePart::whisper, "tray.usageWhisper"},
                                                            {UsagePart::llm, "tray.usageLlm"},
                                                            {UsagePart::tts, "tray.usageTts"},
                                                            {UsagePart::voiceMark, "tray.usageVoiceMark"},
                                                            {UsagePart::helpers, "tray.usageHelpers"}};
    return keys;
}

std::string UsageTexts::summary(const AppState& state, const UsageSample& sample) {
    return state.ui().t()("tray.usage", {{"cpu", percent(state, sample.cpu)},
                                         {"gpu", percent(state, sample.gpu)},
                                         {"memory", state.ui().format(sample.memoryBytes)}});
}

std::string UsageTexts::partLine(const AppState& state, const UsageSample::Part& part) {
    const bool gpu = part.part == UsagePart::llm || part.part == UsagePart::whisper || part.gpu >= gpuShown;
    return state.ui().t()(gpu ? "tray.usagePartGpu" : "tray.usagePart",
                          {{"name", state.ui().t()(partKeys().at(part.part))},
                           {"cpu", percent(state, part.cpu)},
                           {"gpu", percent(state, part.gpu)},
                           {"memory", state.ui().format(part.memoryBytes)}});
}

std::vector<std::string> UsageTexts::partLines(const AppState& state, const UsageSample& sample) {
    std::vector<std::string> lines;
    for (const auto& part : sample.parts) lines.push_back(partLine(state, part));
    return lines;
}

}  // namespace tolvex
