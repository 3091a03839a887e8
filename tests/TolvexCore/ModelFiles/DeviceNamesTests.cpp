/*
 * Checks which graphics driver is found in a folder tree and which localized text names a device.
 * Each driver case builds its tree in a temporary folder and hands the root to the lookup, so the
 * result does not depend on the machine's own cards. The naming test uses texts given inline.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "ModelFiles/DeviceNames.hpp"
#include "support/TestPaths.hpp"

namespace tolvex {
namespace {

// A /sys/class/drm stand-in: each entry is a folder name and the DRIVER of its device (none: no uevent file).
struct DrmCase {
    const char* name;
    std::vector<std::pair<std::string, std::optional<std::string>>> entries;
    std::optional<std::string> driver;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name when a test fails,
// instead of the struct's raw bytes.
void PrintTo(const DrmCase& c, std::ostream* os) { *os << c.name; }

class DeviceNamesDrm : public testing::TestWithParam<DrmCase> {};

TEST_P(DeviceNamesDrm, NamesTheDriverOfTheFirstCard) {
    test::TempDir drm;
    for (const auto& [entry, driver] : GetParam().entries) {
        std::filesystem::create_directories(drm / entry / "device");
        // DRIVER stands on the second line, so the lookup has to get past another key first.
        if (driver) std::ofstream(drm / entry / "device" / "uevent") << "PCI_ID=1002:73BF\nDRIVER=" << *driver << "\n";
    }
    EXPECT_EQ(DeviceNames::driverIn(drm.path()), GetParam().driver);
}

// As text "card10" sorts before "card2", so the i915 answer proves the numbers are compared. The
// case names double as test names, which may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeviceNamesDrm,
    testing::Values(DrmCase{"no_card", {}, std::nullopt}, DrmCase{"one_card", {{"card0", "amdgpu"}}, "amdgpu"},
                    DrmCase{"cards_in_number_order_not_name_order", {{"card10", "nvidia"}, {"card2", "i915"}}, "i915"},
                    DrmCase{
                        "a_card_without_driver_is_passed_over", {{"card0", std::nullopt}, {"card1", "i915"}}, "i915"},
                    DrmCase{"connectors_and_render_nodes_are_no_cards",
                            {{"card0-HDMI-A-1", "amdgpu"}, {"renderD128", "amdgpu"}, {"cardX", "amdgpu"}},
                            std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DeviceNames, ProcessorAndGpuTakeTheirTexts) {
    const nlohmann::json texts = {{"en", {{"device.processor", "Processor"}, {"device.metal", "GPU: {name}"}}},
                                  {"ru", {{"device.processor", "Процессор"}, {"device.metal", "Видеокарта {name}"}}}};
    EXPECT_EQ(DeviceNames::name(EngineDevice::cpu, Localizer(texts, UILanguage::en)), "Processor");
    EXPECT_EQ(DeviceNames::name(EngineDevice::cpu, Localizer(texts, UILanguage::ru)), "Процессор");
    // The GPU's name comes from the machine, so the expected text is built from it. The check
    // below rules out an empty name, which would pass here unnoticed.
    EXPECT_EQ(DeviceNames::name(EngineDevice::gpu, Localizer(texts, UILanguage::ru)),
              "Видеокарта " + DeviceNames::gpuName());
    EXPECT_FALSE(DeviceNames::gpuName().empty());
}

}  // namespace
}  // namespace tolvex
