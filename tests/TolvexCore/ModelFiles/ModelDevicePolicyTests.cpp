/*
 * Runs tables of cases through the rules that pick the CPU or the GPU for a model, and through the
 * helpers around them: reading a stored setting, moving an old setting to its new key, rating a
 * speed and rounding its figure. The rules get what they need as arguments, with recorded speeds
 * coming through a lookup function, so no store and no model takes part. A smaller figure means a
 * faster device throughout. The loops print a row's name or input when it fails, as the line
 * number alone would not tell which row it was.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "ModelFiles/ModelDevicePolicy.hpp"

namespace tolvex {
namespace {

using Devices = std::vector<EngineDevice>;
constexpr auto cpu = EngineDevice::cpu;
constexpr auto gpu = EngineDevice::gpu;

// What a device's lookup answers in a case.
struct Record {
    // With none the lookup finds nothing at all. The kinds failed, zero and nan do give a record,
    // but one whose figure can't be used for a comparison.
    enum Kind { none, usable, failed, zero, nan } kind = none;
    double figure = 0;
};

Record fig(double figure) { return {Record::usable, figure}; }
const Record noRecord{};
const Record failedRecord{Record::failed};
const Record zeroRecord{Record::zero};
const Record nanRecord{Record::nan};

// Serves both as the answer of the lookup and as the expected speed in the Choose test, so the two
// are built alike and compare equal field by field.
std::optional<DeviceSpeed> speedOf(const Record& record, ModelEngine engine, EngineDevice device) {
    if (record.kind == Record::none) return std::nullopt;
    DeviceSpeed speed{engine, "m", device, record.figure, false, {}, "1.0", 1, 3};
    // A failed record also has the figure 0, which would win as the smallest one if the flag were
    // ignored.
    if (record.kind == Record::failed) speed = {engine, "m", device, 0, true, {}, "1.0", 0, 0};
    if (record.kind == Record::zero) speed.figure = 0;
    // Every ordering comparison with NaN is false, so such a figure can't be ranked and has to be
    // sorted out before two devices are compared.
    if (record.kind == Record::nan) speed.figure = std::nan("");
    return speed;
}

// The rules apply in turn. With one option or none the setting is ignored and the reason is
// "only". With two, a set device wins even if its record failed. Automatic then goes by the
// records: with none, voice gets the CPU and the other engines the GPU; with usable figures for
// both, recognition and translation take the smaller one.
TEST(ModelDevicePolicy, Choose) {
    using S = DeviceSetting;
    using R = ModelDeviceReason;
    using E = ModelEngine;
    struct Case {
        const char* name;
        DeviceSetting setting;
        Devices options;
        ModelEngine engine;
        Record cpuRecord, gpuRecord;
        EngineDevice device;
        ModelDeviceReason reason;
        // Empty where the chosen device has no usable record, and also when no device was offered:
        // the first row has a CPU figure of 0.5 and still expects none. In the loop, c.speedOf is
        // this member and plain speedOf the function above.
        std::optional<EngineDevice> speedOf;  // whose record the choice carries
    };
    // Voice looks at the CPU first. At 1.0 it stays there although the GPU has 0.2; at 1.01 the
    // GPU wins; at 1.5 without a GPU record it stays on the CPU. If the CPU has no record, a fast
    // GPU figure does not draw voice away, but a failed or zero CPU record does. On a tie the
    // device listed earlier in the options is kept, as the last row shows with the GPU first.
    const Case cases[] = {
        {"nothing offered", S::gpu, {}, E::voice, fig(0.5), fig(0.1), cpu, R::only, {}},
        {"cpu only, setting ignored", S::gpu, {cpu}, E::recognition, fig(4), fig(1), cpu, R::only, cpu},
        {"cpu only, unmeasured", S::automatic, {cpu}, E::translation, noRecord, noRecord, cpu, R::only, {}},
        {"cpu only, failed record", S::cpu, {cpu}, E::voice, failedRecord, noRecord, cpu, R::only, {}},
        {"gpu only", S::cpu, {gpu}, E::voice, fig(0.5), fig(0.9), gpu, R::only, gpu},
        {"setting gpu", S::gpu, {cpu, gpu}, E::recognition, fig(1), fig(2), gpu, R::chosen, gpu},
        {"setting gpu, gpu failed", S::gpu, {cpu, gpu}, E::recognition, fig(1), failedRecord, gpu, R::chosen, {}},
        {"setting cpu for voice", S::cpu, {cpu, gpu}, E::voice, noRecord, fig(0.2), cpu, R::chosen, {}},
        {"voice unmeasured", S::automatic, {cpu, gpu}, E::voice, noRecord, noRecord, cpu, R::unmeasured, {}},
        {"voice unmeasured cpu, fast gpu",
         S::automatic,
         {cpu, gpu},
         E::voice,
         noRecord,
         fig(0.1),
         cpu,
         R::unmeasured,
         {}},
        {"recognition unmeasured",
         S::automatic,
         {cpu, gpu},
         E::recognition,
         noRecord,
         noRecord,
         gpu,
         R::unmeasured,
         {}},
        {"translation unmeasured",
         S::automatic,
         {cpu, gpu},
         E::translation,
         noRecord,
         noRecord,
         gpu,
         R::unmeasured,
         {}},
        {"voice failed cpu", S::automatic, {cpu, gpu}, E::voice, failedRecord, noRecord, gpu, R::unmeasured, {}},
        {"voice unusable cpu, gpu measured",
         S::automatic,
         {cpu, gpu},
         E::voice,
         zeroRecord,
         fig(3),
         gpu,
         R::measured,
         gpu},
        {"voice cpu at the fast limit", S::automatic, {cpu, gpu}, E::voice, fig(1.0), fig(0.2), cpu, R::measured, cpu},
        {"voice cpu just slower", S::automatic, {cpu, gpu}, E::voice, fig(1.01), fig(0.2), gpu, R::measured, gpu},
        {"voice slow cpu, no gpu", S::automatic, {cpu, gpu}, E::voice, fig(1.5), noRecord, cpu, R::measured, cpu},
        {"translation tie keeps cpu",
         S::automatic,
         {cpu, gpu},
         E::translation,
         fig(0.5),
         fig(0.5),
         cpu,
         R::measured,
         cpu},
        {"translation gpu faster", S::automatic, {cpu, gpu}, E::translation, fig(0.9), fig(0.3), gpu, R::measured, gpu},
        {"translation gpu failed",
         S::automatic,
         {cpu, gpu},
         E::translation,
         fig(2),
         failedRecord,
         cpu,
         R::measured,
         cpu},
        {"recognition nan gpu", S::automatic, {cpu, gpu}, E::recognition, fig(7), nanRecord, cpu, R::measured, cpu},
        {"tie keeps the earlier device",
         S::automatic,
         {gpu, cpu},
         E::recognition,
         fig(2),
         fig(2),
         gpu,
         R::measured,
         gpu},
    };
    for (const auto& c : cases) {
        // Picks the record by device, so the policy sees the row's figures however often or in
        // whatever order it asks.
        auto lookup = [&](EngineDevice device) {
            return speedOf(device == cpu ? c.cpuRecord : c.gpuRecord, c.engine, device);
        };
        auto choice = ModelDevicePolicy::choose(c.setting, c.options, c.engine, lookup);
        EXPECT_EQ(choice.device, c.device) << c.name;
        EXPECT_EQ(choice.reason, c.reason) << c.name;
        auto expectedSpeed =
            c.speedOf ? speedOf(*c.speedOf == cpu ? c.cpuRecord : c.gpuRecord, c.engine, *c.speedOf) : std::nullopt;
        // Compares the whole record, so a choice that names the right device but carries the other
        // one's speed fails.
        EXPECT_EQ(choice.speed, expectedSpeed) << c.name;
    }
}

TEST(ModelDevicePolicy, OptionsNeedArm64AndAGpuBackEnd) {
    // The order is part of the result, since a tie goes to the device listed first: the CPU.
    EXPECT_EQ(ModelDevicePolicy::options(CpuArchitecture::arm64, true), (Devices{cpu, gpu}));
    EXPECT_EQ(ModelDevicePolicy::options(CpuArchitecture::x86_64, true), (Devices{cpu}));
    EXPECT_EQ(ModelDevicePolicy::options(CpuArchitecture::arm64, false), (Devices{cpu}));
    // This build has no GPU back end: the CPU alone, whatever the architecture.
    for (auto architecture : CpuArchitectures::allCases)
        EXPECT_EQ(ModelDevicePolicy::options(architecture), (Devices{cpu}));
}

TEST(DeviceSetting, FromStored) {
    struct Case {
        std::optional<std::string_view> stored;
        DeviceSetting setting;
    };
    // Letter case and outer spaces are forgiven, and unknown text falls back to automatic instead
    // of failing. "\tCpu\t" is trimmed and lowered to the CPU, while "gpu\n" keeps its line break,
    // matches nothing and reads as automatic. Spaces inside a word are not removed, so "c p u" is
    // unknown too.
    const Case cases[] = {
        {std::nullopt, DeviceSetting::automatic},
        {"", DeviceSetting::automatic},
        {"auto", DeviceSetting::automatic},
        {"gpu", DeviceSetting::gpu},
        {" GPU ", DeviceSetting::gpu},
        {"\tCpu\t", DeviceSetting::cpu},
        {"\u00A0cpu\u3000", DeviceSetting::cpu},  // other space separators are trimmed too
        {"gpu\n", DeviceSetting::automatic},      // line breaks are not
        {"metal", DeviceSetting::automatic},
        {"c p u", DeviceSetting::automatic},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DeviceSettings::fromStored(c.stored), c.setting) << c.stored.value_or("(none)");

    // Automatic names no device, so a caller has to be ready for an empty answer.
    EXPECT_EQ(DeviceSettings::device(DeviceSetting::automatic), std::nullopt);
    EXPECT_EQ(DeviceSettings::device(DeviceSetting::gpu), gpu);
    // The stored text is "auto", one of the texts that fromStored reads back as automatic.
    EXPECT_EQ(rawValue(DeviceSetting::automatic), "auto");
}

// The old key moves to voiceDevice only if none of the three new keys is stored; even "auto" under
// translationDevice blocks it. "GPU" comes out in lower case, but "CPU " with its space does not
// match. An old "auto" yields nothing, which changes nothing either, as a missing setting reads as
// automatic.
TEST(ModelDevicePolicy, Migrate) {
    struct Case {
        SettingsMap stored;
        std::map<std::string, std::string> result;
    };
    const Case cases[] = {
        {{{"interpreterTtsDevice", "GPU"}}, {{"voiceDevice", "gpu"}}},
        {{{"interpreterTtsDevice", "cpu"}}, {{"voiceDevice", "cpu"}}},
        {{{"interpreterTtsDevice", "CPU "}}, {}},  // not trimmed
        {{{"interpreterTtsDevice", "auto"}}, {}},
        {{{"interpreterTtsDevice", "gpu"}, {"voiceDevice", "cpu"}}, {}},
        {{{"interpreterTtsDevice", "gpu"}, {"translationDevice", "auto"}}, {}},
        {{{"interpreterTtsDevice", "gpu"}, {"recognitionDevice", "auto"}}, {}},
        // A stored value that is not a text reads as the empty text.
        {{{"interpreterTtsDevice", 1}}, {}},
        {{}, {}},
    };
    for (const auto& c : cases) {
        auto isStored = [&](std::string_view key) { return c.stored.find(key) != c.stored.end(); };
        // These rows have no name, so the stored map itself is printed to identify one that fails.
        EXPECT_EQ(ModelDevicePolicy::migrate(isStored, c.stored), c.result) << nlohmann::json(c.stored).dump();
    }
    // Only a stored old setting moves, not one the settings hold from elsewhere (a default).
    EXPECT_TRUE(
        ModelDevicePolicy::migrate([](std::string_view) { return false; }, {{"interpreterTtsDevice", "gpu"}}).empty());
}

// The limits belong to the better rating: for recognition 3.0 is still fast, 6.0 still fine and
// 6.01 slow. Other engines have their own limits, so 2.0 is fine for voice. Zero and negative
// figures rate as fast, although the device choice treats zero as unusable. NaN fails every
// comparison and must end up as slow.
TEST(SpeedRating, Of) {
    struct Case {
        ModelEngine engine;
        double figure;
        SpeedRating rating;
    };
    const Case cases[] = {
        {ModelEngine::recognition, 3.0, SpeedRating::fast},  {ModelEngine::recognition, 6.0, SpeedRating::fine},
        {ModelEngine::recognition, 6.01, SpeedRating::slow}, {ModelEngine::voice, 2.0, SpeedRating::fine},
        {ModelEngine::voice, 1.0, SpeedRating::fast},        {ModelEngine::translation, 2.5, SpeedRating::fine},
        {ModelEngine::translation, 2.6, SpeedRating::slow},  {ModelEngine::translation, 0, SpeedRating::fast},
        {ModelEngine::voice, -1, SpeedRating::fast},         {ModelEngine::voice, std::nan(""), SpeedRating::slow},
    };
    for (const auto& c : cases) EXPECT_EQ(SpeedRatings::of(c.engine, c.figure), c.rating) << c.figure;
}

TEST(DeviceFigures, RoundedAndDecimalsFollowTheUnroundedFigure) {
    struct Case {
        double figure, rounded;
        int decimals;
    };
    const Case cases[] = {
        {0.456, 0.46, 2}, {4.56, 4.6, 1}, {45.6, 46, 0}, {9.96, 10.0, 1}, {0.125, 0.13, 2}, {12.5, 13, 0}, {0, 0, 2},
    };
    for (const auto& c : cases) {
        // Allows a difference in the last bits, since a figure rounded to decimals need not be the
        // same double as the literal.
        EXPECT_DOUBLE_EQ(DeviceFigures::rounded(c.figure), c.rounded) << c.figure;
        EXPECT_EQ(DeviceFigures::decimals(c.figure), c.decimals) << c.figure;
    }
}

}  // namespace
}  // namespace tolvex
