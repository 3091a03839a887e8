#include "Dictation/DictationService.hpp"

namespace tolvex {

void DictationService::startPieceLoop() {}

std::optional<SpeechRecognizer::DetectedText> DictationService::takeAhead(const std::vector<float>&,
                                                                          std::stop_token) {
    return std::nullopt;
}

}  // namespace tolvex
