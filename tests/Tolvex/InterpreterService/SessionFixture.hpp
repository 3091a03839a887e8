#pragma once

#include <string>
#include <vector>

#include "Tolvex/InterpreterService/InterpreterFixture.hpp"

namespace tolvex::test {

// A live sentence, done, with its translation.
inline InterpretedSentence sentenceOf(std::int64_t id, const std::string& source, const std::string& translation) {
    return {id, source, translation, 0, true, std::nullopt};
}

// Stored sentences 1 … count.
inline std::vector<SessionSentence> storedSentences(std::int64_t count) {
    std::vector<SessionSentence> sentences;
    for (std::int64_t id = 1; id <= count; ++id)
        sentences.push_back({id, "Sentence " + std::to_string(id) + ".", "Фраза " + std::to_string(id) + ".",
                             std::nullopt, std::nullopt});
    return sentences;
}

// The interpreter fixture saving its sessions into the fixture's folder, with the real session recorder.
class SessionFixture : public InterpreterFixture {
protected:
    SessionFixture() { build({{"interpreterSaveSessions", true}}); }

    void build(const SettingsMap& settings) {
        InterpreterFixture::build(settings);
        service->records = true;
    }

    // A saved session with `count` sentences, named the last one.
    InterpreterSession savedSession(std::int64_t count) {
        auto session = state->records().sessions().create("en", "ru");
        session.sentences = storedSentences(count);
        session.title = Sessions::autoTitle(session.sentences);
        state->records().sessions().save(session);
        state->settings().save({{"interpreterLastSessionId", session.id}});
        return session;
    }

    // Starts a run on the live session and lets it listen.
    void startListening() {
        startRun("system", "en");
        ASSERT_EQ(service->status(), InterpreterService::Status::listening);
    }

    // Adds finished sentences to the live transcript after those it holds.
    void hearSentences(const std::vector<std::pair<std::string, std::string>>& texts) {
        auto transcript = service->transcript();
        for (const auto& [source, translation] : texts)
            transcript.final.push_back(sentenceOf(transcript.nextId++, source, translation));
        service->transcript.set(std::move(transcript));
    }

    std::optional<std::string> lastSessionId() const {
        return state->settings().store().string("interpreterLastSessionId");
    }
};

}  // namespace tolvex::test
