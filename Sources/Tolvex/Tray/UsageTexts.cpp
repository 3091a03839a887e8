/*
 * Turns usage samples into lines of text in the interface language. summary() words the totals and
 * partLine() one part, both through the same percent and byte formats; partLines() applies the
 * latter to a whole sample.
 */
#include "Tray/UsageTexts.hpp"

#include "Localization/UILanguage.hpp"
#include "State/InterfaceState.hpp"

namespace tolvex {

namespace {

constexpr double gpuShown = 0.05;

std::string percent(const InterfaceState& ui, double value) {
    return ProcessUsageMonitor::formatPercent(value, tag(ui.t().locale()));
}

}  // namespace

const std::map<UsagePart, std::string_view>& UsageTexts::partKeys() {
    // Built once, so the returned reference stays valid. partLine() looks names up with at(),
    // which throws for a missing key: a new UsagePart needs its entry here.
    static const std::map<UsagePart, std::string_view> keys{{UsagePart::app, "tray.usageApp"},
                                                            {UsagePart::whisper, "tray.usageWhisper"},
                                                            {UsagePart::llm, "tray.usageLlm"},
                                                            {UsagePart::tts, "tray.usageTts"},
                                                            {UsagePart::voiceMark, "tray.usageVoiceMark"},
                                                            {UsagePart::helpers, "tray.usageHelpers"}};
    return keys;
}

std::string UsageTexts::summary(const InterfaceState& ui, const UsageSample& sample) {
    return ui.t()("tray.usage", {{"cpu", percent(ui, sample.cpu)},
                                 {"gpu", percent(ui, sample.gpu)},
                                 {"memory", ui.format(sample.memoryBytes)}});
}

std::string UsageTexts::partLine(const InterfaceState& ui, const UsageSample::Part& part) {
    // A tts part at 0.04 gets the line without GPU, at 0.05 the one with it; llm and whisper get
    // the GPU line even at 0.
    const bool gpu = part.part == UsagePart::llm || part.part == UsagePart::whisper || part.gpu >= gpuShown;
    return ui.t()(gpu ? "tray.usagePartGpu" : "tray.usagePart", {{"name", ui.t()(partKeys().at(part.part))},
                                                                 {"cpu", percent(ui, part.cpu)},
                                                                 {"gpu", percent(ui, part.gpu)},
                                                                 {"memory", ui.format(part.memoryBytes)}});
}

std::vector<std::string> UsageTexts::partLines(const InterfaceState& ui, const UsageSample& sample) {
    // A sample without parts gives an empty list.
    std::vector<std::string> lines;
    for (const auto& part : sample.parts) lines.push_back(partLine(ui, part));
    return lines;
}

}  // namespace tolvex
