#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Tolvex/Dictation/RecognitionFixture.hpp"

namespace tolvex::test {

// What the work during the recording leaves for the end of a dictation (recognised pieces, the cut, the piece
// under way, the speculation) and the notice an insertion leaves, set directly. Main thread.
struct FinishSeams {
    static void recognised(DictationService& service, std::vector<DictationPieces::Piece> pieces, std::int64_t cutAt) {
        service.cutting().piecesForTesting() = std::move(pieces);
        service.cutting().setCutForTesting(cutAt);
    }
    static void pieceText(DictationService& service, std::size_t index, std::string text) {
        service.cutting().piecesForTesting().at(index).text = std::move(text);
    }
    static void pieceTask(DictationService& service, SharedTask<bool> task) {
        service.cutting().setPieceUnderWayForTesting(std::move(task));
    }
    static void ahead(DictationService& service, DictationPieces::Ahead ahead) {
        service.cutting().setAheadForTesting(std::move(ahead));
    }
    static bool hasAhead(DictationService& service) { return service.cutting().aheadRange().has_value(); }
    static void insertNotice(DictationService& service, std::string notice) {
        service.insertion().setNoticeForTesting(std::move(notice));
    }
};

// A dictation into the main window that keeps the service's own final transcription: the recogniser is scripted,
// German is the only language, and what reaches the main window is kept in `inserted`.
class FinishFixture : public RecognitionFixture {
protected:
    using Phase = DictationService::Phase;
    using Piece = DictationPieces::Piece;
    using Answer = ScriptedRecognizer::Answer;

    FinishFixture() {
        ownFinish = true;
        fresh();
    }

    // Starts a dictation over `with` with these settings saved over the fixture's and records `samples`.
    void record(std::shared_ptr<ScriptedRecognizer> with, const std::vector<float>& samples,
                const nlohmann::json& settings = nlohmann::json::object()) {
        nlohmann::json all{{"dictationLanguage", "de"},
                           {"dictationExtraLanguages", nlohmann::json::array()},
                           {"dictationLivePreview", false}};
        all.update(settings);
        state->settings().store().save(all);
        inserted.clear();
        service->mainWindowFocused = [] { return true; };
        service->insertIntoMainWindow = [this](const std::string& text) { inserted.push_back(text); };
        recognizer = std::move(with);
        service->recognition().makeRecognizer = [this]() -> std::shared_ptr<SpeechRecognizer> { return recognizer; };
        service->toggle(std::nullopt);
        ASSERT_TRUE(recording());
        recorder->appendSamples(samples);
    }

    // The second press, then the tail on the moving clock until `until` holds (by default: the end of
    // `transcribing`).
    bool stop(std::function<bool()> until = {}) {
        service->toggle(std::nullopt);
        if (!until) until = [this] { return service->phase() != Phase::transcribing; };
        return runUntil(until, DictationService::tailTick);
    }

    // The number of samples of each recognition, in order.
    std::vector<std::size_t> recognitions() const {
        std::vector<std::size_t> sizes;
        for (const auto& call : recognizer->calls()) sizes.push_back(call.samples);
        return sizes;
    }

    std::vector<std::string> inserted;
};

}  // namespace tolvex::test
