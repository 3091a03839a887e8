/*
 * Finds display names for the compute devices, taking the GPU's from the kernel's graphics
 * folders. driverIn collects the card folders, then asks them in turn for a driver until one
 * answers; gpuName keeps that answer for the process and name puts it into the localized text.
 */
#include "ModelFiles/DeviceNames.hpp"

#include <charconv>
#include <fstream>
#include <map>
#include <system_error>

namespace tolvex::DeviceNames {

namespace {

// N of a "cardN" folder name; none for any other name ("card0-HDMI-A-1", "renderD128").
std::optional<int> cardNumber(const std::string& name) {
    if (!name.starts_with("card") || name.size() == 4) return std::nullopt;
    int number = 0;
    const auto* end = name.data() + name.size();
    const auto [stop, error] = std::from_chars(name.data() + 4, end, number);
    // The digits must reach the end of the name, which turns away "card0-HDMI-A-1": parsing stops
    // at the hyphen.
    if (error != std::errc() || stop != end) return std::nullopt;
    return number;
}

// The DRIVER= line of a device's uevent file.
std::optional<std::string> driverOf(const std::filesystem::path& card) {
    std::ifstream uevent(card / "device" / "uevent");
    for (std::string line; std::getline(uevent, line);) {
        if (line.starts_with("DRIVER=") && line.size() > 7) return line.substr(7);
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> driverIn(const std::filesystem::path& drm) {
    // Directory order is unspecified; the map sorts by number, so card2 is asked before card10.
    std::map<int, std::filesystem::path> cards;
    std::error_code error;
    // A missing folder sets error and gives an empty range instead of throwing.
    for (const auto& entry : std::filesystem::directory_iterator(drm, error)) {
        if (const auto number = cardNumber(entry.path().filename().string())) cards[*number] = entry.path();
    }
    for (const auto& [number, card] : cards) {
        if (auto driver = driverOf(card)) return driver;
    }
    return std::nullopt;
}

const std::string& gpuName() {
    static const std::string name = driverIn("/sys/class/drm").value_or("GPU");
    return name;
}

std::string name(EngineDevice device, const Localizer& t) {
    if (device == EngineDevice::cpu) return t("device.processor");
    return t("device.metal", {{"name", gpuName()}});
}

}  // namespace tolvex::DeviceNames
