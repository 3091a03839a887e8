/*
 * Checks how ModelDeviceResolver joins the stored setting, the recorded speeds and the
 * architecture into a choice of device. The fixture holds the speeds and a map that plays the
 * settings; a resolver looks at both each time it is asked, so the tests change them and ask the
 * same resolver again. Starting a model gives its device too, and tells a handler when nothing has
 * been measured yet.
 */
#include <gtest/gtest.h>

#include <map>

#include "ModelFiles/ModelDeviceResolver.hpp"

namespace tolvex {
namespace {

class ModelDeviceResolverTest : public testing::Test {
protected:
    // The model is always "model", so asking for another name finds no record.
    DeviceSpeed speed(ModelEngine engine, EngineDevice device, double figure, bool failed = false) {
        return {engine, "model", device, figure, failed, {}, "1.0", 1, failed ? 0 : 3};
    }

    ModelDeviceResolver resolver(CpuArchitecture architecture, bool gpuBackend = true) {
        // The callback reads stored through this, and speeds recorded later are seen too, so the
        // fixture's members must outlive the resolver.
        return ModelDeviceResolver(
            speeds,
            [this](ModelEngine engine) -> std::optional<std::string> {
                // The map has no transparent comparator, so the key has to be turned into a
                // std::string for the search.
                auto found = stored.find(std::string(ModelEngines::settingKey(engine)));
                if (found == stored.end()) return std::nullopt;
                return found->second;
            },
            architecture, gpuBackend);
    }

    DeviceSpeedStore speeds;
    std::map<std::string, std::string> stored;
};

TEST_F(ModelDeviceResolverTest, ChoiceReadsTheStoredSettingUnlessOneIsBeingEdited) {
    auto arm = resolver(CpuArchitecture::arm64);
    EXPECT_EQ(arm.options(), (std::vector<EngineDevice>{EngineDevice::cpu, EngineDevice::gpu}));
    speeds.record(speed(ModelEngine::recognition, EngineDevice::cpu, 2));
    speeds.record(speed(ModelEngine::recognition, EngineDevice::gpu, 1));

    EXPECT_EQ(arm.choice(ModelEngine::recognition, "model"),
              (ModelDeviceChoice{EngineDevice::gpu, ModelDeviceReason::measured,
                                 speed(ModelEngine::recognition, EngineDevice::gpu, 1)}));
    // Speeds count per model: the figures of "model" say nothing about "other".
    EXPECT_EQ(arm.choice(ModelEngine::recognition, "other").reason, ModelDeviceReason::unmeasured);
    stored["recognitionDevice"] = " CPU ";
    EXPECT_EQ(arm.choice(ModelEngine::recognition, "model"),
              (ModelDeviceChoice{EngineDevice::cpu, ModelDeviceReason::chosen,
                                 speed(ModelEngine::recognition, EngineDevice::cpu, 2)}));
    // The setting passed in goes before the stored " CPU ", so the figures decide again and the
    // GPU wins with 1 against 2.
    EXPECT_EQ(arm.choice(ModelEngine::recognition, "model", DeviceSetting::automatic).device, EngineDevice::gpu);
}

TEST_F(ModelDeviceResolverTest, ACpuOnlyBuildAnswersTheCpuWhateverTheSetting) {
    stored["voiceDevice"] = "gpu";
    speeds.record(speed(ModelEngine::voice, EngineDevice::cpu, 3));
    for (auto architecture : CpuArchitectures::allCases) {
        auto cpuOnly = resolver(architecture, ModelDevicePolicy::gpuBackendBuilt);
        EXPECT_EQ(cpuOnly.choice(ModelEngine::voice, "model"),
                  (ModelDeviceChoice{EngineDevice::cpu, ModelDeviceReason::only,
                                     speed(ModelEngine::voice, EngineDevice::cpu, 3)}));
    }
    // Here the back end is present, yet x86_64 alone rules out the GPU.
    auto intel = resolver(CpuArchitecture::x86_64);
    EXPECT_EQ(intel.choice(ModelEngine::voice, "model").reason, ModelDeviceReason::only);
}

TEST_F(ModelDeviceResolverTest, StartingAsksForAMeasurementOnlyWhenTheGpuIsOfferedAndNothingIsRecorded) {
    auto arm = resolver(CpuArchitecture::arm64);
    std::vector<std::string> asked;
    arm.setOnUnmeasured([&](ModelEngine engine, const std::string& model) {
        // Called outside the resolver's lock: the handler may read or replace itself.
        EXPECT_TRUE(arm.onUnmeasured());
        asked.push_back(std::string(rawValue(engine)) + "/" + model);
    });

    // Both starts ask for a measurement, whichever device they get: unmeasured, translation goes
    // to the GPU and voice to the CPU.
    EXPECT_EQ(arm.starting(ModelEngine::translation, "model"), EngineDevice::gpu);
    EXPECT_EQ(arm.starting(ModelEngine::voice, "model"), EngineDevice::cpu);
    EXPECT_EQ(asked, (std::vector<std::string>{"translation/model", "voice/model"}));

    speeds.record(speed(ModelEngine::translation, EngineDevice::gpu, 0, true));  // a failed record counts
    // One record, even a failed one, stops further asking, so the count stays at 2. The device
    // remains the GPU.
    EXPECT_EQ(arm.starting(ModelEngine::translation, "model"), EngineDevice::gpu);
    EXPECT_EQ(asked.size(), 2u);

    // Covers both ways of having only the CPU: x86_64 with a back end, and arm64 without one.
    for (bool gpuBackend : {true, false}) {
        auto cpuOnly = resolver(gpuBackend ? CpuArchitecture::x86_64 : CpuArchitecture::arm64, gpuBackend);
        cpuOnly.setOnUnmeasured([&](ModelEngine, const std::string&) { asked.push_back("cpu only"); });
        EXPECT_EQ(cpuOnly.starting(ModelEngine::recognition, "model"), EngineDevice::cpu);
    }
    EXPECT_EQ(asked.size(), 2u);

    // Recognition has no record, so this start would call the handler; with none set it must still
    // answer.
    arm.setOnUnmeasured(nullptr);
    EXPECT_EQ(arm.starting(ModelEngine::recognition, "model"), EngineDevice::gpu);
}

}  // namespace
}  // namespace tolvex
