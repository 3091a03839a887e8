#include "SpeechOutput/SupertonicModelManager.hpp"

#include <utility>

namespace tolvex {

SupertonicModelManager::SupertonicModelManager(std::filesystem::path dir, HttpConfiguration configuration,
                                               std::vector<SupertonicFile> files, OnChange onChange)
    : dir_(std::move(dir)), configuration_(configuration), files_(std::move(files)), onChange_(std::move(onChange)) {}

SupertonicStatus SupertonicModelManager::status() const { return {}; }

bool SupertonicModelManager::isInstalled() const { return false; }

bool SupertonicModelManager::onlyWatermarkMissing() const { return false; }

bool SupertonicModelManager::markerInstalled() const { return false; }

void SupertonicModelManager::download(bool) {
    // Nothing can be downloaded yet: the status says so, as a failed download would.
    SupertonicStatus status;
    status.error = "voice.notYet";
    if (onChange_) onChange_(status);
}

}  // namespace tolvex
