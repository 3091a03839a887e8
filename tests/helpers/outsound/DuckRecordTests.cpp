#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

#include "outsound/DuckRecord.hpp"
#include "support/TestPaths.hpp"

namespace tolvex::outsound {
namespace {

pa_cvolume volume(std::initializer_list<pa_volume_t> values) {
    pa_cvolume result;
    pa_cvolume_init(&result);
    for (const auto value : values) result.values[result.channels++] = value;
    return result;
}

DuckRecord sampleRecord() {
    return DuckRecord{
        "unix:/run/pulse/native#77",
        {{3, "Music", volume({65536, 60000}), volume({38326, 35000}), "sink-input-by-application-name:Music"},
         {8, "Video", volume({50000}), volume({20000}), ""}}};
}

SinkInput sinkInput(std::uint32_t index, std::string name, pa_cvolume current) {
    SinkInput input;
    input.index = index;
    input.name = std::move(name);
    input.volume = current;
    return input;
}

void writeText(const std::filesystem::path& file, const std::string& text) { std::ofstream(file) << text; }

TEST(DuckRecord, ReadsBackWhatItWrote) {
    const auto record = sampleRecord();
    const auto decoded = DuckRecord::decode(record.encoded());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->encoded(), record.encoded());
    ASSERT_EQ(decoded->inputs.size(), 2u);
    EXPECT_EQ(decoded->inputs[0].index, 3u);
    EXPECT_EQ(decoded->inputs[0].name, "Music");
    EXPECT_EQ(decoded->inputs[0].restoreId, "sink-input-by-application-name:Music");
    EXPECT_TRUE(pa_cvolume_equal(&decoded->inputs[0].lowered, &record.inputs[0].lowered));
}

TEST(DuckRecord, RejectsAnythingButAWellFormedRecord) {
    const std::string input = R"({"index":3,"name":"M","original":[65536],"lowered":[20000]})";
    for (const std::string& text :
         {std::string("not json"), std::string("[]"), std::string(R"({"inputs":[]})"),
          std::string(R"({"server":1,"inputs":[]})"), std::string(R"({"server":"s","inputs":{}})"),
          std::string(R"({"server":"s","inputs":[)" + input + R"(,7]})"),
          std::string(R"({"server":"s","inputs":[{"index":-1,"name":"M","original":[1],"lowered":[1]}]})"),
          std::string(R"({"server":"s","inputs":[{"index":4294967295,"name":"M","original":[1],"lowered":[1]}]})"),
          std::string(R"({"server":"s","inputs":[{"index":3,"name":5,"original":[1],"lowered":[1]}]})"),
          std::string(R"({"server":"s","inputs":[{"index":3,"name":"M","original":[],"lowered":[]}]})"),
          std::string(R"({"server":"s","inputs":[{"index":3,"name":"M","original":[1,2],"lowered":[1]}]})"),
          std::string(R"({"server":"s","inputs":[{"index":3,"name":"M","original":[1.5],"lowered":[1]}]})"),
          std::string(R"({"server":"s","inputs":[{"index":3,"name":"M","original":[4294967295],"lowered":[1]}]})"),
          std::string(R"({"server":"s","inputs":[{"index":3,"name":"M","lowered":[1]}]})"),
          std::string(
              R"({"server":"s","inputs":[{"index":3,"name":"M","original":[1],"lowered":[1],"restoreId":2}]})")}) {
        EXPECT_FALSE(DuckRecord::decode(text)) << text;
    }
    // A record without restore ids (an earlier outsound's) is read with none.
    const auto withoutRestoreId = DuckRecord::decode(R"({"server":"s","inputs":[)" + input + "]}");
    ASSERT_TRUE(withoutRestoreId);
    EXPECT_EQ(withoutRestoreId->inputs.at(0).restoreId, "");
}

TEST(DuckRecord, RestoresOnlyStreamsThatStillHaveTheLoweredVolume) {
    const auto record = sampleRecord();
    const std::vector<SinkInput> current{
        sinkInput(3, "Music", volume({38326, 35000})),  // still lowered: restored
        sinkInput(8, "Video", volume({30000})),         // changed since: left alone
        sinkInput(9, "Music", volume({38326, 35000})),  // not in the record
    };
    const auto restorations = record.restorations(record.server, current);
    ASSERT_EQ(restorations.size(), 1u);
    EXPECT_EQ(restorations[0].first, 3u);
    EXPECT_TRUE(pa_cvolume_equal(&restorations[0].second, &record.inputs[0].original));

    // Another program under the same index, or another server (or another run of it): nothing.
    EXPECT_TRUE(record.restorations(record.server, {sinkInput(3, "Game", volume({38326, 35000}))}).empty());
    EXPECT_TRUE(record.restorations("unix:/run/pulse/native#78", current).empty());
}

TEST(DuckRecord, RepairsOnlyRememberedVolumesThatStillAreTheLoweredOnes) {
    auto record = sampleRecord();
    record.inputs.push_back({9, "Game", volume({60000}), volume({12000}), "sink-input-by-application-name:Game"});
    record.inputs.push_back({10, "Radio", volume({60000}), volume({12000}), "sink-input-by-application-name:Radio"});
    const std::map<std::string, pa_cvolume> remembered{
        {"sink-input-by-application-name:Music", volume({38326, 35000})},  // still lowered: repaired
        {"sink-input-by-application-name:Game", volume({30000})},          // changed since: left alone
        {"", volume({20000})},                                             // Video is remembered under no name
    };
    const auto repairs = record.rememberedRestorations(record.server, remembered);
    ASSERT_EQ(repairs.size(), 1u);
    EXPECT_EQ(repairs[0].first, "sink-input-by-application-name:Music");
    EXPECT_TRUE(pa_cvolume_equal(&repairs[0].second, &record.inputs[0].original));

    EXPECT_TRUE(record.rememberedRestorations("unix:/run/pulse/native#78", remembered).empty());
}

class DuckRecordFilesTest : public testing::Test {
protected:
    std::filesystem::path file(pid_t pid) const {
        return folder_.path() / ("tolvex-outsound-" + std::to_string(pid) + ".json");
    }

    test::TempDir folder_;
    DuckRecordFiles files_{folder_.path()};
};

TEST_F(DuckRecordFilesTest, SavesForItsUserAloneAndRemoves) {
    ASSERT_TRUE(files_.save(123, sampleRecord()));
    EXPECT_EQ(test::fileMode(file(123)), 0600u);
    EXPECT_EQ(DuckRecord::decode(test::readFile(file(123)))->encoded(), sampleRecord().encoded());
    files_.remove(123);
    EXPECT_FALSE(std::filesystem::exists(file(123)));
}

TEST_F(DuckRecordFilesTest, PassesOverFilesItCannotTrust) {
    const auto text = sampleRecord().encoded();
    writeText(file(1001), "{broken");
    writeText(folder_ / "elsewhere.json", text);
    std::filesystem::create_symlink(folder_ / "elsewhere.json", file(1002));
    std::filesystem::create_directory(file(1003));
    writeText(file(1004), text);
    // Another user's file, where the test may give one away.
    if (::chown(file(1004).c_str(), 65534, 65534) != 0) std::filesystem::remove(file(1004));
    writeText(folder_ / "tolvex-outsound-12x.json", text);
    writeText(folder_ / "tolvex-outsound-0.json", text);
    writeText(file(1005), std::string(2 << 20, ' ') + text);  // too large to be ours
    EXPECT_TRUE(files_.leftovers(::getpid()).empty());
}

}  // namespace
}  // namespace tolvex::outsound
