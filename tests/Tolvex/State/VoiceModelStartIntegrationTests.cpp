/*
 * Starts a state with one voice file on disk and the other only on a local file server, then
 * checks that just the absent one is downloaded. The test drains the main queue until the status
 * reports the model as installed.
 */
#include <gtest/gtest.h>

#include <string>

#include "State/AppState.hpp"
#include "Tolvex/State/AppStateFixture.hpp"
#include "support/ModelFileFixtures.hpp"
#include "support/ProcessWatch.hpp"
#include "support/RangeFileServer.hpp"

namespace tolvex {
namespace {

using test::bytesOf;
using test::digestOf;

class VoiceModelAtStart : public test::AppStateFixture {};

TEST_F(VoiceModelAtStart, StartFetchesTheWatermarkGeneratorAloneWhenItIsAllThatIsMissing) {
    const auto voice = bytesOf(800, 'v');
    const auto generator = bytesOf(600, 'g');
    test::RangeFileServer hub;
    hub.serve(
        "/kelvash/audioseal-onnx/resolve/" + std::string(AudioSeal::revision) + "/audioseal_generator_16bits.onnx",
        generator);
    test::writeFile(dir / "models" / "supertonic-3" / "onnx" / "voice.onnx", voice);

    auto environment = this->environment();
    environment.backgroundWork = true;
    environment.modelHub = hub.url("/");
    // Sizes and digests come from the same bytes that are written or served, so both files match
    // their entries.
    environment.voiceFiles = {
        {"onnx/voice.onnx", static_cast<std::int64_t>(voice.size()), digestOf(voice), std::string(Supertonic::repo),
         std::string(Supertonic::revision)},
        {std::string(AudioSeal::generatorPath), static_cast<std::int64_t>(generator.size()), digestOf(generator),
         std::string(AudioSeal::repo), std::string(AudioSeal::revision)},
    };
    const auto state = make(std::move(environment));
    EXPECT_FALSE(state->models().supertonicStatus().installed);

    ASSERT_TRUE(test::waitFor([&] {
        // Drained inside the wait, because status changes arrive through this queue.
        main->drain();
        return state->models().supertonicStatus().installed && !state->models().supertonicStatus().downloading;
    }));
    // A second request would mean the voice file was fetched again.
    EXPECT_EQ(hub.requests().size(), 1u);
    EXPECT_EQ(test::readFile(dir / "models" / "supertonic-3" / AudioSeal::generatorPath), generator);
}

}  // namespace
}  // namespace tolvex
