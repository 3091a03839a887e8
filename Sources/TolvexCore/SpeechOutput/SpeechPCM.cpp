#include "SpeechOutput/SpeechPCM.hpp"

#include <bit>
#include <cstdint>

namespace tolvex::SpeechPCM {

std::vector<float> floats(std::string_view bytes) {
    std::vector<float> samples(bytes.size() / 4);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        std::uint32_t bits = 0;
        for (int b = 3; b >= 0; --b) bits = (bits << 8) | static_cast<unsigned char>(bytes[i * 4 + b]);
        samples[i] = std::bit_cast<float>(bits);
    }
    return samples;
}

}  // namespace tolvex::SpeechPCM
