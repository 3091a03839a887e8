/*
 * Sends one call of each kind through an EventWriter into a temporary file, then reads the file
 * back and checks both the exact text of each line and the parsed events in order.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "outsound/EventWriter.hpp"
#include "support/TestPaths.hpp"

namespace tolvex::outsound {
namespace {

TEST(EventWriter, WritesOneCompactObjectPerLine) {
    test::TempDir folder;
    const int fd = ::open((folder / "events").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    {
        // The inner scope destroys the writer before its descriptor is closed and the file is
        // read.
        EventWriter events(fd);
        events.started(48000, 2);
        events.speaking(true);
        events.speaking(false);
        events.error("Could not create the system audio tap", 6);
        events.outputChanged();
    }
    ::close(fd);

    std::istringstream text(test::readFile(folder / "events"));
    std::vector<nlohmann::json> lines;
    for (std::string line; std::getline(text, line);) {
        // A blank or broken line makes parse throw, which fails the test.
        lines.push_back(nlohmann::json::parse(line));
        // dump() also sorts keys, so the first line must read
        // {"channels":2,"rate":48000,"type":"started"}.
        EXPECT_EQ(line, lines.back().dump());  // compact: no spaces between keys and values
    }
    const std::vector<nlohmann::json> expected{
        {{"type", "started"}, {"rate", 48000}, {"channels", 2}},
        {{"type", "speaking"}, {"active", true}},
        {{"type", "speaking"}, {"active", false}},
        {{"type", "error"}, {"message", "Could not create the system audio tap (6)"}},
        {{"type", "output_changed"}}};
    EXPECT_EQ(lines, expected);
}

}  // namespace
}  // namespace tolvex::outsound
